/*
 * Writes a status line only when the context is not quiet.
 */
#include "commands/shared/status_line.hpp"

namespace vorn::commands {

void status_line(const Context& ctx, std::string_view line) {
    if (!ctx.quiet) ctx.out << line << '\n';
}

}  // namespace vorn::commands

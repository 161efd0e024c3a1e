#pragma once
// The lines that the quiet flag silences.
#include <string_view>

#include "commands/context.hpp"

namespace vorn::commands {

// Prints `line` and a line break unless the frame is quiet. For a command's
// success status lines and its dry-run report lines; every such line goes
// through here, so each one tests the flag itself.
void status_line(const Context& ctx, std::string_view line);

}  // namespace vorn::commands

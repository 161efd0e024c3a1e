#include "commands/shared/confirm.hpp"

#include <cstddef>
#include <string>

#include "util/error.hpp"
#include "util/fd_input.hpp"
#include "util/text.hpp"

namespace vorn::commands {

bool confirm(const Context& ctx, std::string_view question) {
    ctx.out << question;
    ctx.out.flush();
    // An answer is a word; a line longer than this is no answer, and reading
    // it whole (a stream of zeros has no line end) could exhaust memory.
    constexpr std::size_t kMaxAnswerBytes = 4096;
    const std::string line = with_context("read confirmation from stdin", [&] {
        return fd_input::read_capped(ctx.in, kMaxAnswerBytes, fd_input::Until::LineEnd, "the answer");
    });
    const std::string_view answer = text::trim_space(line);
    return text::iequals_ascii(answer, "y") || text::iequals_ascii(answer, "yes");
}

}  // namespace vorn::commands

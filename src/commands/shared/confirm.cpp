#include "commands/shared/confirm.hpp"

#include <string>

#include "util/error.hpp"
#include "util/text.hpp"

namespace vorn::commands {

bool confirm(const Context& ctx, std::string_view question) {
    ctx.out << question;
    ctx.out.flush();
    const std::string line = with_context("read confirmation from stdin", [&] {
        std::string text;
        std::getline(ctx.in, text);
        if (ctx.in.bad()) throw Error("the input stream failed");
        return text;
    });
    const std::string_view answer = text::trim_space(line);
    return text::iequals_ascii(answer, "y") || text::iequals_ascii(answer, "yes");
}

}  // namespace vorn::commands

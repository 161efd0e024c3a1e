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
    std::string answer(text::trim_space(line));
    for (char& c : answer)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return answer == "y" || answer == "yes";
}

}  // namespace vorn::commands

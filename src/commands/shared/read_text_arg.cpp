#include "commands/shared/read_text_arg.hpp"

#include <array>
#include <filesystem>

#include <fmt/core.h>

#include "util/error.hpp"
#include "util/fs.hpp"
#include "util/text.hpp"

namespace vorn::commands {

namespace {

// Throws the decoding error when `text` is not valid UTF-8, naming the byte
// where the first bad sequence starts.
void require_utf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t n = text::char_length(text, pos);
        if (!text::is_valid_utf8(text.substr(pos, n)))
            throw make_error("invalid UTF-8 sequence at byte {}", pos);
        pos += n;
    }
}

std::string read_all(std::istream& in) {
    std::string text;
    std::array<char, 65536> chunk{};
    while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0)
        text.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
    if (in.bad()) throw Error("the input stream failed");
    return text;
}

}  // namespace

std::optional<std::string> read_text_arg(const std::optional<std::string>& inline_text,
                                         const std::optional<std::string>& file, const Context& ctx) {
    if (!file) return inline_text;
    if (*file == "-") {
        return with_context("read body from stdin", [&] {
            std::string text = read_all(ctx.in);
            require_utf8(text);
            return text;
        });
    }
    std::string bytes = with_context(fmt::format("read body file '{}'", *file),
                                     [&] { return fs::read_file(std::filesystem::path(*file)); });
    with_context(fmt::format("body file '{}' is not valid UTF-8", *file), [&] { require_utf8(bytes); });
    return bytes;
}

}  // namespace vorn::commands

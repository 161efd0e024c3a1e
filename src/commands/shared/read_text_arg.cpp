#include "commands/shared/read_text_arg.hpp"

#include <cstddef>
#include <filesystem>

#include <fmt/core.h>

#include "util/error.hpp"
#include "util/fd_input.hpp"
#include "util/fs.hpp"
#include "util/text.hpp"

namespace vorn::commands {

namespace {

// A body text is sent in one request and held whole in memory: a file or an
// input larger than this is refused before it can exhaust memory.
constexpr std::size_t kMaxBodyBytes = std::size_t{64} << 20;

// Throws the decoding error when `text` is not valid UTF-8, naming the byte
// where the first bad sequence starts.
void require_utf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t n = text::char_length(text, pos);
        if (!text::is_valid_utf8(text.substr(pos, n))) throw make_error("invalid UTF-8 sequence at byte {}", pos);
        pos += n;
    }
}

}  // namespace

std::optional<std::string> read_text_arg(const std::optional<std::string>& inline_text,
                                         const std::optional<std::string>& file, const Context& ctx) {
    if (!file) return inline_text;
    if (*file == "-") {
        return with_context("read body from stdin", [&] {
            std::string text = fd_input::read_capped(ctx.in, kMaxBodyBytes, fd_input::Until::End, "standard input");
            require_utf8(text);
            return text;
        });
    }
    std::string bytes = with_context(fmt::format("read body file '{}'", *file),
                                     [&] { return fs::read_file(std::filesystem::path(*file), kMaxBodyBytes); });
    with_context(fmt::format("body file '{}' is not valid UTF-8", *file), [&] { require_utf8(bytes); });
    return bytes;
}

}  // namespace vorn::commands

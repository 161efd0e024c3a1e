// Article files, two ways, chosen by byte 0.
// Even: the rest is a whole file as a user's editor may have left it. A file
// the reader refuses fails as the program's Error; one it accepts is written
// again from what was read, and that text reads back as the same front matter
// and the same body, byte for byte.
// Odd: the rest, split at NUL bytes, is a front matter (id, id_readable,
// summary, project, parent, content hash, updated as decimal digits, then
// tags) with the body last; whatever the writer accepts reads back exactly.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check.hpp"
#include "commands/article/frontmatter.hpp"
#include "util/error.hpp"

namespace fm = vorn::commands::article::frontmatter;

namespace {

void round_trip(const fm::ArticleFile& file) {
    std::string written;
    try {
        written = fm::write(file.frontmatter, file.body);
    } catch (const vorn::Error&) {
        return;  // text the writer refuses (not UTF-8) never reaches a file
    }
    fm::ArticleFile again;
    try {
        again = fm::read(written);
    } catch (const vorn::Error& e) {
        vorn::fuzz::broken("a written article file does not read back", written + "\n" + e.what());
    }
    if (!(again.frontmatter == file.frontmatter) || again.body != file.body)
        vorn::fuzz::broken("a written article file reads back different", written);
}

std::vector<std::string_view> split_at_nul(std::string_view text) {
    std::vector<std::string_view> parts;
    for (;;) {
        const auto nul = text.find('\0');
        parts.push_back(text.substr(0, nul));
        if (nul == std::string_view::npos) return parts;
        text.remove_prefix(nul + 1);
    }
}

fm::ArticleFile from_parts(const std::vector<std::string_view>& parts) {
    fm::ArticleFile file;
    auto part = [&](std::size_t i) { return i < parts.size() ? std::string(parts[i]) : std::string(); };
    file.frontmatter.id = part(0);
    file.frontmatter.id_readable = part(1);
    file.frontmatter.summary = part(2);
    file.frontmatter.project = part(3);
    file.frontmatter.parent = part(4);
    file.frontmatter.content_sha256 = part(5);
    std::int64_t updated = 0;
    for (const char c : part(6))
        if (c >= '0' && c <= '9' && updated < 100'000'000'000'000'000) updated = updated * 10 + (c - '0');
    file.frontmatter.updated = part(6).starts_with('-') ? -updated : updated;
    for (std::size_t i = 7; i + 1 < parts.size(); ++i) file.frontmatter.tags.emplace_back(parts[i]);
    if (parts.size() > 7) file.body = std::string(parts.back());
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        fm::ArticleFile file;
        try {
            file = fm::read(rest);
        } catch (const vorn::Error&) {
            return 0;
        }
        round_trip(file);
    } else {
        round_trip(from_parts(split_at_nul(rest)));
    }
    return 0;
}

/*
 * Builds the text of a tracker search query from optional filters, and the command text that puts
 * an issue into a board's sprint. Filters are joined in a fixed order: the resolved filter, the
 * assignee, the type, then the board and sprint. A board name is trimmed of Unicode white space by
 * decoding UTF-8 at both ends, so stray bytes that are not valid characters stay in the name.
 */
#include "vorn/query.hpp"

#include "util/error.hpp"

namespace vorn::query {
namespace {

// Decodes the UTF-8 character at `pos` into `c`; 0 when the bytes there are
// not a valid sequence (such bytes are never white space).
std::size_t decode_at(std::string_view s, std::size_t pos, char32_t& c) {
    const auto b0 = static_cast<unsigned char>(s[pos]);
    if (b0 < 0x80) {
        c = b0;
        return 1;
    }
    // The lead byte gives the length: 0xC2 gives 2 and 0xE3 gives 3, while continuation bytes
    // (0x80–0xBF) and 0xF8 and above give 0.
    const std::size_t n = b0 >= 0xF8 ? 0 : b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
    if (n == 0 || pos + n > s.size()) return 0;
    // Keeps the lead byte's payload bits. For the no-break space C2 A0: 0xC2 & 0x1F = 2, then (2
    // << 6) | 0x20 = 0xA0.
    c = b0 & (0x7F >> n);
    for (std::size_t i = 1; i < n; ++i) {
        const auto b = static_cast<unsigned char>(s[pos + i]);
        if ((b & 0xC0) != 0x80) return 0;
        c = (c << 6) | (b & 0x3F);
    }
    // An overlong form is not the character it spells.
    static constexpr char32_t min_of[] = {0, 0, 0x80, 0x800, 0x10000};
    // For example, C0 A0 decodes to 0x20, which is below 0x80, so it is rejected and never taken
    // for a space.
    return c < min_of[n] ? 0 : n;
}

// White space in the Unicode sense, as a board name typed with a stray
// no-break space still names the same board.
bool is_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

std::string_view trim(std::string_view s) {
    std::size_t begin = 0;
    char32_t c = 0;
    while (begin < s.size()) {
        const std::size_t n = decode_at(s, begin, c);
        if (n == 0 || !is_space(c)) break;
        begin += n;
    }
    std::size_t end = s.size();
    while (end > begin) {
        std::size_t start = end - 1;
        while (start > begin && end - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
        const std::size_t n = decode_at(s, start, c);
        // Stops unless exactly one valid character ends at `end`, so a broken tail is kept as
        // written.
        if (n != end - start || !is_space(c)) break;
        end = start;
    }
    return s.substr(begin, end - begin);
}

bool present(const std::optional<std::string>& value) { return value && !value->empty(); }

}  // namespace

std::string build_query(const std::optional<std::string>& sprint, const std::optional<std::string>& assignee,
                        const std::optional<std::string>& issue_type, const std::optional<std::string>& board,
                        bool include_resolved) {
    std::string text;
    const auto add = [&text](std::string_view part) {
        if (!text.empty()) text += ' ';
        text += part;
    };

    if (!include_resolved) add("#Unresolved");

    // An absent or empty assignee means the caller.
    if (!present(assignee) || *assignee == "me") {
        add("for:me");
    } else if (*assignee == "unassigned") {
        add("assignee: unassigned");
    } else {
        add("for: " + *assignee);
    }

    if (present(issue_type)) add("Type: " + *issue_type);

    if (present(sprint)) {
        // A board that is absent or only white space is refused. Sprint "S1" with board " B "
        // gives "Board B: {S1}".
        const std::string_view trimmed = board ? trim(*board) : std::string_view{};
        if (trimmed.empty())
            throw Error("sprint filter requires a board: pass --board or set `config set board <name>`");
        std::string part = "Board ";
        part += trimmed;
        part += ": {";
        part += *sprint;
        part += '}';
        add(part);
    }
    return text;
}

std::string build_apply_sprint_command(std::string_view board, std::string_view sprint) {
    // The board is not trimmed here. Board "B" and sprint "S1" give "Board {B} {S1}".
    std::string text = "Board {";
    text += board;
    text += "} {";
    text += sprint;
    text += '}';
    return text;
}

}  // namespace vorn::query

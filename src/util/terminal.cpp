#include "util/terminal.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include "util/text.hpp"

namespace vorn::terminal {

namespace {
struct Range {
    char32_t first, last;
};
bool in(const Range* begin, const Range* end, char32_t c) {
    for (auto r = begin; r != end; ++r)
        if (c >= r->first && c <= r->last) return true;
    return false;
}
// Combining marks and zero-width characters.
constexpr Range kZero[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A}, {0x064B, 0x065F},
    {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F}, {0x20D0, 0x20FF}, {0xFE00, 0xFE0F},
    {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF},
};
// East Asian wide and fullwidth blocks, and the common emoji blocks.
constexpr Range kWide[] = {
    {0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xA960, 0xA97F},   {0xAC00, 0xD7A3},
    {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD},
    {0x30000, 0x3FFFD},
};
}  // namespace

std::size_t char_width(char32_t c) {
    if (c < 0x300) return 1;
    if (in(std::begin(kZero), std::end(kZero), c)) return 0;
    if (in(std::begin(kWide), std::end(kWide), c)) return 2;
    return 1;
}

std::size_t display_width(std::string_view text) {
    std::size_t width = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const text::Char ch = text::char_at(text, pos);
        width += char_width(ch.value);
        pos += ch.length;
    }
    return width;
}

std::optional<std::size_t> stdout_width() {
    if (!::isatty(STDOUT_FILENO)) return std::nullopt;
    winsize ws{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0) return std::nullopt;
    return static_cast<std::size_t>(ws.ws_col);
}

}  // namespace vorn::terminal

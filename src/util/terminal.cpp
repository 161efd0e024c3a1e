#include "util/terminal.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include <sys/ioctl.h>
#include <unistd.h>

#include <fmt/core.h>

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
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x1AB0, 0x1AFF},
    {0x1DC0, 0x1DFF}, {0x200B, 0x200F}, {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF},
};
// East Asian wide and fullwidth blocks, and the common emoji blocks.
constexpr Range kWide[] = {
    {0x1100, 0x115F}, {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
    {0xA960, 0xA97F}, {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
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

std::optional<std::size_t> width(int fd) {
    if (!::isatty(fd)) return std::nullopt;
    winsize ws{};
    if (::ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0) return std::nullopt;
    return static_cast<std::size_t>(ws.ws_col);
}

std::string one_line(std::string_view text) { return escape(text, Breaks::Escape); }

bool needs_escape(char32_t c) {
    // The bidi marks (U+200E, U+200F, U+061C) steer the order in which the
    // text around them is shown, as the embeddings, overrides and isolates do.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
           c == 0x200E || c == 0x200F || c == 0x061C;
}

namespace {

// Appends the escaped form of the character at `pos` (or the character
// itself); returns its length in bytes.
std::size_t append_escaped(std::string& out, std::string_view text, std::size_t pos, Breaks breaks, bool keep_tab) {
    const text::Char ch = text::char_at(text, pos);
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (ch.value == 0xFFFD && ch.length == 1) {
        // Not UTF-8: a lone byte from 0x80 up is a C1 control to some terminals.
        out += fmt::format("\\x{{{:02x}}}", byte);
        return 1;
    }
    const char32_t c = ch.value;
    if (c == '\n' && breaks == Breaks::Keep) out += '\n';
    else if (c == '\t' && keep_tab) out += '\t';
    else if (!needs_escape(c)) out.append(text.substr(pos, ch.length));
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
    return ch.length;
}

}  // namespace

std::string escape(std::string_view text, Breaks breaks) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) pos += append_escaped(out, text, pos, breaks, false);
    return out;
}

SafeOutputBuf::~SafeOutputBuf() { drain(true); }

bool SafeOutputBuf::drain(bool final) {
    if (pending_.empty()) return !failed_;
    std::size_t end = pending_.size();
    if (!final) {
        // A sequence cut off at the end waits for the rest of its bytes.
        std::size_t lead = end;
        while (lead > 0 && end - lead < 4 && (static_cast<unsigned char>(pending_[lead - 1]) & 0xC0) == 0x80) --lead;
        if (lead > 0) {
            const auto b = static_cast<unsigned char>(pending_[lead - 1]);
            const std::size_t need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
            if (need > end - (lead - 1)) end = lead - 1;
        }
    }
    const std::string_view whole(pending_.data(), end);
    // Most output is printable ASCII, line breaks and tabs: that passes as it
    // is, without decoding it character by character into a copy.
    const bool plain = std::all_of(whole.begin(), whole.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return (b >= 0x20 && b < 0x7F) || b == '\n' || b == '\t';
    });
    std::string escaped;
    if (!plain && !failed_) {
        escaped.reserve(end);
        for (std::size_t pos = 0; pos < end;) pos += append_escaped(escaped, whole, pos, Breaks::Keep, true);
    }
    const std::string_view out = plain ? whole : std::string_view(escaped);
    if (!failed_) {
        errno = 0;
        if (target_->sputn(out.data(), static_cast<std::streamsize>(out.size())) !=
            static_cast<std::streamsize>(out.size())) {
            failed_ = true;
            error_ = errno != 0 ? errno : EIO;
        }
    }
    pending_.erase(0, end);
    return !failed_;
}

SafeOutputBuf::int_type SafeOutputBuf::overflow(int_type ch) {
    if (traits_type::eq_int_type(ch, traits_type::eof())) return drain(false) ? traits_type::not_eof(ch) : ch;
    pending_ += traits_type::to_char_type(ch);
    return drain(false) ? ch : traits_type::eof();
}

std::streamsize SafeOutputBuf::xsputn(const char* data, std::streamsize count) {
    // In slices, so that a large output (a JSON listing) is not copied whole.
    constexpr std::size_t kSlice = 64 * 1024;
    const auto total = static_cast<std::size_t>(count);
    for (std::size_t done = 0; done < total; done += kSlice) {
        pending_.append(data + done, std::min(kSlice, total - done));
        if (!drain(false)) return 0;
    }
    return count;
}

int SafeOutputBuf::sync() {
    if (!drain(true)) return -1;
    errno = 0;
    if (target_->pubsync() != 0) {
        failed_ = true;
        if (error_ == 0) error_ = errno != 0 ? errno : EIO;
        return -1;
    }
    return 0;
}

}  // namespace vorn::terminal

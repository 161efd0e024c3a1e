#include "util/text.hpp"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

#include <unicase.h>

namespace vorn::text {

namespace {

// Decodes one character; returns its length, 0 when the bytes are not UTF-8.
std::size_t decode(std::string_view s, std::size_t pos, char32_t& out) {
    const auto b0 = static_cast<unsigned char>(s[pos]);
    std::size_t len;
    char32_t cp;
    if (b0 < 0x80) { out = b0; return 1; }
    if (b0 >= 0xC2 && b0 <= 0xDF) { len = 2; cp = b0 & 0x1F; }
    else if (b0 >= 0xE0 && b0 <= 0xEF) { len = 3; cp = b0 & 0x0F; }
    else if (b0 >= 0xF0 && b0 <= 0xF4) { len = 4; cp = b0 & 0x07; }
    else return 0;
    if (pos + len > s.size()) return 0;
    for (std::size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[pos + i]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    out = cp;
    return len;
}

bool is_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

}  // namespace

std::size_t char_length(std::string_view text, std::size_t pos) {
    char32_t c;
    const std::size_t n = decode(text, pos, c);
    return n ? n : 1;
}

bool is_valid_utf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c;
        const std::size_t n = decode(text, pos, c);
        if (!n) return false;
        pos += n;
    }
    return true;
}

std::string_view trim_space(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        char32_t c;
        const std::size_t n = decode(text, begin, c);
        if (!n || !is_space(c)) break;
        begin += n;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // Step back to the start of the last character.
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 && end - start < 4) --start;
        char32_t c;
        const std::size_t n = decode(text, start, c);
        if (n != end - start || !is_space(c)) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

std::string to_lower_unicode(std::string_view text) {
    if (text.empty()) return {};
    // libunistring is loaded with libcurl already, so its case tables cost the
    // program's start nothing.
    std::size_t length = 0;
    std::unique_ptr<uint8_t, decltype(&std::free)> lowered(
        u8_tolower(reinterpret_cast<const uint8_t*>(text.data()), text.size(), nullptr, nullptr, nullptr, &length),
        &std::free);
    if (!lowered) throw std::bad_alloc();
    return std::string(reinterpret_cast<const char*>(lowered.get()), length);
}

}  // namespace vorn::text

/*
 * Decodes UTF-8 strictly, one character at a time, and builds validation, lossy repair,
 * Unicode-aware trimming, ASCII case helpers and full lower-casing on that decoder. decode reports
 * how long an ill-formed subpart is. char_at shortens any error to one byte, while utf8_lossy
 * skips the whole subpart. So "\xE2\x82x" is three characters to char_at but one U+FFFD plus "x"
 * after utf8_lossy.
 */
#include "util/text.hpp"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

#include <unicase.h>

namespace vorn::text {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The character at `pos`. `ok` false: the bytes there are ill-formed, and
// `length` is the length of their maximal subpart (at least 1).
struct Decoded {
    char32_t value;
    std::size_t length;
    bool ok;
};

Decoded decode(std::string_view s, std::size_t pos) {
    // Bytes are read as unsigned so comparisons with 0x80 and up hold whatever the signedness of
    // char. Callers keep pos below s.size(), since byte(pos) is read unchecked.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(pos);
    if (b0 < 0x80) return {b0, 1, true};
    // Length of the sequence and the allowed range of its second byte; the
    // ranges leave out overlong forms, surrogates and values past U+10FFFF.
    std::size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    char32_t value = 0;
    // Each branch keeps the payload bits of the lead byte, and each continuation adds six more.
    // For E2 82 AC: (0x2<<6|0x02)<<6|0x2C = 0x20AC. Leads 0x80-0xC1 and 0xF5-0xFF match no branch
    // and are a one-byte error.
    if (b0 >= 0xC2 && b0 <= 0xDF) len = 2, value = b0 & 0x1F;
    else if (b0 == 0xE0) len = 3, lo = 0xA0, value = b0 & 0x0F;
    else if ((b0 >= 0xE1 && b0 <= 0xEC) || b0 == 0xEE || b0 == 0xEF) len = 3, value = b0 & 0x0F;
    else if (b0 == 0xED) len = 3, hi = 0x9F, value = b0 & 0x0F;
    else if (b0 == 0xF0) len = 4, lo = 0x90, value = b0 & 0x07;
    else if (b0 >= 0xF1 && b0 <= 0xF3) len = 4, value = b0 & 0x07;
    else if (b0 == 0xF4) len = 4, hi = 0x8F, value = b0 & 0x07;
    else return {0xFFFD, 1, false};
    std::size_t k = 1;
    // The loop stops at a byte out of range or at the end of the text. Only the second byte has
    // the narrowed lo..hi range, so E0 9F (overlong) and ED A0 (surrogate) fail there.
    for (; k < len && pos + k < s.size(); ++k) {
        const unsigned char c = byte(pos + k);
        if (k == 1 ? (c < lo || c > hi) : (c < 0x80 || c > 0xBF)) break;
        value = (value << 6) | (c & 0x3F);
    }
    // k counts the lead plus the continuation bytes accepted, which is the maximal subpart: E2 82
    // before 'x' gives length 2.
    if (k < len) return {0xFFFD, k, false};
    return {value, len, true};
}

}  // namespace

Char char_at(std::string_view text, std::size_t pos) {
    const Decoded d = decode(text, pos);
    // An error always counts as a single byte here, so a walk examines each following byte on its
    // own.
    if (!d.ok) return {0xFFFD, 1};
    return {d.value, d.length};
}

bool is_valid_utf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const Decoded d = decode(text, pos);
        if (!d.ok) return false;
        pos += d.length;
    }
    return true;
}

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t pos = 0; pos < bytes.size();) {
        const Decoded d = decode(bytes, pos);
        if (d.ok) out.append(bytes.substr(pos, d.length));
        else out += kReplacement;
        pos += d.length;
    }
    return out;
}

bool is_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim_space(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const Decoded d = decode(text, begin);
        if (!d.ok || !is_space(d.value)) break;
        begin += d.length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // Step back to the start of the last character.
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 && end - start < 4) --start;
        const Decoded d = decode(text, start);
        // A stray continuation byte or a cut sequence leaves start..end not one whole character.
        // The loop then stops and keeps those bytes, as ill-formed bytes at the front are kept.
        if (!d.ok || d.length != end - start || !is_space(d.value)) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

std::string_view trim(std::string_view text, std::string_view set) {
    const std::size_t begin = text.find_first_not_of(set);
    // When every byte is in set, the result is an empty view at the end of text, e.g. trim("  ",
    // blanks).
    if (begin == std::string_view::npos) return text.substr(text.size());
    return text.substr(begin, text.find_last_not_of(set) + 1 - begin);
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ascii_lower(c);
    return out;
}

bool iequals_ascii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

bool starts_with_ascii_ci(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && iequals_ascii(text.substr(0, prefix.size()), prefix);
}

std::string to_lower_unicode(std::string_view text) {
    if (text.empty()) return {};
    // libunistring is loaded with libcurl already, so its case tables cost the
    // program's start nothing.
    std::size_t length = 0;
    // A null language makes the mapping locale-independent, and a null normalization form skips
    // normalization. libunistring allocates the result with malloc, hence free as the deleter, and
    // stores its byte count in length.
    std::unique_ptr<uint8_t, decltype(&std::free)> lowered(u8_tolower(reinterpret_cast<const uint8_t*>(text.data()),
                                                                      text.size(), nullptr, nullptr, nullptr, &length),
                                                           &std::free);
    if (!lowered) throw std::bad_alloc();
    return std::string(reinterpret_cast<const char*>(lowered.get()), length);
}

}  // namespace vorn::text

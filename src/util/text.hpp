#pragma once
// Text helpers: UTF-8 decoding, the one lossy conversion of bytes to text,
// trimming, and case folding of ASCII letters.
#include <cstddef>
#include <string>
#include <string_view>

namespace vorn::text {

// One character of UTF-8 text. A byte that does not start a well-formed
// sequence counts as one character of its own (value U+FFFD, length 1), so
// walking any text always advances and never splits a valid character.
struct Char {
    char32_t value;
    std::size_t length;  // bytes, at least 1
};
Char char_at(std::string_view text, std::size_t pos);

// Length in bytes of the character starting at `pos` (see char_at).
inline std::size_t char_length(std::string_view text, std::size_t pos) { return char_at(text, pos).length; }

bool is_valid_utf8(std::string_view text);

// `bytes` as UTF-8 text: well-formed characters kept, and each maximal subpart
// of an ill-formed sequence replaced by one U+FFFD. A maximal subpart is the
// longest start of a well-formed sequence at that place, or one byte when no
// well-formed sequence starts there: a sequence cut short ("\xE2\x82" before
// "x") is one U+FFFD, a byte that can never start or continue one ("\xC0",
// "\xFF") is one U+FFFD each.
std::string utf8_lossy(std::string_view bytes);

// Unicode White_Space.
bool is_space(char32_t c);

// Removes white space (in the Unicode sense) from both ends: for what a
// person typed or chose (names, URLs, tokens).
std::string_view trim_space(std::string_view text);

// Byte sets for trim(). Blanks: space and tab, the white space inside one
// line (a log filter's pieces). ASCII white space: blanks and the line and
// page breaks, for text that other programs and servers hand over (header
// lines, checksum files, a child's output, error texts).
inline constexpr std::string_view blanks = " \t";
inline constexpr std::string_view ascii_space = " \t\n\v\f\r";

inline bool is_ascii_space(char c) { return ascii_space.find(c) != std::string_view::npos; }

// Removes the bytes of `set` from both ends.
std::string_view trim(std::string_view text, std::string_view set);

// ASCII letters without case; every other byte stays as it is.
char ascii_lower(char c);
std::string ascii_lower(std::string_view text);
// Equal, or `text` starts with `prefix`, when ASCII letters are compared without case.
bool iequals_ascii(std::string_view a, std::string_view b);
bool starts_with_ascii_ci(std::string_view text, std::string_view prefix);

// Full Unicode lower-casing, independent of the locale: one character may
// become several ("İ" gives "i̇") and a final capital sigma becomes "ς".
// Bytes that are not UTF-8 become U+FFFD.
std::string to_lower_unicode(std::string_view text);

}  // namespace vorn::text

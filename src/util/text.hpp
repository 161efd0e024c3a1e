#pragma once
// Text helpers: UTF-8 decoding, the one lossy conversion of bytes to text, and
// trimming for names, URLs and tokens typed by the user.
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

// Removes white space (in the Unicode sense) from both ends.
std::string_view trim_space(std::string_view text);

}  // namespace vorn::text

#pragma once
// Text helpers for names, URLs and tokens typed by the user.
#include <cstddef>
#include <string>
#include <string_view>

namespace vorn::text {

// Removes white space (in the Unicode sense) from both ends.
std::string_view trim_space(std::string_view text);

bool is_valid_utf8(std::string_view text);

// Length in bytes of the UTF-8 character starting at `pos` (1 for a byte that
// does not start a valid sequence).
std::size_t char_length(std::string_view text, std::size_t pos);

// Full Unicode lower-casing, independent of the locale: one character may
// become several ("İ" gives "i̇") and a final capital sigma becomes "ς".
// Bytes that are not UTF-8 become U+FFFD.
std::string to_lower_unicode(std::string_view text);

}  // namespace vorn::text

/*
 * Implements byte-wise percent-encoding and the single-segment guard built on it.
 */
#include "tracker/api_path.hpp"

#include <fmt/core.h>

#include "tracker/api_error.hpp"

namespace vorn::tracker::api {

std::string percent_encode(std::string_view value) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (char ch : value) {
        // Unsigned, so bytes above 0x7F index the table by value: 0xC3 gives c >> 4 = 12 and c &
        // 0x0F = 3, hence "%C3".
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

std::string segment(std::string_view value) {
    // Checked first because these three would pass percent_encode unchanged.
    if (value.empty() || value == "." || value == "..") throw ApiError::invalid(fmt::format("invalid id: '{}'", value));
    return percent_encode(value);
}

}  // namespace vorn::tracker::api

#pragma once
#include <string>
#include <string_view>

namespace vorn::sha256 {

// SHA-256 digest of `bytes` as 64 lower-case hexadecimal digits.
std::string hex(std::string_view bytes);

}  // namespace vorn::sha256

#pragma once
// The end of a command family that this build does not have yet.
#include <string_view>

namespace vorn::commands {

// Throws "'vorn {family}' is not available in this build".
[[noreturn]] void not_available(std::string_view family);

}  // namespace vorn::commands

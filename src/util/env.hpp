#pragma once
// The environment as the program reads it: a lookup handed to every rule that
// reads a variable, so that tests can drive those rules with variables of
// their own.
#include <functional>
#include <optional>
#include <string>

namespace vorn {

// Looks up an environment variable; nothing when it is not set.
using Env = std::function<std::optional<std::string>(const char* name)>;

// The process environment.
Env process_env();

}  // namespace vorn

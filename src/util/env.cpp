/*
 * Wraps std::getenv in an Env that copies each value found into a string.
 */
#include "util/env.hpp"

#include <cstdlib>

namespace vorn {

Env process_env() {
    return [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (!value) return std::nullopt;
        return std::string(value);
    };
}

}  // namespace vorn

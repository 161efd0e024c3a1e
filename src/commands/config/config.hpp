#pragma once
// `config show`, `config view` and `config set` on the active configuration
// (loaded by the caller with config::Config::load_active). None of them
// consults the quiet or dry-run flags.
#include <ostream>
#include <string_view>

#include "config/config.hpp"

namespace vorn::commands::config {

namespace show {
void run(const vorn::config::Config& config, std::ostream& out);
}

namespace view {
void run(const vorn::config::Config& config, std::ostream& out);
}

namespace set {
// Changes one field (url, token, sprint, board), saves the whole record back
// to its source and prints "Set {key} in {label}".
void run(std::string_view key, std::string_view value, vorn::config::Config& config,
         const vorn::config::ConfigSource& source, std::ostream& out, const vorn::Env& env);
}

}  // namespace vorn::commands::config

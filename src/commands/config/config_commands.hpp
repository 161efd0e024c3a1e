#pragma once
// `config show`, `config view` and `config set` on the active configuration,
// which the family's entry loads. None of them consults the quiet or dry-run
// flags.
//
// (Not named config.hpp: a file in src/commands/ that includes
// "config/config.hpp" would find that header before the configuration's own.)
#include <ostream>
#include <string_view>

#include "cli/args/config.hpp"
#include "commands/context.hpp"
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
}  // namespace set

// The family's entry: loads the active configuration, then runs the chosen
// subcommand on it.
void run(const cli::ConfigCommands& command, const Context& ctx);

}  // namespace vorn::commands::config

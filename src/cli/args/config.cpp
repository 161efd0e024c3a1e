// `vorn config`: the declared commands and the reader of their matches side by
// side, so that each argument id is read next to where it is declared.
#include "cli/args/config.hpp"

#include "cli/declare.hpp"
#include "cli/take.hpp"

namespace vorn::cli {

using namespace declare;

Command config_tree() {
    return group(
        "config", "Manage CLI configuration",
        {leaf("set", "Set a config value (key: url, token, sprint, board)", {pos("key").req(), pos("value").req()}),
         leaf("view", "Print raw config (token visible)"), leaf("show", "Print config with the token masked")});
}

ConfigCommands read_config(Matches& m) {
    auto [word, sm] = Take(m).subcommand();
    Take t(sm);
    if (word == "set") {
        ConfigSetArgs a;
        a.key = t.text("key");
        a.value = t.text("value");
        return {ConfigCommands::Set{a}};
    }
    if (word == "view") return {ConfigCommands::View{}};
    if (word == "show") return {ConfigCommands::Show{}};
    unrecognized(word);
}

}  // namespace vorn::cli

#pragma once
// `vorn config`: the records that its command line is read into and that its
// command takes; and the grammar's side, its declared commands and the reader
// that fills the records (both in args/config.cpp).
#include <string>
#include <variant>

namespace vorn::cli {

struct Command;
struct Matches;

struct ConfigSetArgs {
    std::string key;
    std::string value;
};
struct ConfigCommands {
    struct Set {
        ConfigSetArgs args;
    };
    struct View {};
    struct Show {};
    std::variant<Set, View, Show> value;
};

// The family's commands as declared: arguments, defaults and help texts.
Command config_tree();
// Fills the records from the matches below the command word; throws
// ReadError when they disagree.
ConfigCommands read_config(Matches& m);

}  // namespace vorn::cli

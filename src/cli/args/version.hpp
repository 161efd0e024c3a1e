#pragma once
// `vorn version`: the records that its command line is read into and that its
// command takes; and the grammar's side, its declared commands and the reader
// that fills the records (both in args/version.cpp).
#include <optional>
#include <string>
#include <variant>

namespace vorn::cli {

struct Command;
struct Matches;

struct UpdateArgs {
    std::optional<std::string> url;
    bool dry_run = false;
    bool force = false;
};
struct VersionCommands {
    struct Show {};
    struct Check {};
    struct Update {
        UpdateArgs args;
    };
    std::variant<Show, Check, Update> value;
};

// The family's commands as declared: arguments, defaults and help texts.
Command version_tree();
// Fills the records from the matches below the command word (none for
// `version` alone); throws ReadError when they disagree.
std::optional<VersionCommands> read_version(Matches& m);

}  // namespace vorn::cli

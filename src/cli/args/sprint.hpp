#pragma once
// `vorn sprint`: the records that its command line is read into and that its
// command takes; and the grammar's side, its declared commands and the reader
// that fills the records (both in args/sprint.cpp).
#include <optional>
#include <string>
#include <variant>

namespace vorn::cli {

struct Command;
struct Matches;

struct SprintListArgs {
    std::optional<std::string> board;
    bool json = false;
};
struct SprintCurrentArgs {
    std::optional<std::string> board;
    bool json = false;
};
struct SprintCreateArgs {
    std::optional<std::string> board;
    std::string name;
    std::optional<std::string> start;
    std::optional<std::string> finish;
    bool json = false;
};
struct SprintUpdateArgs {
    std::string sprint;
    std::optional<std::string> board;
    std::optional<std::string> name;
    std::optional<std::string> start;
    std::optional<std::string> finish;
    bool json = false;
};
struct SprintCommands {
    struct List {
        SprintListArgs args;
    };
    struct Current {
        SprintCurrentArgs args;
    };
    struct Create {
        SprintCreateArgs args;
    };
    struct Update {
        SprintUpdateArgs args;
    };
    std::variant<List, Current, Create, Update> value;
};

// The family's commands as declared: arguments, defaults and help texts.
Command sprint_tree();
// Fills the records from the matches below the command word; throws
// ReadError when they disagree.
SprintCommands read_sprint(Matches& m);

}  // namespace vorn::cli

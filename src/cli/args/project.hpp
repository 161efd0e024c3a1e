#pragma once
// `vorn project`: the records that its command line is read into and that its
// command takes; and the grammar's side, its declared commands and the reader
// that fills the records (both in args/project.cpp).
#include <string>
#include <variant>

namespace vorn::cli {

struct Command;
struct Matches;

struct ProjectListArgs {
    bool json = false;
};
struct ProjectShowArgs {
    std::string short_name;
    bool json = false;
};
struct ProjectStatesArgs {
    std::string short_name;
    bool json = false;
};
struct ProjectVcsArgs {
    std::string short_name;
    bool enabled_only = false;
    bool json = false;
};
struct ProjectCommands {
    struct List {
        ProjectListArgs args;
    };
    struct Show {
        ProjectShowArgs args;
    };
    struct States {
        ProjectStatesArgs args;
    };
    struct Vcs {
        ProjectVcsArgs args;
    };
    std::variant<List, Show, States, Vcs> value;
};

// The family's commands as declared: arguments, defaults and help texts.
Command project_tree();
// Fills the records from the matches below the command word; throws
// ReadError when they disagree.
ProjectCommands read_project(Matches& m);

}  // namespace vorn::cli

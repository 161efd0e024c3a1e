#pragma once
// `vorn work`: the records that its command line is read into and that its
// command takes; and the grammar's side, its declared commands and the reader
// that fills the records (both in args/work.cpp).
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vorn::cli {

struct Command;
struct Matches;

struct WorkAddArgs {
    std::string issue_id;
    std::uint32_t minutes = 0;
    std::vector<std::string> description;
    bool json = false;
};
struct WorkCheckArgs {
    std::optional<std::string> date;
    bool json = false;
};
struct WorkListArgs {
    std::string issue_id;
    bool json = false;
};
struct WorkDeleteArgs {
    std::string issue_id;
    std::string work_id;
    bool yes = false;
    bool json = false;
};
struct WorkCommands {
    struct Add {
        WorkAddArgs args;
    };
    struct Check {
        WorkCheckArgs args;
    };
    struct List {
        WorkListArgs args;
    };
    struct Delete {
        WorkDeleteArgs args;
    };
    std::variant<Add, Check, List, Delete> value;
};

// The family's commands as declared: arguments, defaults and help texts.
Command work_tree();
// Fills the records from the matches below the command word; throws
// ReadError when they disagree.
WorkCommands read_work(Matches& m);

}  // namespace vorn::cli

#pragma once
// `vorn user`: the records that its command line is read into and that its
// command takes; and the grammar's side, its declared commands and the reader
// that fills the records (both in args/user.cpp).
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace vorn::cli {

struct Command;
struct Matches;

struct UserMeArgs {
    bool json = false;
};
struct UserListArgs {
    std::optional<std::string> query;
    std::uint32_t top = 50;
    bool json = false;
};
struct UserShowArgs {
    std::string login;
    bool json = false;
};
struct UserCommands {
    struct Me {
        UserMeArgs args;
    };
    struct List {
        UserListArgs args;
    };
    struct Show {
        UserShowArgs args;
    };
    std::variant<Me, List, Show> value;
};

// The family's commands as declared: arguments, defaults and help texts.
Command user_tree();
// Fills the records from the matches below the command word; throws
// ReadError when they disagree.
UserCommands read_user(Matches& m);

}  // namespace vorn::cli

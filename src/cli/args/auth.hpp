#pragma once
// `vorn auth`: the records that its command line is read into and that its
// command takes; and the grammar's side, its declared commands and the reader
// that fills the records (both in args/auth.cpp).
#include <optional>
#include <string>
#include <variant>

namespace vorn::cli {

struct Command;
struct Matches;

struct AuthLoginArgs {
    std::string base_url;
};
struct AuthListArgs {
    bool json = false;
};
struct AuthUseArgs {
    std::string name;
};
struct AuthLogoutArgs {
    std::optional<std::string> name;
    bool force = false;
};
struct AuthVerifyArgs {
    bool json = false;
};

struct AuthCommands {
    struct Login {
        AuthLoginArgs args;
    };
    struct List {
        AuthListArgs args;
    };
    struct Use {
        AuthUseArgs args;
    };
    struct Logout {
        AuthLogoutArgs args;
    };
    struct Verify {
        AuthVerifyArgs args;
    };
    std::variant<Login, List, Use, Logout, Verify> value;
};

// The family's commands as declared: arguments, defaults and help texts.
Command auth_tree();
// Fills the records from the matches below the command word; throws
// ReadError when they disagree.
AuthCommands read_auth(Matches& m);

}  // namespace vorn::cli

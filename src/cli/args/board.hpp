#pragma once
// `vorn board`: the records that its command line is read into and that its
// command takes; and the grammar's side, its declared commands and the reader
// that fills the records (both in args/board.cpp).
#include <variant>

namespace vorn::cli {

struct Command;
struct Matches;

struct BoardListArgs {
    bool json = false;
};
struct BoardCommands {
    struct List {
        BoardListArgs args;
    };
    std::variant<List> value;
};

// The family's commands as declared: arguments, defaults and help texts.
Command board_tree();
// Fills the records from the matches below the command word; throws
// ReadError when they disagree.
BoardCommands read_board(Matches& m);

}  // namespace vorn::cli

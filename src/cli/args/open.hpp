#pragma once
// `vorn open`: the records that its command line is read into and that its
// command takes; and the grammar's side, its declared commands and the reader
// that fills the records (both in args/open.cpp).
#include <string>

namespace vorn::cli {

struct Command;
struct Matches;

struct OpenArgs {
    std::string issue_id;
    bool browser = false;
};

// The family's commands as declared: arguments, defaults and help texts.
Command open_command();
// Fills the records from the matches below the command word; throws
// ReadError when they disagree.
OpenArgs read_open(Matches& m);

}  // namespace vorn::cli

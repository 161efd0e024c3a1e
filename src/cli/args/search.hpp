#pragma once
// `vorn search`: the records that its command line is read into and that its
// command takes; and the grammar's side, its declared commands and the reader
// that fills the records (both in args/search.cpp).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorn::cli {

struct Command;
struct Matches;

struct SearchArgs {
    std::vector<std::string> query;
    std::optional<std::uint32_t> top;
    bool json = false;
};

// The family's commands as declared: arguments, defaults and help texts.
Command search_command();
// Fills the records from the matches below the command word; throws
// ReadError when they disagree.
SearchArgs read_search(Matches& m);

}  // namespace vorn::cli

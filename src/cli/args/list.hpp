#pragma once
// `vorn list`: the records that its command line is read into and that its
// command takes; and the grammar's side, its declared commands and the reader
// that fills the records (both in args/list.cpp).
#include <cstdint>
#include <optional>
#include <string>

namespace vorn::cli {

struct Command;
struct Matches;

enum class ListGroupBy { Project, None };

struct ListArgs {
    std::optional<std::string> sprint;
    std::optional<std::string> assignee;
    std::optional<std::string> issue_type;
    std::optional<std::string> query;
    std::optional<std::uint32_t> top;
    std::optional<std::uint32_t> skip;
    bool all = false;
    bool include_resolved = false;
    ListGroupBy group_by = ListGroupBy::Project;
    bool custom_fields = false;
    bool json = false;
};

// The family's commands as declared: arguments, defaults and help texts.
Command list_command();
// Fills the records from the matches below the command word; throws
// ReadError when they disagree.
ListArgs read_list(Matches& m);

}  // namespace vorn::cli

/*
 * Builds the tracker's search text from the issue listing's filters, and the command text that
 * moves issues into a board's sprint.
 */
#include "tracker/query.hpp"

#include "util/error.hpp"
#include "util/text.hpp"

namespace vorn::tracker::query {
namespace {

// Treats nullopt and "" alike, so an empty assignee falls back to "for:me" and an empty type or
// sprint adds nothing.
bool present(const std::optional<std::string>& value) { return value && !value->empty(); }

}  // namespace

std::string build_query(const std::optional<std::string>& sprint, const std::optional<std::string>& assignee,
                        const std::optional<std::string>& issue_type, const std::optional<std::string>& board,
                        bool include_resolved) {
    std::string text;
    // The separator goes only between parts, so the text never starts with a space.
    const auto add = [&text](std::string_view part) {
        if (!text.empty()) text += ' ';
        text += part;
    };

    if (!include_resolved) add("#Unresolved");

    if (!present(assignee) || *assignee == "me") {
        add("for:me");
    } else if (*assignee == "unassigned") {
        add("assignee: unassigned");
    } else {
        add("for: " + *assignee);
    }

    if (present(issue_type)) add("Type: " + *issue_type);

    if (present(sprint)) {
        // Only the board is trimmed; the sprint goes in as given. For example, board " Dev " with
        // sprint "S1" gives "Board Dev: {S1}". A whitespace-only board throws.
        const std::string_view trimmed = board ? text::trim_space(*board) : std::string_view{};
        if (trimmed.empty())
            throw Error("sprint filter requires a board: pass --board or set `config set board <name>`");
        std::string part = "Board ";
        part += trimmed;
        part += ": {";
        part += *sprint;
        part += '}';
        add(part);
    }
    return text;
}

std::string build_apply_sprint_command(std::string_view board, std::string_view sprint) {
    std::string text = "Board {";
    text += board;
    text += "} {";
    text += sprint;
    text += '}';
    return text;
}

}  // namespace vorn::tracker::query

#pragma once
// Search and command texts in the tracker's own language, built from the
// issue listing's filters and from a board and sprint. Pure text: no request.
#include <optional>
#include <string>
#include <string_view>

namespace vorn::tracker::query {

// The search text for the issue listing's filters. Parts, joined by one space:
// "#Unresolved" unless resolved issues are included; the assignee ("for:me"
// when absent, empty or "me"; "assignee: unassigned"; else "for: <name>");
// "Type: <type>" for a non-empty type; "Board <board>: {<sprint>}" for a
// non-empty sprint. Comparisons are exact; only the board is trimmed.
//
// Throws vorn::Error (one plain message, for the caller to report as its own)
// when a sprint is given without a board that is non-blank.
std::string build_query(const std::optional<std::string>& sprint, const std::optional<std::string>& assignee,
                        const std::optional<std::string>& issue_type, const std::optional<std::string>& board,
                        bool include_resolved);

// The tracker command that moves issues into a board's sprint:
// "Board {<board>} {<sprint>}", both names as passed. The caller makes sure
// neither is blank.
std::string build_apply_sprint_command(std::string_view board, std::string_view sprint);

}  // namespace vorn::tracker::query

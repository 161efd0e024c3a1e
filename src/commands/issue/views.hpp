#pragma once
// The pure pieces of the issue commands: the command text that `issue update`
// sends, and the text views of `issue inspect`, `issue history` and
// `issue get-field`. No I/O beyond the stream they are handed.
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/args/issue.hpp"
#include "tracker/models/issues.hpp"

namespace vorn::commands::issue {

// "state {}", "priority {}", "type {}", "for {}" for each of those options
// given with a non-empty text (as typed), in that order, joined by one
// blank; "" when none is.
std::string build_field_command(const cli::IssueUpdateArgs& args);

// The text view of an inspected issue: heading, description, the six main
// fields, sprints, the last five comments and work items, links and, when
// there are any, the warnings of the side requests that failed.
void render_inspect(const tracker::models::IssueInspect& view, std::ostream& out);

// The categories asked for when the user names none.
const std::vector<std::string>& default_history_categories();

// The history listing: a heading with the count and one fixed-width line per
// activity, or the "No activities" line.
void render_history(std::string_view issue_id, const std::vector<tracker::models::Activity>& activities,
                    std::ostream& out);

// Display text of an activity's `added` or `removed` value: "-" for null or
// nothing to show; an array's items joined by ", "; at most 60 bytes.
std::string summarize_change(const nlohmann::ordered_json& value);
// Display text of one item: an object's first non-empty "shortName",
// "localizedName", "name", "text", "idReadable", "fullName" or "login"; else
// its presentation.
std::string summarize_item(const nlohmann::ordered_json& value);

// The raw value's "$type" when it is an object holding one as a string, else "".
std::string field_value_type(const nlohmann::ordered_json& value);

// `text` followed by blanks up to `width` characters (UTF-8 characters, not
// bytes); a longer text is kept whole.
std::string pad_right(std::string_view text, std::size_t width);

}  // namespace vorn::commands::issue

#pragma once
// `vorn list`: the issues matching a search (by default the unresolved issues
// assigned to the current user), fetched page by page with their sprints,
// grouped by project and ordered by issue number, shown as a table with a
// count line or as flattened JSON objects.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "cli/args/list.hpp"
#include "commands/context.hpp"
#include "config/config.hpp"
#include "tracker/client.hpp"
#include "tracker/models.hpp"

namespace vorn::commands::list {

// The part of an issue id before its last "-"; the whole id without one.
std::string project_prefix(std::string_view issue_id);

// The part after the last "-" as a decimal number (one leading "+" allowed);
// 0 without "-", for an empty part, a lone "+", any other character, or a
// number beyond 64 bits.
std::uint64_t issue_number(std::string_view issue_id);

// `project`: a stable sort by (project prefix as unsigned bytes, issue
// number); `none`: the server's order stays.
void apply_grouping(std::vector<tracker::models::Issue>& issues, cli::ListGroupBy group_by);

// The issue table followed by the count line ("3 issues", "1 issue"),
// fitted to `terminal_width` when there is one.
std::string issues_table_text(const std::vector<tracker::models::Issue>& issues,
                              std::optional<std::size_t> terminal_width);

// One object per issue: "idReadable", "summary", one key per custom field
// with its display text, "sprints", and with `include_custom_fields` the raw
// "customFields".
std::vector<nlohmann::ordered_json> flatten_issues_for_json(const std::vector<tracker::models::Issue>& issues,
                                                            bool include_custom_fields);

// The search text: the trimmed --query when it holds anything, else the text
// built from the filters (the configuration's board taking part). Throws the
// builder's refusal as a plain message.
std::string search_text(const cli::ListArgs& args, const ::vorn::config::Config& cfg);

// The command body against a ready client. The issues are read page by page,
// and each page is turned into what will be printed of it (table cells, or
// the text of its JSON objects) as soon as it arrives; equal raw custom field
// values are kept once.
void list(const cli::ListArgs& args, const ::vorn::config::Config& cfg, const tracker::Client& client,
          const Context& ctx);

// The active configuration, the client rule, then the body.
void run(const cli::ListArgs& args, const Context& ctx);

}  // namespace vorn::commands::list

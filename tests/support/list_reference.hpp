#pragma once
// The whole-document forms of `vorn list`'s output, built from the command's
// parts over every issue at once: what the listing printed page by page must
// equal.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/list/list.hpp"

namespace vorn::testing::list_reference {

// `project`: a stable sort by (project prefix as unsigned bytes, issue
// number); `none`: the server's order stays.
inline void apply_grouping(std::vector<tracker::models::Issue>& issues, cli::ListGroupBy group_by) {
    commands::list::group_items(issues, group_by, [](const tracker::models::Issue& issue) -> std::string_view {
        return issue.idReadable;
    });
}

// The issue table followed by the count line.
inline std::string issues_table_text(const std::vector<tracker::models::Issue>& issues,
                                     std::optional<std::size_t> terminal_width) {
    std::vector<commands::list::Row> rows;
    rows.reserve(issues.size());
    for (const auto& issue : issues) rows.push_back(commands::list::table_row(issue));
    return commands::list::table_text(std::move(rows), terminal_width);
}

// One object per issue, with `include_custom_fields` the raw "customFields"
// last.
inline std::vector<nlohmann::ordered_json> flatten_issues_for_json(const std::vector<tracker::models::Issue>& issues,
                                                                   bool include_custom_fields) {
    std::vector<nlohmann::ordered_json> out;
    out.reserve(issues.size());
    for (const auto& issue : issues) {
        nlohmann::ordered_json object = commands::list::flatten_issue(issue);
        if (include_custom_fields) {
            nlohmann::ordered_json fields = nlohmann::ordered_json::array();
            for (const auto& field : issue.customFields)
                fields.push_back(commands::list::raw_field_entry(field.name, field.value));
            object["customFields"] = std::move(fields);
        }
        out.push_back(std::move(object));
    }
    return out;
}

}  // namespace vorn::testing::list_reference

#include "commands/list/list.hpp"

#include <algorithm>
#include <charconv>

#include <fmt/core.h>

#include "util/text.hpp"
#include "commands/shared/print_json.hpp"
#include "util/error.hpp"
#include "util/log.hpp"
#include "util/table.hpp"
#include "util/terminal.hpp"
#include "tracker/api/issues_read.hpp"
#include "output/output.hpp"
#include "tracker/query.hpp"

namespace vorn::commands::list {

namespace {

// Display text of the first field named `name`, or `fallback` when there is
// no such field or its text is empty.
std::string field_cell(const tracker::models::Issue& issue, const std::vector<std::string>& names,
                       std::string_view fallback) {
    std::string text = output::custom_field_presentation(issue.customFields, names);
    return text.empty() ? std::string(fallback) : text;
}

std::string sprint_cell(const tracker::models::Issue& issue) {
    if (issue.sprints.empty()) return "N/A";
    std::string out;
    for (const auto& sprint : issue.sprints) {
        if (!out.empty()) out += ", ";
        out += sprint.name;
    }
    return out;
}

}  // namespace

std::string project_prefix(std::string_view issue_id) {
    const auto dash = issue_id.rfind('-');
    return std::string(dash == std::string_view::npos ? issue_id : issue_id.substr(0, dash));
}

std::uint64_t issue_number(std::string_view issue_id) {
    const auto dash = issue_id.rfind('-');
    if (dash == std::string_view::npos) return 0;
    std::string_view digits = issue_id.substr(dash + 1);
    if (digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty()) return 0;
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size()) return 0;
    return value;
}

void apply_grouping(std::vector<tracker::models::Issue>& issues, cli::ListGroupBy group_by) {
    if (group_by == cli::ListGroupBy::None || issues.size() < 2) return;
    struct Key {
        std::string_view prefix;  // a view into the issue's own id
        std::uint64_t number;
        std::size_t position;
    };
    std::vector<Key> keys;
    keys.reserve(issues.size());
    for (std::size_t i = 0; i < issues.size(); ++i) {
        const std::string_view id = issues[i].idReadable;
        const auto dash = id.rfind('-');
        keys.push_back({dash == std::string_view::npos ? id : id.substr(0, dash), issue_number(id), i});
    }
    // string_view compares like memcmp: byte by byte as unsigned bytes, a
    // shorter prefix of the longer text first.
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (const int c = a.prefix.compare(b.prefix); c != 0) return c < 0;
        return a.number < b.number;
    });
    std::vector<tracker::models::Issue> ordered;
    ordered.reserve(issues.size());
    for (const auto& key : keys) ordered.push_back(std::move(issues[key.position]));
    issues = std::move(ordered);
}

std::string issues_table_text(const std::vector<tracker::models::Issue>& issues,
                              std::optional<std::size_t> terminal_width) {
    table::Table t({"#", "ID", "Type", "Status", "Estimation", "Spent Time", "Sprint", "Assignee", "Title"});
    std::size_t row = 0;
    for (const auto& issue : issues) {
        t.add_row({
            std::to_string(++row),
            issue.idReadable,
            field_cell(issue, {"Type"}, "N/A"),
            field_cell(issue, {"State"}, "N/A"),
            field_cell(issue, {"Estimation"}, "N/A"),
            field_cell(issue, {"Spent time"}, "N/A"),
            sprint_cell(issue),
            // The first "Assignee" field decides, even when it is empty;
            // "Assignee(s)" only serves where there is none.
            field_cell(issue, {"Assignee", "Assignee(s)"}, "unassigned"),
            issue.summary,
        });
    }
    std::string text = t.render(terminal_width);
    text += fmt::format("{} issue{}\n", issues.size(), issues.size() == 1 ? "" : "s");
    return text;
}

void render_issues_table(const std::vector<tracker::models::Issue>& issues, std::ostream& out) {
    out << issues_table_text(issues, terminal::stdout_width());
}

std::vector<nlohmann::ordered_json> flatten_issues_for_json(const std::vector<tracker::models::Issue>& issues,
                                                            bool include_custom_fields) {
    std::vector<nlohmann::ordered_json> out;
    out.reserve(issues.size());
    for (const auto& issue : issues) {
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        object["idReadable"] = issue.idReadable;
        object["summary"] = issue.summary;
        for (const auto& field : issue.customFields) {
            const std::string& name = field.name;
            if (name.empty() || name == "idReadable" || name == "summary" || name == "sprints" ||
                name == "customFields")
                continue;
            // A repeated name keeps the first one's place and takes the last one's value.
            object[name] = output::custom_field_value_presentation(field.value);
        }
        nlohmann::ordered_json sprints = nlohmann::ordered_json::array();
        for (const auto& sprint : issue.sprints) sprints.push_back(tracker::json::to_json_value(sprint));
        object["sprints"] = std::move(sprints);
        if (include_custom_fields) {
            nlohmann::ordered_json fields = nlohmann::ordered_json::array();
            for (const auto& field : issue.customFields)
                fields.push_back(nlohmann::ordered_json{{"name", field.name}, {"value", field.value}});
            object["customFields"] = std::move(fields);
        }
        out.push_back(std::move(object));
    }
    return out;
}

std::string search_text(const cli::ListArgs& args, const ::vorn::config::Config& cfg) {
    if (args.query) {
        const std::string_view trimmed = ::vorn::text::trim_space(*args.query);
        if (!trimmed.empty()) return std::string(trimmed);
    }
    std::optional<std::string> board;
    if (!cfg.board_name.empty()) board = cfg.board_name;
    return tracker::query::build_query(args.sprint, args.assignee, args.issue_type, board, args.include_resolved);
}

void list(const cli::ListArgs& args, const ::vorn::config::Config& cfg, const tracker::Client& client,
          const Context& ctx) {
    const std::string query = search_text(args, cfg);
    log::debug("vorn::commands::list", "issue query", {{"query", query}});

    std::vector<tracker::models::Issue> issues;
    if (args.top || args.skip) {
        issues = with_context("fetch issues page",
                              [&] { return tracker::api::fetch_issues_page(client, query, args.top, args.skip); });
    } else {
        issues = with_context("fetch issues", [&] { return tracker::api::fetch_issues_all(client, query, 100); });
    }
    apply_grouping(issues, args.group_by);

    if (!args.json) {
        render_issues_table(issues, ctx.out);
        return;
    }
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (auto& object : flatten_issues_for_json(issues, args.custom_fields)) array.push_back(std::move(object));
    with_context("serialize issues as JSON", [&] { print_json(ctx.out, array); });
}

void run(const cli::ListArgs& args, const Context& ctx) {
    const ::vorn::config::Active active = ctx.active();
    const tracker::Client client = ctx.client(active.config);
    list(args, active.config, client, ctx);
}

}  // namespace vorn::commands::list

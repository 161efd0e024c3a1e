#include "commands/list/list.hpp"

#include <algorithm>
#include <charconv>
#include <exception>
#include <functional>
#include <unordered_set>
#include <utility>

#include <fmt/core.h>

#include "util/text.hpp"
#include "commands/shared/print_json.hpp"
#include "util/error.hpp"
#include "util/log.hpp"
#include "util/table.hpp"
#include "tracker/api/issues_read.hpp"
#include "tracker/json_reader.hpp"
#include "output/output.hpp"
#include "tracker/query.hpp"

namespace vorn::commands::list {

namespace {

using tracker::models::Issue;

// Display text of the first field named `name`, or `fallback` when there is
// no such field or its text is empty.
std::string field_cell(const Issue& issue, const std::vector<std::string>& names, std::string_view fallback) {
    std::string text = output::custom_field_presentation(issue.customFields, names);
    return text.empty() ? std::string(fallback) : text;
}

std::string sprint_cell(const Issue& issue) {
    if (issue.sprints.empty()) return "N/A";
    std::string out;
    for (const auto& sprint : issue.sprints) {
        if (!out.empty()) out += ", ";
        out += sprint.name;
    }
    return out;
}

}  // namespace

Row table_row(const Issue& issue) {
    return {
        std::string(),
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
    };
}

std::string table_text(std::vector<Row> rows, std::optional<std::size_t> terminal_width) {
    table::Table t({"#", "ID", "Type", "Status", "Estimation", "Spent Time", "Sprint", "Assignee", "Title"});
    t.set_summary_column(8);
    const std::size_t count = rows.size();
    std::size_t number = 0;
    for (auto& row : rows) {
        row[0] = std::to_string(++number);
        t.add_row(std::move(row));
    }
    rows = {};
    std::string text = t.render(terminal_width);
    text += fmt::format("{} issue{}\n", count, count == 1 ? "" : "s");
    return text;
}

nlohmann::ordered_json flatten_issue(const Issue& issue) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    // The object's own lookup by name walks its members; an issue may carry
    // any number of fields, so members are appended and found again by name
    // through an index.
    using Members = nlohmann::ordered_json::object_t::Container;
    auto& members = static_cast<Members&>(object.get_ref<nlohmann::ordered_json::object_t&>());
    members.emplace_back("idReadable", issue.idReadable);
    members.emplace_back("summary", issue.summary);
    std::unordered_map<std::string_view, std::size_t> index;
    for (const auto& field : issue.customFields) {
        const std::string& name = field.name;
        if (name.empty() || name == "idReadable" || name == "summary" || name == "sprints" || name == "customFields")
            continue;
        // A repeated name keeps the first one's place and takes the last one's value.
        const auto [at, fresh] = index.try_emplace(name, members.size());
        if (fresh) {
            members.emplace_back(name, output::custom_field_value_presentation(field.value));
        } else {
            members[at->second].second = output::custom_field_value_presentation(field.value);
        }
    }
    nlohmann::ordered_json sprints = nlohmann::ordered_json::array();
    for (const auto& sprint : issue.sprints) sprints.push_back(tracker::json::to_json_value(sprint));
    members.emplace_back("sprints", std::move(sprints));
    return object;
}

nlohmann::ordered_json raw_field_entry(const std::string& name, nlohmann::ordered_json value) {
    return nlohmann::ordered_json{{"name", name}, {"value", std::move(value)}};
}

namespace {

// `text` (pretty JSON) with every line after the first indented by `by` more
// blanks, as it appears nested that deep. Texts in JSON hold no line breaks
// of their own (they are escaped), so every break is the layout's.
void append_indented(std::string& out, std::string_view text, std::size_t by) {
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        out.append(text.substr(start, end == std::string_view::npos ? text.npos : end + 1 - start));
        if (end == std::string_view::npos) return;
        out.append(by, ' ');
        start = end + 1;
    }
}

// An issue of the JSON listing as it is kept until every page is read: its
// element's text, as printed in the array, up to the closing brace, so that
// the raw custom fields can follow as the last member; the raw fields as
// (name, compact value) texts shared among the issues; or the failure to
// write it, reported in the order of the output.
struct JsonIssue {
    std::string id;
    std::string text;
    std::vector<std::pair<const std::string*, const std::string*>> raw_fields;
    std::exception_ptr error;
};

// Texts that many issues hold alike (field names and raw values drawn from
// the same few bundles and people), kept once.
using SharedTexts = std::unordered_set<std::string>;

JsonIssue json_issue(const Issue& issue, bool include_custom_fields, SharedTexts& shared) {
    JsonIssue out;
    out.id = issue.idReadable;
    try {
        out.text = "  ";
        append_indented(out.text, flatten_issue(issue).dump(2), 2);
        out.text.resize(out.text.size() - std::string_view("\n  }").size());
        if (include_custom_fields) {
            out.raw_fields.reserve(issue.customFields.size());
            for (const auto& field : issue.customFields) {
                const std::string& name = *shared.insert(field.name).first;
                const std::string& value = *shared.insert(field.value.dump()).first;
                out.raw_fields.emplace_back(&name, &value);
            }
        }
    } catch (const nlohmann::ordered_json::exception&) {
        out = JsonIssue{issue.idReadable, {}, {}, std::current_exception()};
    }
    return out;
}

void write_json_issue(const JsonIssue& issue, bool include_custom_fields, std::ostream& out) {
    out << escape_terminal_controls_in_json(issue.text);
    if (include_custom_fields) {
        nlohmann::ordered_json fields = nlohmann::ordered_json::array();
        for (const auto& [name, value] : issue.raw_fields)
            fields.push_back(raw_field_entry(*name, tracker::json::to_json(tracker::json::parse(*value).root)));
        std::string text = ",\n    \"customFields\": ";
        append_indented(text, fields.dump(2), 4);
        out << escape_terminal_controls_in_json(std::move(text));
    }
    out << "\n  }";
}

}  // namespace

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

std::string search_text(const cli::ListArgs& args, const ::vorn::config::Config& cfg) {
    if (args.query) {
        const std::string_view trimmed = ::vorn::text::trim_space(*args.query);
        if (!trimmed.empty()) return std::string(trimmed);
    }
    std::optional<std::string> board;
    if (!cfg.board_name.empty()) board = cfg.board_name;
    try {
        return tracker::query::build_query(args.sprint, args.assignee, args.issue_type, board, args.include_resolved);
    } catch (Error& e) {
        // The builder's one refusal, a sprint without a board, names a
        // --board that list does not have: its way to a board is the
        // configuration.
        e.set_hint("list takes no --board; set one with 'vorn config set board <name>' ('vorn board list' names them)");
        throw;
    }
}

void list(const cli::ListArgs& args, const ::vorn::config::Config& cfg, const tracker::Client& client,
          const Context& ctx) {
    const std::string query = search_text(args, cfg);
    log::debug("vorn::commands::list", "issue query", {{"query", query}});

    // Each page becomes what will be printed of it as soon as it is read;
    // nothing is printed before every page has been read.
    const auto fetch = [&](const std::function<void(std::vector<Issue>&)>& take) {
        if (args.top || args.skip) {
            auto page = with_context("fetch issues page", [&] {
                return tracker::api::fetch_issues_page(client, query, args.top, args.skip);
            });
            take(page);
        } else {
            with_context("fetch issues", [&] { tracker::api::for_each_issue_page(client, query, 100, take); });
        }
    };

    if (!args.json) {
        std::vector<Row> rows;
        fetch([&](std::vector<Issue>& page) {
            for (const auto& issue : page) rows.push_back(table_row(issue));
        });
        group_items(rows, args.group_by, [](const Row& row) -> std::string_view { return row[kRowId]; });
        ctx.out << table_text(std::move(rows), ctx.width);
        return;
    }

    SharedTexts shared;
    std::vector<JsonIssue> issues;
    fetch([&](std::vector<Issue>& page) {
        for (const auto& issue : page) issues.push_back(json_issue(issue, args.custom_fields, shared));
    });
    group_items(issues, args.group_by, [](const JsonIssue& issue) -> std::string_view { return issue.id; });
    // An issue that cannot be written fails the listing before anything is
    // printed; the first one in the output's order is named.
    with_context("serialize issues as JSON", [&] {
        for (const auto& issue : issues)
            if (issue.error) std::rethrow_exception(issue.error);
    });
    if (issues.empty()) {
        ctx.out << "[]\n";
        return;
    }
    ctx.out << "[\n";
    for (std::size_t i = 0; i < issues.size(); ++i) {
        if (i > 0) ctx.out << ",\n";
        write_json_issue(issues[i], args.custom_fields, ctx.out);
    }
    ctx.out << "\n]\n";
}

void run(const cli::ListArgs& args, const Context& ctx) {
    const ::vorn::config::Active active = ctx.active();
    const tracker::Client client = ctx.client(active.config);
    list(args, active.config, client, ctx);
}

}  // namespace vorn::commands::list

/*
 * Builds the text pieces of the issue commands: the update command text, a column padding helper,
 * the inspect view, the history listing and the summaries of history changes. Every printed line
 * goes through line(), and values that must fit on one line also pass through one_line. Field text
 * comes from output::custom_field_presentation. Recent comments and work items are cut to the last
 * kRecent entries by output::tail.
 */
#include "commands/issue/views.hpp"

#include <fmt/core.h>

#include "output/duration.hpp"
#include "output/output.hpp"
#include "util/terminal.hpp"
#include "util/text.hpp"

namespace vorn::commands::issue {

namespace {

using Json = nlohmann::ordered_json;
namespace models = tracker::models;
using terminal::one_line;

// The inspect view shows at most this many comments and at most this many work items.
constexpr std::size_t kRecent = 5;
// These are byte limits for compact_text: 180 for comment and work-item previews, 60 for one
// history change.
constexpr std::size_t kPreviewBytes = 180;
constexpr std::size_t kChangeBytes = 60;

// Breaks::Keep leaves line breaks in place, so a multi-line text prints as several lines; callers
// apply one_line where a value must stay on one line.
void line(std::ostream& out, std::string_view text) { out << terminal::escape(text, terminal::Breaks::Keep) << '\n'; }

// The display text of the first field named `name`, "" when there is none.
std::string field_text(const std::vector<models::CustomField>& fields, const std::string& name) {
    return output::custom_field_presentation(fields, {name});
}

void description_lines(std::ostream& out, std::string_view description) {
    if (description.empty()) {
        line(out, "  (none)");
        return;
    }
    // The text is split on \n, and a trailing \n adds no empty last line because start then equals
    // the size. Example: "a\n\nb" prints "a", "" and "b"; "a\n" prints only "a".
    std::size_t start = 0;
    while (start < description.size()) {
        std::size_t end = description.find('\n', start);
        const bool last = end == std::string_view::npos;
        if (last) end = description.size();
        std::string_view one = description.substr(start, end - start);
        // A \r is dropped only from pieces that end at a break, so CRLF text shows no stray
        // carriage return, while a \r on the final piece is kept.
        if (!last && one.ends_with('\r')) one.remove_suffix(1);
        line(out, fmt::format("  {}", one));
        start = end + 1;
    }
}

std::string work_duration(const models::WorkDuration& d) {
    // The tracker's own presentation wins. Otherwise minutes become seconds for humanize_duration
    // (90 minutes as 5400), and zero or negative minutes give "".
    if (!d.presentation.empty()) return d.presentation;
    if (d.minutes > 0) return output::duration::humanize_duration(static_cast<std::uint64_t>(d.minutes) * 60);
    return {};
}

std::string link_verb(const models::IssueLinkType& type) {
    // The verb falls back in order: localized name, then name, then the target-to-source wording,
    // then "linked", each skipped when absent or empty.
    if (type.localizedName && !type.localizedName->empty()) return *type.localizedName;
    if (!type.name.empty()) return type.name;
    if (type.targetToSource && !type.targetToSource->empty()) return *type.targetToSource;
    return "linked";
}

}  // namespace

std::string build_field_command(const cli::IssueUpdateArgs& args) {
    std::string text;
    const auto add = [&](const std::optional<std::string>& value, std::string_view word) {
        // Absent and empty options both add nothing, so the result never holds a keyword without a
        // value.
        if (!value || value->empty()) return;
        if (!text.empty()) text += ' ';
        text += word;
        text += ' ';
        text += *value;
    };
    add(args.state, "state");
    add(args.priority, "priority");
    add(args.issue_type, "type");
    add(args.assignee, "for");
    return text;
}

std::string pad_right(std::string_view text, std::size_t width) {
    std::size_t chars = 0;
    // char_length steps over one UTF-8 character, so "é:" counts as 2 characters though it is 3
    // bytes, and pad_right("é:", 4) adds two blanks.
    for (std::size_t pos = 0; pos < text.size(); pos += text::char_length(text, pos)) ++chars;
    std::string out(text);
    if (chars < width) out.append(width - chars, ' ');
    return out;
}

void render_inspect(const models::IssueInspect& view, std::ostream& out) {
    const models::Issue& issue = view.issue;
    line(out, fmt::format("{}: {}", one_line(issue.idReadable), one_line(issue.summary)));
    line(out, "");

    line(out, "Description:");
    description_lines(out, issue.description);
    line(out, "");

    line(out, "Fields:");
    // Each label is copied to a std::string so that `label + ":"` and `label == "Assignee"` work
    // on a string rather than a pointer.
    for (const std::string label : {"Type", "State", "Priority", "Assignee", "Estimation", "Spent time"}) {
        // Assignee is looked up under two names, first "Assignee" and then "Assignee(s)"; every
        // other label is looked up under its own name.
        std::string value = label == "Assignee"
                                ? output::custom_field_presentation(issue.customFields, {"Assignee", "Assignee(s)"})
                                : field_text(issue.customFields, label);
        if (value.empty()) value = "N/A";
        // A width of 12 aligns the values, since the longest labels, "Estimation:" and "Spent
        // time:", have 11 characters.
        line(out, fmt::format("  {} {}", pad_right(label + ":", 12), one_line(value)));
    }
    line(out, "");

    line(out, "Sprints:");
    if (view.sprints.empty()) line(out, "  (none)");
    for (const auto& sprint : view.sprints)
        line(out, fmt::format("  - {}{}", one_line(sprint.name), sprint.isCurrent ? " [current]" : ""));
    line(out, "");

    line(out, "Recent comments:");
    if (view.comments.empty()) line(out, "  (none)");
    // Only the last kRecent comments are shown, and a comment without a creation time shows "-" in
    // place of the time.
    for (const auto& c : output::tail(view.comments, kRecent))
        line(out, fmt::format("  - {} {}: {}", c.created ? output::format_millis(*c.created) : "-",
                              one_line(output::author_name(c.author)), output::compact_text(c.text, kPreviewBytes)));
    line(out, "");

    line(out, "Recent work items:");
    if (view.workItems.empty()) line(out, "  (none)");
    for (const auto& w : output::tail(view.workItems, kRecent))
        line(out, fmt::format("  - {} {} {}: {}", output::format_millis(w.date), one_line(work_duration(w.duration)),
                              one_line(output::author_name(w.author)), output::compact_text(w.text, kPreviewBytes)));
    line(out, "");

    line(out, "Links:");
    // This flag is used instead of view.links.empty() because a link type with no issues prints
    // nothing and must still leave "(none)".
    bool any_link = false;
    for (const auto& link : view.links) {
        const std::string verb = one_line(link_verb(link.linkType));
        for (const auto& other : link.issues) {
            line(out, fmt::format("  - {}: {} {}{}", verb, one_line(other.idReadable), one_line(other.summary),
                                  other.resolved ? " [resolved]" : ""));
            any_link = true;
        }
    }
    if (!any_link) line(out, "  (none)");

    // The Warnings section appears only when there is at least one warning.
    if (!view.warnings.empty()) {
        line(out, "");
        line(out, "Warnings:");
        for (const auto& warning : view.warnings) line(out, fmt::format("  - {}", one_line(warning)));
    }
}

const std::vector<std::string>& default_history_categories() {
    // The list is built once, on the first call, and every call returns the same object by
    // reference.
    static const std::vector<std::string> categories = {
        "IssueCreatedCategory", "CustomFieldCategory", "SummaryCategory",  "DescriptionCategory",
        "ProjectCategory",      "CommentsCategory",    "LinksCategory",    "TagsCategory",
        "SprintCategory",       "AttachmentsCategory", "WorkItemCategory",
    };
    return categories;
}

std::string summarize_item(const Json& value) {
    if (value.is_object()) {
        // An issue has only its readable id to show, a user a name or login.
        for (const char* key : {"shortName", "localizedName", "name", "text", "idReadable", "fullName", "login"}) {
            const auto it = value.find(key);
            if (it != value.end() && it->is_string() && !it->get_ref<const std::string&>().empty())
                return it->get<std::string>();
        }
    }
    // Non-objects, and objects with none of those keys, both end here.
    return output::presentation(value);
}

std::string summarize_change(const Json& value) {
    if (value.is_null()) return "-";
    std::string text;
    if (value.is_array()) {
        for (const auto& item : value) {
            // Comparing each item's address with front() puts ", " before every item but the
            // first. An empty array leaves text empty, which yields "-" below.
            if (&item != &value.front()) text += ", ";
            text += summarize_item(item);
        }
    } else {
        text = summarize_item(value);
    }
    // The limit is applied after joining, so the 60 bytes cover the whole list rather than each
    // item.
    text = output::compact_text(text, kChangeBytes);
    return text.empty() ? "-" : text;
}

void render_history(std::string_view issue_id, const std::vector<models::Activity>& activities, std::ostream& out) {
    if (activities.empty()) {
        line(out, fmt::format("No activities for {} in the requested window.", issue_id));
        return;
    }
    line(out, fmt::format("Activity history for {} ({} entries):", issue_id, activities.size()));
    line(out, "");
    for (const auto& a : activities) {
        // An activity with no field, or one with an empty name, shows "-" in the field column.
        const std::string field = a.field && !a.field->name.empty() ? one_line(a.field->name) : "-";
        // The column widths are 25, 22 and 14 characters. pad_right never shortens text, so a
        // longer value pushes the later columns to the right.
        line(out,
             fmt::format("  {} {} {} {} {} -> {}", output::format_millis(a.timestamp),
                         pad_right(one_line(output::author_name(a.author)), 25), pad_right(one_line(a.category.id), 22),
                         pad_right(field, 14), summarize_change(a.removed), summarize_change(a.added)));
    }
}

std::string field_value_type(const Json& value) {
    if (!value.is_object()) return {};
    const auto it = value.find("$type");
    if (it == value.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

}  // namespace vorn::commands::issue

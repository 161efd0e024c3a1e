// `vorn list`: the declared commands and the reader of their matches side by
// side, so that each argument id is read next to where it is declared.
#include "cli/args/list.hpp"

#include "cli/declare.hpp"
#include "cli/take.hpp"

namespace vorn::cli {

using namespace declare;

namespace {

// Built once on first call and returned by reference, so the text handed to .def() below lives for
// the whole program. It must name the same value as ListArgs's default, Project.
const std::string& group_by_default() {
    static const std::string text = "project";  // the first ListGroupBy value
    return text;
}

// Maps a declared --group-by choice to its enum. A name declared in choices() but missing here
// throws std::logic_error at read time, so both lists must change together.
ListGroupBy group_by_value(const std::string& name) {
    if (name == "project") return ListGroupBy::Project;
    if (name == "none") return ListGroupBy::None;
    throw std::logic_error("group_by value '" + name + "' is not declared");
}

}  // namespace

// Declares --query as conflicting with the three filters it bypasses, and the hidden --all as
// conflicting with --top and --skip; read_list does no such check of its own.
Command list_command() {
    return leaf(
        "list", "List issues with optional filters",
        {
            opt("sprint", "sprint", "Sprint name to filter by").shorthand('s'),
            opt("assignee", "assignee", "Assignee filter (\"me\", \"unassigned\", or a username)").shorthand('a'),
            opt("issue_type", "type", "Issue type filter (e.g. Bug, Task)").shorthand('t'),
            opt("query", "query", "Raw YouTrack search query (bypasses --sprint / --assignee / --type)")
                .shorthand('q')
                .conflicts({"sprint", "assignee", "issue_type"}),
            opt("top", "top", "Return at most this many issues in a single request (disables auto-pagination)",
                ValueType::U32),
            opt("skip", "skip", "Skip this many issues before returning the page (disables auto-pagination)",
                ValueType::U32),
            flag("all", "all", "No-op: auto-pagination is now the default. Kept for backwards compatibility")
                .hide()
                .conflicts({"top", "skip"}),
            flag("include_resolved", "include-resolved",
                 "Include resolved (closed) issues. Default hides them via the `#Unresolved` filter"),
            opt("group_by", "group-by", "Group rows by the given key before rendering. Default groups by project")
                .choices({{"project", "Group rows by project (extracted from the issue id prefix). Default"},
                          {"none", "Preserve the server's response order; no grouping"}})
                .def(group_by_default()),
            flag("custom_fields", "custom-fields",
                 "In --json output, also include the raw `customFields` array per issue. Custom fields are always "
                 "emitted as flattened top-level keys; this flag adds the original array on top, it does not "
                 "replace the flattened keys"),
            flag("json", "json", kJsonTable),
        });
}

// Reads by argument id, the first string of each opt or flag, not by the long name: --type is read
// as "issue_type" and --include-resolved as "include_resolved".
ListArgs read_list(Matches& m) {
    Take t(m);
    ListArgs a;
    a.sprint = t.opt_text("sprint");
    a.assignee = t.opt_text("assignee");
    a.issue_type = t.opt_text("issue_type");
    a.query = t.opt_text("query");
    // These are empty optionals when --top or --skip are absent, so the command can tell an
    // omitted value from 0.
    a.top = t.opt_u32("top");
    a.skip = t.opt_u32("skip");
    a.all = t.flag("all");
    a.include_resolved = t.flag("include_resolved");
    // text() rather than opt_text(), because group_by always has the declared default: omitting it
    // gives "project" and ListGroupBy::Project, while --group-by none gives None.
    a.group_by = group_by_value(t.text("group_by"));
    a.custom_fields = t.flag("custom_fields");
    a.json = t.flag("json");
    return a;
}

}  // namespace vorn::cli

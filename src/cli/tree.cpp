// The declared command tree of vorn: every command, argument, default,
// fallback variable, value list, conflict and help text, in help order.
#include <cctype>

#include "cli/cli.hpp"

#include <fmt/core.h>

#include "build_info.hpp"

namespace vorn::cli {

namespace {

std::string upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Chainable declaration of one argument.
struct A {
    Arg a;
    A& req() { a.required = true; return *this; }
    A& list() { a.multiple = true; return *this; }
    A& def(std::string text) { a.default_text = std::move(text); return *this; }
    A& conflicts(std::vector<std::string> ids) { a.conflicts = std::move(ids); return *this; }
    A& hide() { a.hidden = true; return *this; }
    A& global() { a.global = true; return *this; }
    A& env(const std::string& var, const Env& lookup) {
        a.env = var;
        if (auto v = lookup(var.c_str()); v && !v->empty()) a.env_value = *v;
        return *this;
    }
    A& shorthand(char c) { a.short_name = c; return *this; }
    A& type(ValueType t) { a.type = t; return *this; }
    A& choices(std::vector<PossibleValue> pv) { a.type = ValueType::Choice; a.choices = std::move(pv); return *this; }
    A& value_name(std::string n) { a.value_name = std::move(n); return *this; }
    operator Arg() const { return a; }  // NOLINT: declarations read better without a call
};

A flag(std::string id, std::string long_name, std::string help) {
    A x;
    x.a.id = std::move(id);
    x.a.kind = ArgKind::Flag;
    x.a.long_name = std::move(long_name);
    x.a.help = std::move(help);
    return x;
}

A opt(std::string id, std::string long_name, std::string help, ValueType t = ValueType::Text) {
    A x;
    x.a.kind = ArgKind::Option;
    x.a.value_name = upper(id);
    x.a.id = std::move(id);
    x.a.long_name = std::move(long_name);
    x.a.help = std::move(help);
    x.a.type = t;
    return x;
}

A pos(std::string id, std::string help = {}, ValueType t = ValueType::Text) {
    A x;
    x.a.kind = ArgKind::Positional;
    x.a.value_name = upper(id);
    x.a.id = std::move(id);
    x.a.help = std::move(help);
    x.a.type = t;
    return x;
}

Command leaf(std::string name, std::string about, std::vector<Arg> args = {}) {
    Command c;
    c.name = std::move(name);
    c.about = std::move(about);
    c.args = std::move(args);
    return c;
}

Command group(std::string name, std::string about, std::vector<Command> subs) {
    Command c;
    c.name = std::move(name);
    c.about = std::move(about);
    c.subcommands = std::move(subs);
    c.subcommand_required = true;
    return c;
}

const std::string kJsonTable = "Emit JSON instead of a table";
const std::string kJsonEnvelope = "Emit a JSON envelope describing the action instead of a status line";
const std::string kJsonStatus = "Emit JSON instead of a status line";
const std::string kJsonSummary = "Emit JSON instead of a one-line summary";
const std::string kJsonKeyValue = "Emit JSON instead of a key-value listing";
const std::string kJsonFormatted = "Emit JSON instead of a formatted summary";
const std::string kJsonMarkers = "Emit JSON instead of a marker-list";
const std::string kBoard = "Board name (defaults to the `board` config value)";
const std::string kYes = "Skip the confirmation prompt";
const std::string kFieldName = "Custom field name (case-sensitive, quote when it contains spaces, e.g. \"AI Agent\")";

// Typed defaults, turned into their text once and kept for the process.
const std::string& group_by_default() {
    static const std::string text = "project";  // the first ListGroupBy value
    return text;
}
const std::string& user_top_default() {
    static const std::string text = std::to_string(std::uint32_t{50});
    return text;
}
const std::string& history_limit_default() {
    static const std::string text = std::to_string(std::size_t{100});
    return text;
}

Command auth_tree() {
    return group("auth", "Authenticate against a YouTrack instance",
                 {
                     leaf("login", "Log in to a YouTrack instance and persist the credentials",
                          {opt("base_url", "base-url",
                               "Base URL of the YouTrack instance (e.g. https://tracker.example.com)")
                               .req()}),
                     leaf("list", "List configured instances, marking the default",
                          {flag("json", "json", kJsonTable)}),
                     leaf("use", "Switch the default instance (rewrites config.yml)", {pos("name").req()}),
                     leaf("logout", "Remove a configured instance (deletes its config-<name>.yml)",
                          {pos("name", "Instance name to remove (defaults to the active one)"),
                           flag("force", "force", "Allow removing the default instance")}),
                     leaf("verify", "Verify the active token by GET /api/users/me (prints the authenticated user)",
                          {flag("json", "json", "Emit JSON instead of a one-line confirmation")}),
                 });
}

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

Command sprint_tree() {
    auto board = opt("board", "board", kBoard);
    return group("sprint", "Manage sprints",
                 {
                     leaf("list", "List sprints on a board", {board, flag("json", "json", kJsonTable)}),
                     leaf("current", "Show the current sprint on a board", {board, flag("json", "json", kJsonTable)}),
                     leaf("create", "Create a new sprint on a board",
                          {board, opt("name", "name", "Name of the new sprint").req(),
                           opt("start", "start", "Start date as `YYYY-MM-DD` UTC. Optional"),
                           opt("finish", "finish", "Finish date as `YYYY-MM-DD` UTC. Optional"),
                           flag("json", "json", kJsonStatus)}),
                     leaf("update", "Update an existing sprint (rename and / or change dates)",
                          {pos("sprint", "Existing sprint name on the board").req(), board,
                           opt("name", "name", "New name to rename the sprint to"),
                           opt("start", "start", "New start date as `YYYY-MM-DD` UTC"),
                           opt("finish", "finish", "New finish date as `YYYY-MM-DD` UTC"),
                           flag("json", "json", kJsonStatus)}),
                 });
}

std::vector<Arg> link_args() {
    return {pos("issue_id", "Source issue").req(),
            opt("link_type", "type", "Link type (e.g. \"relates\", \"depends on\", \"subtask of\")").def("relates"),
            pos("target_id", "Target issue id").req(), flag("json", "json", kJsonEnvelope)};
}

Command issue_tree() {
    auto issue_id = pos("issue_id").req();
    auto json_envelope = flag("json", "json", kJsonEnvelope);
    return group(
        "issue", "Inspect and modify issues",
        {
            leaf("create", "Create a new issue",
                 {opt("project", "project", "Project short name (e.g. \"ABC\" for ABC-123 issues)").req(),
                  opt("summary", "summary", "Issue summary (title)").req(),
                  opt("description", "description", "Long description (Markdown supported by YouTrack)"),
                  opt("description_file", "description-file",
                      "Read the description from a file (\"-\" for stdin); conflicts with --description")
                      .conflicts({"description"}),
                  opt("issue_type", "type", "Type custom field value (e.g. Bug, Task, Feature)"),
                  opt("assignee", "assignee", "Assignee login"), flag("json", "json", kJsonSummary)}),
            leaf("update", "Update an issue's top-level fields and custom fields",
                 {issue_id, opt("summary", "summary", "Replace the summary (title)"),
                  opt("description", "description", "Replace the description (Markdown supported)"),
                  opt("description_file", "description-file",
                      "Read the new description from a file (\"-\" for stdin); conflicts with --description")
                      .conflicts({"description"}),
                  opt("state", "state", "Set the State via the YouTrack command language (e.g. \"In Progress\")"),
                  opt("priority", "priority", "Set Priority"), opt("issue_type", "type", "Set Type"),
                  opt("assignee", "assignee", "Set Assignee login (or \"me\", \"unassigned\")"),
                  flag("json", "json", "Emit JSON instead of a one-line confirmation")}),
            leaf("delete", "Delete an issue", {issue_id, flag("yes", "yes", kYes).shorthand('y')}),
            leaf("comment", "Add a comment to an issue",
                 {issue_id, pos("text").list(),
                  opt("comment_file", "comment-file",
                      "Read the comment body from a file (\"-\" for stdin); conflicts with the positional text")
                      .conflicts({"text"}),
                  json_envelope}),
            leaf("inspect", "Inspect an issue (fields, comments, work items, sprints, links)",
                 {issue_id, flag("json", "json", kJsonFormatted)}),
            leaf("history", "Read an issue's activity stream (project moves, field changes, comments, ...)",
                 {issue_id,
                  opt("categories", "category",
                      "YouTrack activity category id, repeatable. Common values: `CustomFieldCategory`, "
                      "`IssueProjectCategory`, `CommentsCategory`, `TagsCategory`, `LinksCategory`, "
                      "`SprintCategory`. Default: a curated set covering creation, field/summary/description/project "
                      "changes, comments, links, tags, sprints, attachments, and work items. The YouTrack API "
                      "rejects an empty `categories=` filter, so this default is required rather than optional")
                      .list(),
                  opt("since", "since", "Lower bound (inclusive) as `YYYY-MM-DD` UTC"),
                  opt("until", "until", "Upper bound (exclusive) as `YYYY-MM-DD` UTC"),
                  opt("limit", "limit", "Cap the number of activities returned across pagination", ValueType::USize)
                      .def(history_limit_default()),
                  flag("json", "json", "Emit the deserialized array as JSON instead of a table")}),
            group("sprint", "Show or update sprint membership for an issue",
                  {leaf("show", "Show sprints an issue belongs to", {issue_id, flag("json", "json", kJsonMarkers)}),
                   leaf("set", "Assign one or more issues to a sprint",
                        {pos("issue_ids").req().list(), opt("board", "board", kBoard),
                         opt("sprint", "sprint",
                             "Sprint name (defaults to `default_sprint` config, then the board's current sprint)"),
                         json_envelope})}),
            group("tag", "Add or remove a tag on an issue",
                  {leaf("add", "Add a tag (creates the tag if it does not exist)",
                        {issue_id, pos("tag").req(), json_envelope}),
                   leaf("remove", "Remove a tag from the issue", {issue_id, pos("tag").req(), json_envelope})}),
            leaf("link", "Link or unlink an issue to another issue", link_args()),
            leaf("unlink", "Remove a link from an issue", link_args()),
            group("attachment", "Manage attachments on an issue",
                  {leaf("list", "List attachments on an issue", {issue_id, flag("json", "json", kJsonTable)}),
                   leaf("add", "Upload a local file as an attachment",
                        {issue_id, pos("file", "Local file path to upload", ValueType::Path).req()}),
                   leaf("get", "Download an attachment by name to a local file or directory",
                        {issue_id, pos("name", "Attachment filename (as shown by `attachment list`)").req(),
                         opt("output", "output", "Destination path; defaults to `./<name>` in the current directory",
                             ValueType::Path)}),
                   leaf("remove", "Delete an attachment by id",
                        {issue_id, pos("attachment_id", "Attachment id (from `attachment list`)").req()})}),
            leaf("apply", "Apply a raw YouTrack command-language string to one or more issues",
                 {pos("issue_ids", "One or more issue ids").req().list(),
                  opt("command", "command",
                      "Raw YouTrack command-language string (e.g. \"state Done\", \"tag wip\", \"for jdoe\")")
                      .req()
                      .shorthand('c')}),
            leaf("get-field", "Read a single custom field's current value",
                 {issue_id, pos("field", kFieldName).req(),
                  flag("json", "json", "Emit JSON `{\"field\",\"value\",\"raw\",\"type\"}` instead of the bare value")}),
            leaf("set-field", "Update an arbitrary enum custom field by name (mirrors set-state for non-State fields)",
                 {issue_id, pos("field", kFieldName).req(),
                  pos("value", "New value; joined with spaces if multiple words (e.g. `Needs Review`)").req().list(),
                  json_envelope}),
            leaf("set-state", "Update the State custom field", {issue_id, pos("state").req().list(), json_envelope}),
            leaf("set-estimation", "Update the Estimation custom field (minutes)",
                 {issue_id, pos("minutes", {}, ValueType::U32).req(), json_envelope}),
            leaf("daily-sync", "Combined work / comment / state update in one call",
                 {issue_id, opt("minutes", "minutes", {}, ValueType::U32), opt("comment", "comment", {}),
                  opt("state", "state", {}), opt("work", "work", {})}),
        });
}

Command config_tree() {
    return group("config", "Manage CLI configuration",
                 {leaf("set", "Set a config value (key: url, token, sprint, board)",
                       {pos("key").req(), pos("value").req()}),
                  leaf("view", "Print raw config (token visible)"),
                  leaf("show", "Print config with the token masked")});
}

Command work_tree() {
    return group(
        "work", "Manage work items",
        {leaf("add", "Log a work item",
              {pos("issue_id").req(), pos("minutes", {}, ValueType::U32).req(), pos("description").req().list(),
               flag("json", "json", kJsonEnvelope)}),
         leaf("check", "List issues with no work logged today (or `--date`)",
              {opt("date", "date", "Date to check (YYYY-MM-DD, UTC). Defaults to today"),
               flag("json", "json", kJsonMarkers)}),
         leaf("list", "Show work-item history for a single issue",
              {pos("issue_id").req(), flag("json", "json", kJsonTable)}),
         leaf("delete", "Delete a work item by id",
              {pos("issue_id").req(), pos("work_id").req(), flag("yes", "yes", kYes).shorthand('y'),
               flag("json", "json", kJsonEnvelope)})});
}

Command user_tree() {
    return group("user", "Look up YouTrack users",
                 {leaf("me", "Print the user the active token authenticates as",
                       {flag("json", "json", kJsonSummary)}),
                  leaf("list", "List YouTrack users (by query)",
                       {opt("query", "query", "Optional case-insensitive substring filter on login or full name"),
                        opt("top", "top", "Maximum number of users to return", ValueType::U32)
                            .def(user_top_default()),
                        flag("json", "json", kJsonTable)}),
                  leaf("show", "Show a single user by login",
                       {pos("login").req(), flag("json", "json", kJsonKeyValue)})});
}

Command project_tree() {
    auto short_name = pos("short_name").req();
    return group("project", "Inspect YouTrack projects",
                 {leaf("list", "List all projects (short name + id)", {flag("json", "json", kJsonTable)}),
                  leaf("show", "Show project metadata by short name",
                       {short_name, flag("json", "json", kJsonKeyValue)}),
                  leaf("states", "List the valid State values for a project",
                       {short_name, flag("json", "json", "Emit JSON instead of a list")}),
                  leaf("vcs", "List the VCS integration processors configured on a project",
                       {short_name, flag("enabled_only", "enabled-only", "Hide disabled processors (default: show all)"),
                        flag("json", "json", kJsonTable)})});
}

Command article_tree() {
    auto article_id = pos("article_id").req();
    return group(
        "article", "Manage YouTrack Knowledge Base articles (pull / edit / push as Markdown)",
        {leaf("list", "List Knowledge Base articles",
              {opt("project", "project", "Restrict to one project (short name, e.g. \"ABC\")"),
               opt("query", "query", "Free-text query, joined with --project when both are given").shorthand('q'),
               opt("top", "top", "Return at most this many articles", ValueType::U32),
               flag("json", "json", kJsonTable)}),
         leaf("inspect", "Inspect a single article (metadata + content preview)",
              {article_id, flag("full", "full", "Print the full content body (default: first 20 lines)"),
               flag("json", "json", kJsonFormatted)}),
         leaf("pull", "Download one article to a local Markdown file with YAML frontmatter",
              {article_id,
               opt("out", "out", "Output path. Default: ./<id>.md in the current directory", ValueType::Path),
               flag("overwrite", "overwrite", "Overwrite the output file if it already exists")}),
         leaf("push", "Push edits from a local Markdown file back to YouTrack",
              {pos("file", "Markdown file produced by `vorn article pull` (or `create`)", ValueType::Path).req(),
               flag("ignore_stale", "ignore-stale",
                    "Push even when the remote `updated` is newer than the local snapshot (default: refuse, to "
                    "avoid clobbering a concurrent edit). The flag is `--ignore-stale` rather than `--force` to "
                    "match the no-force-flag rule"),
               flag("json", "json", kJsonStatus)}),
         leaf("create", "Create a new article from a local Markdown file",
              {pos("file",
                   "Local Markdown file. Frontmatter is optional; if `project:` is set in frontmatter and `--project` "
                   "is omitted, the frontmatter wins",
                   ValueType::Path)
                   .req(),
               opt("project", "project", "Project short name. Overrides any `project:` in the file's frontmatter"),
               opt("parent", "parent",
                   "Parent article id (creates a nested article). Overrides `parent:` in the file's frontmatter if "
                   "both are present"),
               opt("summary", "summary",
                   "Override the `summary:` frontmatter field (or use the first H1 of the body if no frontmatter "
                   "exists)"),
               flag("json", "json", kJsonStatus)}),
         leaf("delete", "Delete an article", {article_id, flag("yes", "yes", kYes).shorthand('y')})});
}

Command version_tree() {
    Command c = group(
        "version", "Show version, check for updates, or replace the running binary",
        {leaf("show", "Print the version banner (default when no subcommand is given)"),
         leaf("check", "Query the Generic Package registry for whether a newer build is available"),
         leaf("update", "Replace the running binary with the latest from the Generic Package registry",
              {opt("url", "url", "Override the package base URL baked at build time via `VORNCTL_UPDATE_URL`"),
               flag("dry_run", "dry-run", "Print what would happen without downloading or replacing"),
               flag("force", "force",
                    "Download and replace even when the remote build is not newer than the running binary")})});
    c.subcommand_required = false;  // `version` alone shows the version
    return c;
}

}  // namespace

std::string version_text() {
    return fmt::format("{} ({}, built {})", build::release, build::build_id, build::build_time);
}

Command Cli::command(const Env& env) {
    Command root;
    root.name = "vorn";
    root.about = "Command-line interface for YouTrack";
    root.version = version_text();
    root.subcommand_required = true;
    root.args = {
        opt("config", "config", "Path to a single config file (bypasses the instance store; mostly for tests)",
            ValueType::Path)
            .global()
            .env("VORNCTL_CONFIG", env),
        opt("instance", "instance", "Instance name to use, overriding the default for this command only")
            .global()
            .env("VORNCTL_INSTANCE", env),
        flag("quiet", "quiet", "Suppress non-error output (mutations still print errors)").shorthand('q').global(),
        flag("dry_run", "dry-run", "Show what a mutation would do without actually sending it").global(),
        [] {
            A v = flag("verbose", "verbose",
                       "Verbosity: -v = info, -vv = debug, -vvv = trace. The `VORN_LOG` environment variable, when "
                       "it holds a valid filter, overrides this");
            v.a.kind = ArgKind::Count;
            return v.shorthand('v').global();
        }(),
    };
    root.subcommands = {
        auth_tree(),
        list_command(),
        group("board", "Manage agile boards", {leaf("list", "List agile boards", {flag("json", "json", kJsonTable)})}),
        sprint_tree(),
        issue_tree(),
        config_tree(),
        work_tree(),
        user_tree(),
        project_tree(),
        article_tree(),
        leaf("open", "Print (or open in a browser) the YouTrack URL for an issue",
             {pos("issue_id").req(),
              flag("browser", "browser", "Launch the platform's default browser instead of just printing the URL")}),
        leaf("search", "Free-text issue search (shorthand for `list --query`)",
             {pos("query", "Free-text search; joined with spaces if multiple words").req().list(),
              opt("top", "top", "Maximum number of issues to return", ValueType::U32),
              flag("json", "json", kJsonTable)}),
        leaf("completions", "Print shell completions for the given shell",
             {pos("shell", "Shell to generate completions for")
                  .choices({{"bash", ""}, {"elvish", ""}, {"fish", ""}, {"powershell", ""}, {"zsh", ""}})
                  .req()}),
        version_tree(),
    };
    return root;
}

}  // namespace vorn::cli

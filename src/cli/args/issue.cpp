// `vorn issue`: the declared commands and the reader of their matches side by
// side, so that each argument id is read next to where it is declared.
#include "cli/args/issue.hpp"

#include "cli/declare.hpp"
#include "cli/take.hpp"

namespace vorn::cli {

using namespace declare;

namespace {

// Builds the --limit default text once from the number 100 and returns a reference to a
// function-local static. The referenced string therefore stays valid for the rest of the program,
// and it is written the way a USize value is parsed.
const std::string& history_limit_default() {
    static const std::string text = std::to_string(std::size_t{100});
    return text;
}

// Shared by `link` and `unlink`, so both leaves declare the same ids and read_link can fill
// IssueLinkArgs for either. link_type is spelt `--type`; target_id is the second positional, after
// the source issue.
std::vector<Arg> link_args() {
    return {pos("issue_id", "Source issue").req(),
            opt("link_type", "type", "Link type (e.g. \"relates\", \"depends on\", \"subtask of\")").def("relates"),
            pos("target_id", "Target issue id").req(), flag("json", "json", kJsonEnvelope)};
}

// Reads a leaf directly, with no subcommand step: read_issue passes the sub-matches of `link` or
// `unlink` here. link_type is read with the non-optional text because its declaration defaults it
// to "relates", so an omitted --type still yields a value.
IssueLinkArgs read_link(Matches& m) {
    Take t(m);
    IssueLinkArgs a;
    a.issue_id = t.text("issue_id");
    a.link_type = t.text("link_type");
    a.target_id = t.text("target_id");
    a.json = t.flag("json");
    return a;
}

// Reads one level deeper: m is the matches under `tag`, and subcommand picks `add` or `remove`.
// Both leaves declare the same three ids, so the branches differ only in the alternative they
// build.
IssueTagCommands read_tag(Matches& m) {
    auto [word, sm] = Take(m).subcommand();
    Take t(sm);
    if (word == "add") {
        IssueTagAddArgs a;
        a.issue_id = t.text("issue_id");
        a.tag = t.text("tag");
        a.json = t.flag("json");
        return {IssueTagCommands::Add{a}};
    }
    if (word == "remove") {
        IssueTagRemoveArgs a;
        a.issue_id = t.text("issue_id");
        a.tag = t.text("tag");
        a.json = t.flag("json");
        return {IssueTagCommands::Remove{a}};
    }
    unrecognized(word);
}

// Each attachment leaf rereads issue_id from its own matches. get's output has neither .req() nor
// a default, so it is read with opt_path; add's file is a required Path positional, read with
// path.
IssueAttachmentCommands read_attachment(Matches& m) {
    auto [word, sm] = Take(m).subcommand();
    Take t(sm);
    if (word == "list") {
        IssueAttachmentListArgs a;
        a.issue_id = t.text("issue_id");
        a.json = t.flag("json");
        return {IssueAttachmentCommands::List{a}};
    }
    if (word == "add") {
        IssueAttachmentAddArgs a;
        a.issue_id = t.text("issue_id");
        a.file = t.path("file");
        return {IssueAttachmentCommands::Add{a}};
    }
    if (word == "get") {
        IssueAttachmentGetArgs a;
        a.issue_id = t.text("issue_id");
        a.name = t.text("name");
        a.output = t.opt_path("output");
        return {IssueAttachmentCommands::Get{a}};
    }
    if (word == "remove") {
        IssueAttachmentRemoveArgs a;
        a.issue_id = t.text("issue_id");
        a.attachment_id = t.text("attachment_id");
        return {IssueAttachmentCommands::Remove{a}};
    }
    unrecognized(word);
}

// For set, issue_ids is a required list, so texts returns every id given. board and sprint are
// optional and reach the record without a value when omitted. The fallback to the configured
// sprint and the board's current sprint, described in the help text, is not applied here.
IssueSprintCommands read_issue_sprint(Matches& m) {
    auto [word, sm] = Take(m).subcommand();
    Take t(sm);
    if (word == "show") {
        IssueSprintShowArgs a;
        a.issue_id = t.text("issue_id");
        a.json = t.flag("json");
        return {IssueSprintCommands::Show{a}};
    }
    if (word == "set") {
        IssueSprintSetArgs a;
        a.issue_ids = t.texts("issue_ids");
        a.board = t.opt_text("board");
        a.sprint = t.opt_text("sprint");
        a.json = t.flag("json");
        return {IssueSprintCommands::Set{a}};
    }
    unrecognized(word);
}

}  // namespace

// Declares every `issue` subcommand: plain leaves plus the nested groups sprint, tag and
// attachment, whose readers sit in the anonymous namespace above. read_issue looks up ids, not
// command-line spellings. For example, issue_type is spelt `--type`, description_file
// `--description-file` and categories `--category`.
Command issue_tree() {
    // Declared once and copied into each leaf that names an existing issue; every copy keeps the
    // id "issue_id".
    auto issue_id = pos("issue_id").req();
    // Copied into the leaves that print an envelope. Other leaves declare their own json flag with
    // a different help text, but every json flag in this tree uses the id "json", so each reader
    // branch asks for t.flag("json").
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
                      "`ProjectCategory`, `CommentsCategory`, `TagsCategory`, `LinksCategory`, "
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
                  flag("json", "json",
                       "Emit JSON `{\"field\",\"value\",\"raw\",\"type\"}` instead of the bare value")}),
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

// Maps the word chosen under `issue` to one IssueCommands alternative. Plain leaves are read from
// a Take over sm. For the nested groups and for link/unlink, sm itself is passed on, so the helper
// can take its own subcommand or read the leaf directly.
IssueCommands read_issue(Matches& m) {
    auto [word, sm] = Take(m).subcommand();
    Take t(sm);
    if (word == "create") {
        IssueCreateArgs a;
        a.project = t.text("project");
        a.summary = t.text("summary");
        a.description = t.opt_text("description");
        // description and description_file are declared to conflict, and both are read as
        // optional, so the record carries whichever was given. This reader neither chooses between
        // them nor treats "-" as standard input.
        a.description_file = t.opt_text("description_file");
        a.issue_type = t.opt_text("issue_type");
        a.assignee = t.opt_text("assignee");
        a.json = t.flag("json");
        return {IssueCommands::Create{a}};
    }
    if (word == "update") {
        IssueUpdateArgs a;
        a.issue_id = t.text("issue_id");
        a.summary = t.opt_text("summary");
        a.description = t.opt_text("description");
        a.description_file = t.opt_text("description_file");
        a.state = t.opt_text("state");
        a.priority = t.opt_text("priority");
        a.issue_type = t.opt_text("issue_type");
        a.assignee = t.opt_text("assignee");
        a.json = t.flag("json");
        return {IssueCommands::Update{a}};
    }
    if (word == "delete") {
        IssueDeleteArgs a;
        a.issue_id = t.text("issue_id");
        a.yes = t.flag("yes");
        return {IssueCommands::Delete{a}};
    }
    if (word == "comment") {
        IssueCommentArgs a;
        a.issue_id = t.text("issue_id");
        // text is a list without .req(), so a comment given only through --comment-file (declared
        // to conflict with it) may leave this vector empty.
        a.text = t.texts("text");
        a.comment_file = t.opt_text("comment_file");
        a.json = t.flag("json");
        return {IssueCommands::Comment{a}};
    }
    if (word == "inspect") {
        IssueInspectArgs a;
        a.issue_id = t.text("issue_id");
        a.json = t.flag("json");
        return {IssueCommands::Inspect{a}};
    }
    if (word == "history") {
        IssueHistoryArgs a;
        a.issue_id = t.text("issue_id");
        // No default is declared for categories, so the curated set described in the help text is
        // not supplied by this reader.
        a.categories = t.texts("categories");
        a.since = t.opt_text("since");
        a.until = t.opt_text("until");
        // Read as a plain usize because history_limit_default supplies "100" whenever --limit is
        // absent.
        a.limit = t.usize("limit");
        a.json = t.flag("json");
        return {IssueCommands::History{a}};
    }
    if (word == "sprint") return {IssueCommands::Sprint{read_issue_sprint(sm)}};
    if (word == "tag") return {IssueCommands::Tag{read_tag(sm)}};
    // link and unlink share read_link and differ only in the alternative wrapped around its
    // result.
    if (word == "link") return {IssueCommands::Link{read_link(sm)}};
    if (word == "unlink") return {IssueCommands::Unlink{read_link(sm)}};
    if (word == "attachment") return {IssueCommands::Attachment{read_attachment(sm)}};
    if (word == "apply") {
        IssueApplyArgs a;
        // Both arguments are declared required: issue_ids as a list read whole with texts, and
        // command as an option that also accepts -c. The plain readers therefore always find a
        // value.
        a.issue_ids = t.texts("issue_ids");
        a.command = t.text("command");
        return {IssueCommands::Apply{a}};
    }
    if (word == "get-field") {
        IssueGetFieldArgs a;
        a.issue_id = t.text("issue_id");
        a.field = t.text("field");
        a.json = t.flag("json");
        return {IssueCommands::GetField{a}};
    }
    if (word == "set-field") {
        IssueSetFieldArgs a;
        a.issue_id = t.text("issue_id");
        a.field = t.text("field");
        // set-field's value and set-state's state are required lists. The words stay separate
        // here; joining them with spaces, as the help for value describes, is not done by this
        // reader.
        a.value = t.texts("value");
        a.json = t.flag("json");
        return {IssueCommands::SetField{a}};
    }
    if (word == "set-state") {
        IssueSetStateArgs a;
        a.issue_id = t.text("issue_id");
        a.state = t.texts("state");
        a.json = t.flag("json");
        return {IssueCommands::SetState{a}};
    }
    if (word == "set-estimation") {
        IssueSetEstimationArgs a;
        a.issue_id = t.text("issue_id");
        // A required positional declared as U32, read with the matching u32 reader; daily-sync's
        // minutes below is optional and uses opt_u32 instead.
        a.minutes = t.u32("minutes");
        a.json = t.flag("json");
        return {IssueCommands::SetEstimation{a}};
    }
    if (word == "daily-sync") {
        // No daily-sync argument carries .req(), so any subset of them, including none at all,
        // yields a DailySync record.
        IssueDailySyncArgs a;
        a.issue_id = t.text("issue_id");
        a.minutes = t.opt_u32("minutes");
        a.comment = t.opt_text("comment");
        a.state = t.opt_text("state");
        a.work = t.opt_text("work");
        return {IssueCommands::DailySync{a}};
    }
    // Reached only for a word none of the branches handles. Nothing follows, so unrecognized must
    // not return.
    unrecognized(word);
}

}  // namespace vorn::cli

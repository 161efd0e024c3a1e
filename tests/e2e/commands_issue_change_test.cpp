// The issue commands that change the tracker, through the built binary
// against the fake tracker: the requests each sends (or none), its text and
// JSON outputs, the dry-run and quiet rules, the delete question and the
// error reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands_support.hpp"

using namespace vorn::testing;

namespace {

// The three issues of the shared fixture, in a project X that can take new ones.
TrackerData with_project() {
    // One project X with id "0-1"; that id is what creations POST as project.id, and a lower-case
    // "x" does not find it.
    TrackerData d = three_issues();
    d.projects = {{"0-1", "X", "Ex", "", false, "jane"}};
    return d;
}

// "METHOD path" and the body when there is one; the query is left out, the
// tests that care about it look at the targets.
std::vector<std::string> calls(const FakeTracker& tracker) {
    // e.g. a comment becomes `POST /api/issues/X-9/comments {"text":"a b"}`, a delete just `DELETE
    // /api/issues/A-1`.
    std::vector<std::string> out;
    for (const auto& r : tracker.requests())
        out.push_back(r.method + " " + r.path + (r.body.empty() ? "" : " " + r.body));
    return out;
}

// Takes the prefix by value, so the caller's list is left as it was, and returns it with the extra
// arguments appended.
std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Display text of a custom field: its value's "name", else its "presentation" (e.g. an Estimation
// shown as "1h 30m"), and "" when the field is missing or its value is null.
std::string field_name(const TrackerIssue& issue, const std::string& field) {
    const auto* f = issue.field(field);
    if (!f || f->value.is_null()) return "";
    return f->value.value("name", f->value.value("presentation", ""));
}

}  // namespace

// Each case runs twice on one tracker, once plain and once with -q, which must silence the report
// completely; the request count after the loop covers all of these runs.
TEST(IssueChange, DryRunSendsNothingAndPrintsItsReportUnlessQuiet) {
    struct Case {
        std::vector<std::string> args;
        std::string report;
    };
    // The update report lists one line per request it would send: summary and description go in
    // the issue POST, while state and assignee become a command query; an update with only an
    // empty --state leaves just the heading line.
    const std::vector<Case> cases = {
        // The blank summary is the creation's own check: a dry run does not judge it.
        {{"create", "--project", "X", "--summary", "  "},
         "DRY-RUN: would POST /api/issues for project 'X' with summary '  '\n"},
        {{"update", "X-9", "--summary", "New", "--state", "Done"},
         "DRY-RUN: would update X-9\n  - POST /api/issues/X-9 with new summary\n"
         "  - POST /api/commands with `state Done`\n"},
        {{"update", "X-9", "--description", "", "--assignee", "sam"},
         "DRY-RUN: would update X-9\n  - POST /api/issues/X-9 with new description\n"
         "  - POST /api/commands with `for sam`\n"},
        {{"update", "X-9", "--state", ""}, "DRY-RUN: would update X-9\n"},
        {{"delete", "X-9"}, "DRY-RUN: would DELETE /api/issues/X-9\n"},
        {{"delete", "X-9", "--yes"}, "DRY-RUN: would DELETE /api/issues/X-9\n"},
        {{"comment", "X-9", "hello", "there"}, "DRY-RUN: would POST a comment to X-9: hello there\n"},
        {{"apply", "X-9", "A-1", "-c", " state  Open "},
         "DRY-RUN: would POST /api/commands with ` state  Open ` on 2 issue(s): X-9, A-1\n"},
        {{"set-field", "X-9", "Priority", "Very", "High"}, "DRY-RUN: would set Priority on X-9 to Very High.\n"},
        {{"set-state", "X-9", "In", "Progress"}, "DRY-RUN: would set state of X-9 to In Progress.\n"},
        {{"set-estimation", "X-9", "90"}, "DRY-RUN: would set estimation of X-9 to 90 minutes.\n"},
    };
    TrackerHome t(with_project());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        // The question would read this; a dry run must not ask it.
        const RunOptions answer_yes{.stdin_text = "y\n"};
        const RunResult r = t.run(with({"--dry-run", "issue"}, c.args), answer_yes);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.report);
        EXPECT_EQ(r.err, "");
        const RunResult q = t.run(with({"--dry-run", "-q", "issue"}, c.args), answer_yes);
        EXPECT_EQ(q.status, 0) << q.err;
        EXPECT_EQ(q.out, "");
        EXPECT_EQ(q.err, "");
    }
    EXPECT_EQ(t.tracker.request_count(), 0u);
}

// Under --dry-run -q with --json, comment and the set-* commands still print their envelope with
// dry_run true, while create and update print nothing.
TEST(IssueChange, JsonUnderDryRunAndQuietIsTheEnvelopeExceptForCreateAndUpdate) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // Values are passed through untrimmed: " Major" keeps its leading space.
    const std::vector<Case> cases = {
        {{"create", "--project", "X", "--summary", "S", "--json"}, ""},
        {{"update", "X-9", "--summary", "S", "--json"}, ""},
        {{"comment", "X-9", "hello", "--json"},
         "{\n  \"issue\": \"X-9\",\n  \"action\": \"comment\",\n  \"text\": \"hello\",\n  \"dry_run\": true,\n"
         "  \"ok\": true\n}\n"},
        {{"set-field", "X-9", "Priority", " Major", "--json"},
         "{\n  \"issue\": \"X-9\",\n  \"action\": \"set-field\",\n  \"field\": \"Priority\",\n  \"value\": \" Major\",\n"
         "  \"dry_run\": true,\n  \"ok\": true\n}\n"},
        {{"set-state", "X-9", "Done", "--json"},
         "{\n  \"issue\": \"X-9\",\n  \"action\": \"set-state\",\n  \"state\": \"Done\",\n  \"dry_run\": true,\n"
         "  \"ok\": true\n}\n"},
        {{"set-estimation", "X-9", "45", "--json"},
         "{\n  \"issue\": \"X-9\",\n  \"action\": \"set-estimation\",\n  \"minutes\": 45,\n  \"dry_run\": true,\n"
         "  \"ok\": true\n}\n"},
    };
    TrackerHome t(with_project());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        const RunResult r = t.run(with({"--dry-run", "-q", "issue"}, c.args));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
    EXPECT_EQ(t.tracker.request_count(), 0u);
}

// All cases run in order on one tracker, so later cases see earlier changes and the checks after
// the loop see them all; each case also checks how many connections it opened.
TEST(IssueChange, EachCommandSendsItsRequestsAndTheTrackerKeepsTheChange) {
    struct Case {
        std::vector<std::string> args;
        std::string stdin_text;
        std::vector<std::string> calls;
        std::string out;
    };
    const std::string issue_post = "POST /api/issues/X-9 ";
    // Creations first look up the projects, then POST; the new ids X-11, X-12 and X-13 rise in
    // creation order. An update joins state and assignee into one command query ("state Done for
    // sam") next to the summary POST.
    const std::vector<Case> cases = {
        // Type given, assignee blank: only the Type entry travels.
        {{"create", "--project", "X", "--summary", "Export", "--type", "Task", "--assignee", "  "},
         "",
         {"GET /api/admin/projects",
          R"(POST /api/issues {"project":{"id":"0-1"},"summary":"Export","customFields":[{"name":"Type","$type":"SingleEnumIssueCustomField","value":{"name":"Task"}}]})"},
         "Created X-11: Export\n"},
        // An empty standard input is no description.
        {{"create", "--project", "X", "--summary", "Quiet one", "--description-file", "-"},
         "",
         {"GET /api/admin/projects", R"(POST /api/issues {"project":{"id":"0-1"},"summary":"Quiet one"})"},
         "Created X-12: Quiet one\n"},
        // The summary the tracker answers with is shown within the line.
        {{"create", "--project", "X", "--summary", "Two\nlines"},
         "",
         {"GET /api/admin/projects", R"(POST /api/issues {"project":{"id":"0-1"},"summary":"Two\nlines"})"},
         "Created X-13: Two\\nlines\n"},
        {{"update", "X-9", "--summary", "Renamed", "--state", "Done", "--assignee", "sam"},
         "",
         {issue_post + R"({"summary":"Renamed"})",
          R"(POST /api/commands {"query":"state Done for sam","issues":[{"idReadable":"X-9"}]})"},
         "Updated X-9.\n"},
        // An empty description file still sends the (empty) description.
        {{"update", "X-9", "--description-file", "-"}, "", {issue_post + R"({"description":""})"}, "Updated X-9.\n"},
        // Only an empty state: nothing to send, still a success.
        {{"update", "X-9", "--state", ""}, "", {}, "Updated X-9.\n"},
        {{"comment", "X-9", "a", "b"},
         "",
         {R"(POST /api/issues/X-9/comments {"text":"a b"})"},
         "Comment added to X-9.\n"},
        // A lone line end is a comment, sent as it is.
        {{"comment", "X-9", "--comment-file", "-"},
         "\n",
         {R"(POST /api/issues/X-9/comments {"text":"\n"})"},
         "Comment added to X-9.\n"},
        {{"apply", "X-10", "A-1", "-c", "tag urgent"},
         "",
         {R"(POST /api/commands {"query":"tag urgent","issues":[{"idReadable":"X-10"},{"idReadable":"A-1"}]})"},
         "Applied `tag urgent` to X-10, A-1.\n"},
        {{"set-field", "X-9", "Priority", "Very", "High"},
         "",
         {issue_post +
          R"({"customFields":[{"name":"Priority","$type":"SingleEnumIssueCustomField","value":{"name":"Very High"}}]})"},
         "Priority updated for X-9 -> Very High.\n"},
        {{"set-state", "X-9", "In", "Review"},
         "",
         {issue_post +
          R"({"customFields":[{"name":"State","$type":"StateIssueCustomField","value":{"name":"In Review"}}]})"},
         "State updated for X-9 -> In Review.\n"},
        {{"set-estimation", "X-9", "90"},
         "",
         {issue_post +
          R"({"customFields":[{"name":"Estimation","$type":"PeriodIssueCustomField","value":{"presentation":"90m","$type":"PeriodValue"}}]})"},
         "Estimation updated for X-9 -> 90 minutes.\n"},
        {{"delete", "A-1", "-y"}, "", {"DELETE /api/issues/A-1"}, "Deleted issue A-1.\n"},
    };
    TrackerHome t(with_project());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        t.tracker.clear_requests();
        // Counting from here means only this command's connections are compared.
        const std::size_t connections = t.tracker.connection_count();
        const RunResult r = t.run(with({"issue"}, c.args), RunOptions{.stdin_text = c.stdin_text});
        // However many requests a command sends, they share one connection.
        EXPECT_EQ(t.tracker.connection_count() - connections, c.calls.empty() ? 0u : 1u);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(calls(t.tracker), c.calls);
    }
    // What the tracker holds afterwards.
    std::lock_guard lock(t.store->mutex);
    const auto& data = t.store->data;
    ASSERT_NE(data.issue("X-11"), nullptr);
    EXPECT_EQ(field_name(*data.issue("X-11"), "Type"), "Task");
    EXPECT_EQ(data.issue("X-12")->description, "");
    const TrackerIssue& x9 = *data.issue("X-9");
    EXPECT_EQ(x9.summary, "Renamed");
    EXPECT_EQ(field_name(x9, "State"), "In Review");
    EXPECT_EQ(field_name(x9, "Priority"), "Very High");
    // The 90 minutes posted as "90m" come back presented as "1h 30m".
    EXPECT_EQ(field_name(x9, "Estimation"), "1h 30m");
    EXPECT_EQ(x9.field("Assignee")->value.value("login", ""), "sam");
    // The lone line end is the later of the two comments added to X-9 above, so it sits at index
    // 1.
    ASSERT_EQ(x9.comments.size(), 2u);
    EXPECT_EQ(x9.comments[1].text, "\n");
    EXPECT_EQ(data.issue("X-10")->tags, std::vector<std::string>{"urgent"});
    EXPECT_EQ(data.issue("A-1"), nullptr);
}

// -q removes the human status lines, but --json output is printed in full.
TEST(IssueChange, QuietDropsStatusLinesButNeverJson) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // create --json prints the issue as the tracker returns it, including field values not given
    // on the command line; update --json reports the command it built ("priority Major") and which
    // fields it changed.
    const std::vector<Case> cases = {
        {{"comment", "X-9", "hi"}, ""},
        {{"set-state", "X-9", "Open"}, ""},
        {{"delete", "A-1", "-y"}, ""},
        {{"create", "--project", "X", "--summary", "Made", "--description", "How", "--json"},
         "{\n  \"idReadable\": \"X-11\",\n  \"summary\": \"Made\",\n  \"description\": \"How\",\n  \"customFields\": [\n"
         "    {\n      \"name\": \"Type\",\n      \"value\": {\n        \"name\": \"Task\",\n"
         "        \"$type\": \"EnumBundleElement\"\n      }\n    },\n"
         "    {\n      \"name\": \"State\",\n      \"value\": {\n        \"name\": \"Submitted\",\n"
         "        \"$type\": \"StateBundleElement\"\n      }\n    },\n"
         "    {\n      \"name\": \"Priority\",\n      \"value\": {\n        \"name\": \"Normal\",\n"
         "        \"$type\": \"EnumBundleElement\"\n      }\n    },\n"
         "    {\n      \"name\": \"Assignee\",\n      \"value\": null\n    },\n"
         "    {\n      \"name\": \"Estimation\",\n      \"value\": null\n    },\n"
         "    {\n      \"name\": \"Spent time\",\n      \"value\": null\n    }\n  ]\n}\n"},
        {{"update", "X-10", "--state", "", "--json"},
         "{\n  \"id\": \"X-10\",\n  \"command\": \"\",\n  \"summary_updated\": false,\n  \"description_updated\": false\n}\n"},
        {{"update", "X-10", "--description", "d", "--priority", "Major", "--json"},
         "{\n  \"id\": \"X-10\",\n  \"command\": \"priority Major\",\n  \"summary_updated\": false,\n"
         "  \"description_updated\": true\n}\n"},
        {{"set-estimation", "X-10", "30", "--json"},
         "{\n  \"issue\": \"X-10\",\n  \"action\": \"set-estimation\",\n  \"minutes\": 30,\n  \"dry_run\": false,\n"
         "  \"ok\": true\n}\n"},
    };
    TrackerHome t(with_project());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        const RunResult r = t.run(with({"-q", "issue"}, c.args));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
    // The quiet runs still changed the tracker: A-1 is gone and X-10 has the new description.
    std::lock_guard lock(t.store->mutex);
    EXPECT_EQ(t.store->data.issue("A-1"), nullptr);
    EXPECT_EQ(t.store->data.issue("X-10")->description, "d");
}

// Accepted answers are y or yes in any case, with surrounding blanks and with or without a line
// end; "ye", an empty line, closed input and extra words all abort. -q keeps the question and
// "Aborted." but drops the deleted line.
TEST(IssueChange, DeleteGoesOnOnlyForYesAnswers) {
    struct Case {
        std::optional<std::string> answer;  // none: standard input closed at once
        bool deletes;
    };
    const std::vector<Case> cases = {
        {"Y\n", true}, {"YES\n", true},       {"  yes \t\n", true},    {"y", true}, {"ye\n", false}, {"no\n", false},
        {"\n", false}, {std::nullopt, false}, {"yes please\n", false},
    };
    for (const bool quiet : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.answer.value_or("<closed>") + (quiet ? " -q" : ""));
            // A fresh home for each case, because a yes deletes X-9.
            TrackerHome t(with_project());
            const auto args = quiet ? std::vector<std::string>{"-q", "issue", "delete", "X-9"}
                                    : std::vector<std::string>{"issue", "delete", "X-9"};
            const RunResult r = t.run(args, RunOptions{.stdin_text = c.answer});
            EXPECT_EQ(r.status, 0) << r.err;
            const std::string question = "Delete issue X-9? [y/N] ";
            // e.g. "no\n" under -q prints the question followed by "Aborted.\n" and sends nothing.
            EXPECT_EQ(r.out, question + (c.deletes ? (quiet ? "" : "Deleted issue X-9.\n") : "Aborted.\n"));
            EXPECT_EQ(calls(t.tracker),
                      c.deletes ? std::vector<std::string>{"DELETE /api/issues/X-9"} : std::vector<std::string>{});
        }
    }
}

TEST(IssueChange, ErrorsAreReportedWithTheirContextAndNothingPrinted) {
    TrackerHome t(with_project());
    // The error reports the fourth byte as byte 3, counting from zero; likewise "a\xff" on
    // standard input fails at byte 1.
    const std::string latin1 = t.home.write_file("latin1.txt", "caf\xe9\n").string();
    // A path inside the home that is never written.
    const std::string missing = (t.home.home() / "nothing.txt").string();
    struct Case {
        std::vector<std::string> args;
        std::string err;
        std::string stdin_text = "";
    };
    // Each case fails with exit 1 and nothing on standard output; the checks run in a fixed order,
    // so e.g. an empty update is refused before anything is sent.
    const std::vector<Case> cases = {
        {{"update", "X-9"},
         "Error: no fields to update: pass --summary, --description, --description-file, --state, --priority, --type, "
         "or --assignee\n"},
        {{"comment", "X-9"}, "Error: comment text is required: pass it positionally or via --comment-file\n"},
        {{"comment", "X-9", "--comment-file", "-"},
         "Error: comment text is required: pass it positionally or via --comment-file\n"},
        {{"apply", "X-9", "-c", " "}, "Error: --command is required\n"},
        // The value is checked before the field name.
        {{"set-field", "X-9", " ", " "}, "Error: value is required\n"},
        {{"set-field", "X-9", " ", "Major"}, "Error: field name is required\n"},
        {{"set-state", "X-9", " "}, "Error: state value is required\n"},
        {{"set-estimation", "X-9", "0"}, "Error: minutes must be a positive integer\n"},
        {{"comment", "X-9", "--comment-file", "-"},
         "Error: read body from stdin\n\nCaused by:\n    invalid UTF-8 sequence at byte 1\n",
         "a\xff"},
        {{"create", "--project", "X", "--summary", "S", "--description-file", missing},
         "Error: read body file '" + missing + "'\n\nCaused by:\n"},
        {{"update", "X-9", "--description-file", latin1},
         "Error: body file '" + latin1 + "' is not valid UTF-8\n\nCaused by:\n    invalid UTF-8 sequence at byte 3\n"},
        // Checks of the creation itself, the summary first.
        {{"create", "--project", " ", "--summary", "  "},
         "Error: create issue\n\nCaused by:\n    summary is required\n"},
        {{"create", "--project", " ", "--summary", "S"},
         "Error: create issue\n\nCaused by:\n    project short name is required\n"},
        {{"create", "--project", "x", "--summary", "S"},
         "Error: create issue\n\nCaused by:\n    project 'x' not found\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        const RunResult r = t.run(with({"issue"}, c.args), RunOptions{.stdin_text = c.stdin_text});
        EXPECT_EQ(r.status, 1);
        // A prefix match, since some reports go on past the expected text; the missing-file case
        // pins only the lines up to "Caused by:".
        EXPECT_TRUE(r.err.starts_with(c.err)) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // Only the project look-up of the last creation reached the tracker.
    EXPECT_EQ(calls(t.tracker), std::vector<std::string>{"GET /api/admin/projects"});
}

// The update case fails at its command step after the summary POST has gone through; the error
// names that step and the tracker keeps "Kept".
TEST(IssueChange, TrackerRefusalsCarryTheStepAndAFailedCommandStepKeepsTheSummary) {
    TrackerHome t(with_project());
    const std::string base = t.tracker.url();
    struct Case {
        std::vector<std::string> args;
        std::string err_start;
    };
    const std::vector<Case> cases = {
        {{"update", "X-9", "--summary", "Kept", "--assignee", "nobody"},
         "Error: apply command `for nobody`\n\nCaused by:\n    HTTP 400 from " + base + "/api/commands: "},
        {{"comment", "NOPE-1", "hi"}, "Error: add comment\n\nCaused by:\n    HTTP 404 from " + base},
        {{"apply", "X-9", "-c", "frobnicate"}, "Error: apply `frobnicate`\n\nCaused by:\n    HTTP 400 from " + base},
        {{"delete", "NOPE-1", "-y"}, "Error: delete NOPE-1\n\nCaused by:\n    HTTP 404 from " + base},
        {{"set-state", "NOPE-1", "Open"}, "Error: update state\n\nCaused by:\n    HTTP 404 from " + base},
        {{"set-field", "X-9", "Nope", "x"}, "Error: set Nope on X-9\n\nCaused by:\n    HTTP 400 from " + base},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        const RunResult r = t.run(with({"issue"}, c.args));
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.starts_with(c.err_start)) << r.err;
        EXPECT_EQ(r.out, "");
        t.tracker.take_strict_failures();
    }
    std::lock_guard lock(t.store->mutex);
    // "Kept" shows the summary change was sent before the command step was refused, and nothing
    // undid it.
    EXPECT_EQ(t.store->data.issue("X-9")->summary, "Kept");
}

// The "notoken" instance has the tracker's URL but an empty token; each command listed stops at
// the client rule, even those whose arguments would fail their own checks.
TEST(IssueChange, ClientRuleComesFirstExceptForTheZeroEstimate) {
    TrackerHome t(with_project());
    t.home.write_instance("notoken", t.tracker.url(), "");
    const std::vector<std::vector<std::string>> commands = {
        {"create", "--project", "X", "--summary", "S"},
        {"update", "X-9"},
        {"delete", "X-9"},
        {"comment", "X-9"},
        {"apply", "X-9", "-c", " "},
        {"inspect", "X-9"},
        {"history", "X-9", "--limit", "0"},
        {"get-field", "X-9", "State"},
        {"set-field", "X-9", " ", " "},
        {"set-state", "X-9", " "},
        {"set-estimation", "X-9", "5"},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.front());
        const RunResult r = t.run(with({"--instance", "notoken", "issue"}, c));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "Error: url and token must be set; run 'vorn auth login --base-url <url>'\n");
    }
    // Zero minutes fails its own check first, ahead of the missing token.
    const RunResult zero = t.run({"--instance", "notoken", "issue", "set-estimation", "X-9", "0"});
    EXPECT_EQ(zero.err, "Error: minutes must be a positive integer\n");
    EXPECT_EQ(t.tracker.request_count(), 0u);
}

// set-field first posts SingleEnumIssueCustomField; on refusal it reads the project's field
// declarations and retries once only when the declared type gives a different issue type, as a
// version field gives SingleVersionIssueCustomField.
TEST(IssueChange, SetFieldRetriesOnceWithTheTypeTheProjectDeclares) {
    struct Case {
        std::string declared;  // the project field's "$type"
        std::vector<std::string> posted_types;
        int status;
    };
    const std::vector<Case> cases = {
        {"VersionProjectCustomField", {"SingleEnumIssueCustomField", "SingleVersionIssueCustomField"}, 0},
        // A text field takes no value name: the first refusal is the answer.
        {"TextProjectCustomField", {"SingleEnumIssueCustomField"}, 1},
        // Nothing better to try: the first refusal is the answer.
        {"EnumProjectField", {"SingleEnumIssueCustomField"}, 1},
        {"EnumProjectCustomField", {"SingleEnumIssueCustomField"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.declared);
        TrackerHome t(with_project());
        // The first POST is refused in every case; a second, successful reply is scripted only for
        // the case expected to succeed.
        std::vector<Reply> posts{Reply::json(R"({"error":"bad type"})", 400)};
        if (c.status == 0) posts.push_back(Reply::json(R"({"idReadable":"X-9"})"));
        t.tracker.script("POST", "/api/issues/X-9", posts);
        // The project declares the field "Labels" with the case's $type.
        t.tracker.script("GET", "/api/admin/projects/0-1/customFields",
                         {Reply::json(R"([{"$type":")" + c.declared + R"(","field":{"name":"Labels"}}])")});
        const RunResult r = t.run({"issue", "set-field", "X-9", "Labels", "ux"});
        EXPECT_EQ(r.status, c.status) << r.err;
        std::vector<std::string> types;
        // Only the POSTs are collected; the $type of the first customFields entry in each shows
        // which types were tried, in order.
        for (const auto& req : t.tracker.requests())
            if (req.method == "POST")
                types.push_back(Json::parse(req.body)["customFields"][0]["$type"].get<std::string>());
        EXPECT_EQ(types, c.posted_types);
        if (c.status) {
            EXPECT_TRUE(r.err.starts_with("Error: set Labels on X-9\n\nCaused by:\n")) << r.err;
            EXPECT_NE(r.err.find("HTTP 400 from"), std::string::npos) << r.err;
        } else EXPECT_EQ(r.out, "Labels updated for X-9 -> ux.\n");
    }
}

// Local reads are bounded: a body file or input that never ends (/dev/zero)
// and a confirmation line without an end fail naming the limit, nothing sent.
TEST(IssueChange, EndlessBodyTextAndAnswerFailAtTheirLimit) {
    struct Case {
        std::vector<std::string> args;
        bool zero_stdin;
        std::string out;
        std::string err;
    };
    // Body reads stop at 67108864 bytes and the confirmation answer at 4096; the delete cases
    // print their question before failing.
    const std::vector<Case> cases = {
        {{"issue", "comment", "X-9", "--comment-file", "/dev/zero"},
         false,
         "",
         "Error: read body file '/dev/zero'\n\nCaused by:\n    /dev/zero is larger than 67108864 bytes\n"},
        {{"issue", "update", "X-9", "--description-file", "-"},
         true,
         "",
         "Error: read body from stdin\n\nCaused by:\n    standard input is larger than 67108864 bytes\n"},
        {{"issue", "delete", "X-9"},
         true,
         "Delete issue X-9? [y/N] ",
         "Error: read confirmation from stdin\n\nCaused by:\n    the answer is larger than 4096 bytes\n"},
        {{"article", "delete", "DEMO-A-1"},
         true,
         "Delete article DEMO-A-1? [y/N] ",
         "Error: read confirmation from stdin\n\nCaused by:\n    the answer is larger than 4096 bytes\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1]);
        TrackerHome t(three_issues());
        RunOptions options;
        // Standard input comes from /dev/zero instead of text, so it never ends.
        if (c.zero_stdin) options.stdin_path = "/dev/zero";
        const RunResult r = t.run(c.args, options);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        // No targets means nothing reached the tracker.
        EXPECT_EQ(t.targets(), std::vector<std::string>{});
    }
}

// `vorn issue sprint show|set`, `issue tag add|remove` and `issue daily-sync`
// through the built binary against the fake tracker.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>
#include <vector>

#include "commands_support.hpp"

using namespace vorn::testing;

namespace {

// The requests that change something.
std::vector<std::string> posts(const FakeTracker& tracker) {
    // Each entry joins method, target and body with single spaces and keeps the order in which the
    // fake tracker recorded the requests, so tests can compare the exact command bodies in
    // sequence.
    std::vector<std::string> out;
    for (const auto& r : tracker.requests())
        if (r.method != "GET") out.push_back(r.method + " " + r.target + " " + r.body);
    return out;
}

// One page of up to 100 sprints of the board that the configured "Demo Board" resolves to; it is
// read right after kBoards whenever the sprint has to be taken from the board's current one.
const std::string kSprintsOfBoard = "/api/agiles/108-1/sprints?fields=id,name,isCurrent,start,finish&$top=100&$skip=0";

}  // namespace

// In text, the current sprint is marked with "* " and "[current]" and the others are indented by
// two spaces; an empty list prints "(none)" in text and "[]" in JSON.
TEST(IssueSprintShow, ListsTheIssueSprintsAsTextOrJson) {
    // Sample data: DEMO-2 in Sprint 11 and Sprint 12 (flagged current); DEMO-7 in none.
    TrackerData d = sample_data();
    // Makes the fake put isCurrent in its sprint records, which the "* Sprint 12 [current]" line
    // below depends on.
    d.sprints_carry_is_current = true;
    TrackerHome t(std::move(d));
    // -q does not silence this listing; quiet only mutes confirmations, not the output of a read.
    RunResult r = t.run({"-q", "issue", "sprint", "show", "DEMO-2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Sprints for issue 'DEMO-2':\n  Sprint 11\n* Sprint 12 [current]\n");

    r = t.run({"-q", "issue", "sprint", "show", "DEMO-7"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Sprints for issue 'DEMO-7':\n  (none)\n");
    r = t.run({"issue", "sprint", "show", "DEMO-7", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "[]\n");

    // JSON passes the sprint record through with every field the fake returns, archived included,
    // rather than only name and current flag.
    r = t.run({"issue", "sprint", "show", "DEMO-9", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, R"([
  {
    "id": "109-1",
    "name": "Sprint 11",
    "isCurrent": false,
    "start": 1792400400000,
    "finish": 1793523600000,
    "archived": true
  }
]
)");

    // The failure is wrapped as the context "list issue sprints" plus a "Caused by:" line; only
    // the prefix is compared because the rest holds the fake's URL.
    r = t.run({"issue", "sprint", "show", "NOPE-1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.starts_with("Error: list issue sprints\n\nCaused by:\n    HTTP 404 from ")) << r.err;
}

TEST(IssueSprintSet, ChoosesBoardAndSprintAndMovesTheIssues) {
    TrackerData d = sample_data();
    d.sprints_carry_is_current = true;  // for the sprint show at the end
    // The second argument is the home's config text; here it sets board_name, so no --board is
    // needed.
    TrackerHome t(std::move(d), "board_name: Demo Board\n");
    // No sprint typed or configured: the board's current sprint, read first.
    RunResult r = t.run({"issue", "sprint", "set", "DEMO-7", "DEMO-11"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Sprint updated for DEMO-7, DEMO-11 -> Sprint 12 (Demo Board).\n");
    EXPECT_EQ(t.targets(), (std::vector<std::string>{kBoards, kSprintsOfBoard, "/api/commands"}));
    // The query puts board and sprint in braces, and the issues array keeps the order the ids were
    // typed in.
    EXPECT_EQ(posts(t.tracker),
              std::vector<std::string>{"POST /api/commands {\"query\":\"Board {Demo Board} {Sprint 12}\",\"issues\":"
                                       "[{\"idReadable\":\"DEMO-7\"},{\"idReadable\":\"DEMO-11\"}]}"});
    // Reading back through the fake shows that it applied the move, not just that the POST was
    // sent.
    r = t.run({"issue", "sprint", "show", "DEMO-11"});
    EXPECT_EQ(r.out, "Sprints for issue 'DEMO-11':\n* Sprint 12 [current]\n");

    // A typed sprint needs no read; a blank --board falls back to the configured one.
    t.tracker.clear_requests();
    // A board of only spaces counts as absent, so the configured Demo Board is used; a typed
    // sprint skips both reads, leaving just the command POST, and -q empties stdout.
    r = t.run({"-q", "issue", "sprint", "set", "DEMO-7", "--board", "   ", "--sprint", "Sprint 13"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(t.targets(), std::vector<std::string>{"/api/commands"});
    // Sprint 13 has no star because it is not the board's current sprint.
    r = t.run({"issue", "sprint", "show", "DEMO-7"});
    EXPECT_EQ(r.out, "Sprints for issue 'DEMO-7':\n  Sprint 13\n");
}

TEST(IssueSprintSet, DryRunStillChoosesTheSprintButSendsNoCommand) {
    TrackerHome t(sample_data(), "board_name: Demo Board\n");
    // The A-n ids need not exist, since a dry run never sends the command for them.
    RunResult r = t.run({"--dry-run", "issue", "sprint", "set", "A-1", "A-2", "A-3"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "DRY-RUN: would move A-1, A-2, A-3 to sprint Sprint 12 on board Demo Board.\n");
    // The dry run still performs both reads, because it needs them to name the sprint it would
    // use.
    EXPECT_EQ(t.targets(), (std::vector<std::string>{kBoards, kSprintsOfBoard}));

    t.tracker.clear_requests();
    // With both board (from config) and sprint known, the dry run makes no request at all; --json
    // prints the plan even under -q, keys in the order issues, action, board, sprint, dry_run, ok.
    r = t.run({"--dry-run", "-q", "issue", "sprint", "set", "A-1", "A-2", "--sprint", "S 9", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, R"({
  "issues": [
    "A-1",
    "A-2"
  ],
  "action": "sprint-set",
  "board": "Demo Board",
  "sprint": "S 9",
  "dry_run": true,
  "ok": true
}
)");
    EXPECT_TRUE(t.tracker.requests().empty());

    // A failing read of the board's sprints fails the dry run too.
    r = t.run({"--dry-run", "issue", "sprint", "set", "A-1", "--board", "Nope"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: list sprints\n\nCaused by:\n    board 'Nope' not found\n");
    EXPECT_EQ(r.out, "");
}

TEST(IssueSprintSet, BoardsAndSprintsAreTakenWithTheirBlanks) {
    // Only emptiness is tested for the configured names: blanks reach the
    // tracker operation, which refuses them; a dry run shows them.
    TrackerHome blank_board(sample_data(), "board_name: '  '\ndefault_sprint: Sprint 12\n");
    // "  " is not empty, so it is used as the board as it stands; the operation itself then
    // refuses it before sending anything, which the empty request lists below confirm.
    RunResult r = blank_board.run({"issue", "sprint", "set", "DEMO-7"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: apply sprint to issues\n\nCaused by:\n    board name is required\n");
    // The dry run prints the blank name verbatim between "board" and ".".
    r = blank_board.run({"--dry-run", "issue", "sprint", "set", "DEMO-7"});
    EXPECT_EQ(r.out, "DRY-RUN: would move DEMO-7 to sprint Sprint 12 on board   .\n");
    TrackerHome blank_sprint(sample_data(), "board_name: Demo Board\ndefault_sprint: ' '\n");
    r = blank_sprint.run({"issue", "sprint", "set", "DEMO-7"});
    EXPECT_EQ(r.err, "Error: apply sprint to issues\n\nCaused by:\n    sprint name is required\n");
    EXPECT_TRUE(blank_board.tracker.requests().empty());
    EXPECT_TRUE(blank_sprint.tracker.requests().empty());

    // A typed board keeps its blanks inside the braces.
    TrackerHome t;
    t.tracker.script("POST", "/api/commands", {Reply::json("{}")});
    // A typed board that is not all blank keeps its surrounding spaces, both inside the query
    // braces and in the JSON output.
    r = t.run({"issue", "sprint", "set", "DEMO-7", "--board", " Demo Board ", "--sprint", "Sprint 13", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(posts(t.tracker), std::vector<std::string>{"POST /api/commands {\"query\":\"Board { Demo Board } "
                                                         "{Sprint 13}\",\"issues\":[{\"idReadable\":\"DEMO-7\"}]}"});
    EXPECT_NE(r.out.find("\"board\": \" Demo Board \""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"dry_run\": false"), std::string::npos) << r.out;
}

TEST(IssueSprintSet, Errors) {
    TrackerData no_sprints = sample_data();
    // Empties the sprints of the second sample board, named "Website Kanban" in the second case,
    // so no current sprint can be found there.
    no_sprints.boards[1].sprints.clear();
    TrackerHome t(std::move(no_sprints));
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // No board at all; a board without sprints, which fails even a dry run; and the tracker's 400
    // for an unknown issue, whose body is quoted verbatim after the URL.
    const std::vector<Case> cases = {
        {{"issue", "sprint", "set", "DEMO-7"},
         "Error: no board specified: pass --board <name> or set `config set board <name>`\n"},
        {{"--dry-run", "issue", "sprint", "set", "WEB-1", "--board", "Website Kanban"},
         "Error: could not determine current sprint for board 'Website Kanban' (no sprints found); pass --sprint "
         "<name>\n"},
        {{"issue", "sprint", "set", "NOPE-1", "--board", "Demo Board", "--sprint", "Sprint 12"},
         "Error: apply sprint to issues\n\nCaused by:\n    HTTP 400 from " + t.tracker.url() +
             "/api/commands: {\"error\":\"bad_request\",\"error_description\":\"Issue NOPE-1 not found\"}\n"},
    };
    // Each case must exit 1 with the exact message on stderr and nothing on stdout.
    for (const auto& c : cases) {
        const RunResult r = t.run(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }

    // The client rule comes before the board choice.
    TempHome no_token;
    // An instance named "work" that points at the fake but has an empty token; set_default makes
    // the command use it.
    no_token.write_instance("work", t.tracker.url(), "");
    no_token.set_default("work");
    // No board is configured here either, yet the token error wins, which shows the client check
    // runs before the board is resolved.
    const RunResult r = no_token.run({"issue", "sprint", "set", "DEMO-7"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: url and token must be set; run 'vorn auth login --base-url <url>'\n");
}

TEST(IssueTag, AddAndRemoveSendTheTagAsTyped) {
    TrackerHome t;
    struct Case {
        std::vector<std::string> args;
        std::string query;
        std::string out;
    };
    // A tag with a space goes into the query unquoted, removal uses "remove tag", and -q silences
    // the confirmation but still sends the command.
    const std::vector<Case> cases = {
        {{"issue", "tag", "add", "DEMO-2", "urgent"}, "tag urgent", "Tagged DEMO-2 with `urgent`.\n"},
        {{"issue", "tag", "add", "DEMO-2", "needs review"}, "tag needs review", "Tagged DEMO-2 with `needs review`.\n"},
        {{"issue", "tag", "remove", "DEMO-2", "urgent"}, "remove tag urgent", "Removed `urgent` from DEMO-2.\n"},
        {{"-q", "issue", "tag", "add", "DEMO-2", "later"}, "tag later", ""},
    };
    for (const auto& c : cases) {
        // Clearing before each case leaves posts() with only that case's command.
        t.tracker.clear_requests();
        const RunResult r = t.run(c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(posts(t.tracker), std::vector<std::string>{"POST /api/commands {\"query\":\"" + c.query +
                                                             "\",\"issues\":[{\"idReadable\":\"DEMO-2\"}]}"});
    }
    // After add urgent, add needs review, remove urgent and add later, the fake holds the two
    // remaining tags in the order they were added.
    EXPECT_EQ(t.store->data.issue("DEMO-2")->tags, (std::vector<std::string>{"needs review", "later"}));

    t.tracker.clear_requests();
    // urgent is already removed, so the fake answers 400; the error context quotes the exact query
    // and the issue id.
    RunResult r = t.run({"issue", "tag", "remove", "DEMO-2", "urgent"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Error: apply `remove tag urgent` to DEMO-2\n\nCaused by:\n    HTTP 400 from " + t.tracker.url() +
                         "/api/commands: {\"error\":\"bad_request\",\"error_description\":\"Issue DEMO-2 has no tag "
                         "urgent\"}\n");
}

TEST(IssueTag, DryRunSendsNothing) {
    TrackerHome t;
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    const std::vector<Case> cases = {
        {{"--dry-run", "issue", "tag", "add", "ABC-1", "urgent"}, "DRY-RUN: would tag ABC-1 with `urgent`.\n"},
        {{"--dry-run", "issue", "tag", "remove", "ABC-1", "urgent"},
         "DRY-RUN: would remove tag `urgent` from ABC-1.\n"},
        {{"--dry-run", "-q", "issue", "tag", "remove", "ABC-1", "urgent"}, ""},
        {{"--dry-run", "-q", "issue", "tag", "add", "ABC-1", "urgent", "--json"},
         "{\n  \"issue\": \"ABC-1\",\n  \"action\": \"tag-add\",\n  \"tag\": \"urgent\",\n  \"dry_run\": true,\n"
         "  \"ok\": true\n}\n"},
    };
    for (const auto& c : cases) {
        const RunResult r = t.run(c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
    // No case reached the tracker.
    EXPECT_TRUE(t.tracker.requests().empty());
}

TEST(IssueDailySync, RunsTheStepsInOrder) {
    TrackerHome t;
    // The {id} in each scripted path stands for the issue id, so these replies answer the DEMO-2
    // requests below.
    t.tracker.script("POST", "/api/issues/{id}/timeTracking/workItems", {Reply::json("{}")});
    t.tracker.script("POST", "/api/issues/{id}/comments", {Reply::json("{}")});
    t.tracker.script("POST", "/api/issues/{id}", {Reply::json("{}")});
    // The steps run in a fixed order: work item, then comment, then state; without --work, the
    // comment text also becomes the work item's text.
    RunResult r = t.run({"issue", "daily-sync", "DEMO-2", "--minutes", "30", "--comment", "done", "--state", "Fixed"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Daily sync completed for DEMO-2.\n- logged 30 minutes\n- added comment\n- set state to Fixed\n");
    const auto sent = posts(t.tracker);
    ASSERT_EQ(sent.size(), 3u);
    // The targets carry query strings after '?', so only prefixes are compared; 30 minutes is sent
    // as the duration presentation "30m".
    EXPECT_TRUE(sent[0].starts_with("POST /api/issues/DEMO-2/timeTracking/workItems?")) << sent[0];
    EXPECT_TRUE(sent[0].ends_with(R"({"duration":{"presentation":"30m"},"text":"done"})")) << sent[0];
    EXPECT_TRUE(sent[1].starts_with("POST /api/issues/DEMO-2/comments?")) << sent[1];
    // The state change is a POST to the issue itself; its body is only checked to contain the
    // state name.
    EXPECT_TRUE(sent[2].starts_with("POST /api/issues/DEMO-2?")) << sent[2];
    EXPECT_NE(sent[2].find("\"Fixed\""), std::string::npos) << sent[2];

    // Quiet: nothing printed.
    t.tracker.clear_requests();
    // Only the comment step runs now, so only its endpoint gets a fresh answer.
    t.tracker.script("POST", "/api/issues/{id}/comments", {Reply::json("{}")});
    r = t.run({"-q", "issue", "daily-sync", "DEMO-2", "--comment", "done"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
}

TEST(IssueDailySync, ALaterFailureReportsTheStepsDone) {
    TrackerHome t;
    // Two replies per endpoint: one for the normal run and one for the quiet rerun; the state step
    // is refused both times.
    t.tracker.script("POST", "/api/issues/{id}/timeTracking/workItems", {Reply::json("{}"), Reply::json("{}")});
    t.tracker.script("POST", "/api/issues/{id}/comments", {Reply::json("{}"), Reply::json("{}")});
    t.tracker.script("POST", "/api/issues/{id}", {Reply::text(403, "no state for you"), Reply::text(403, "no")});
    const std::vector<std::string> args = {"issue",  "daily-sync", "DEMO-2", "--minutes", "30",   "--work",
                                           "coding", "--comment",  "done",   "--state",   "Fixed"};
    RunResult r = t.run(args);
    EXPECT_EQ(r.status, 1);
    // Completed steps are reported under "Partial sync" on stdout, while the error goes to stderr;
    // the failing state POST is the third request sent.
    EXPECT_EQ(r.out, "Partial sync for DEMO-2:\n- logged 30 minutes\n- added comment\n");
    EXPECT_TRUE(r.err.starts_with("Error: HTTP 403 from " + t.tracker.url() + "/api/issues/DEMO-2?")) << r.err;
    EXPECT_TRUE(r.err.ends_with(": no state for you\n")) << r.err;
    EXPECT_EQ(posts(t.tracker).size(), 3u);

    // Quiet leaves the error alone and silences the report.
    std::vector<std::string> quiet = {"-q"};
    // The same sync with -q put in front as a global option.
    quiet.insert(quiet.end(), args.begin(), args.end());
    r = t.run(quiet);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.starts_with("Error: HTTP 403")) << r.err;

    // The first step failing: only the error.
    t.tracker.clear_requests();
    // With the first step refused, nothing was done, so there is no partial report and no later
    // step is tried.
    t.tracker.script("POST", "/api/issues/{id}/timeTracking/workItems", {Reply::text(403, "closed")});
    r = t.run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(posts(t.tracker).size(), 1u);
}

// Ended by a signal while the comment's answer is awaited, a sync reports
// the steps done as a failure does (quiet silences it likewise), and says that
// the comment may have been added; the state is not tried, and the run still
// dies of the signal.
TEST(IssueDailySync, ASignalReportsTheStepsDoneAndTheOneThatMayBe) {
    // The message names the request whose answer was still pending, since the tracker may have
    // applied it.
    const std::string awaited =
        "interrupted while waiting for the tracker's answer to POST /api/issues/DEMO-2/comments; the change may have "
        "been made: check before running it again\n";
    const std::vector<std::string> sync = {"issue",  "daily-sync", "DEMO-2", "--minutes", "30",   "--work",
                                           "coding", "--comment",  "done",   "--state",   "Fixed"};
    struct Case {
        std::vector<std::string> global;
        std::string out;
    };
    // The same run twice: once plain, once with -q, where the steps-done report is silenced but
    // the interruption message is not.
    for (const Case& c : {Case{{}, "Partial sync for DEMO-2:\n- logged 30 minutes\n"}, Case{{"-q"}, ""}}) {
        SCOPED_TRACE(c.out);
        TrackerHome t;
        // The 30-second delay keeps the comment's answer pending long enough for the signal to
        // land while the binary waits.
        t.tracker.script("POST", "/api/issues/{id}/comments", {Reply::json("{}").after(std::chrono::seconds(30))});
        std::vector<std::string> args = c.global;
        args.insert(args.end(), sync.begin(), sync.end());
        RunOptions options;
        options.signal_number = SIGINT;
        // SIGINT is sent as soon as the fake has received the comment POST.
        options.signal_when = [&] { return received(t.tracker, "POST", "/api/issues/DEMO-2/comments"); };
        const RunResult r = t.run(args, options);
        // The process must die of the signal itself rather than exit with a status.
        EXPECT_EQ(r.signal, SIGINT) << r.status << " " << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, awaited);
        // The work item and the comment were sent; the state step was never tried.
        EXPECT_EQ(posts(t.tracker).size(), 2u);
    }
}

TEST(IssueDailySync, ArgumentChecksAndThePlan) {
    TrackerHome t;
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
    };
    // --work alone is nothing to do, and --minutes 0 counts as no work log; --minutes with no text
    // is refused in a real run but allowed in a dry run, which shows empty parentheses, and text
    // falls back to the comment, as in "(done)".
    const std::vector<Case> cases = {
        {{"issue", "daily-sync", "X-1", "--work", "coding"},
         1,
         "",
         "Error: nothing to do: provide --minutes, --comment, or --state\n"},
        {{"issue", "daily-sync", "X-1", "--minutes", "0", "--work", "coding"},
         1,
         "",
         "Error: nothing to do: provide --minutes, --comment, or --state\n"},
        {{"issue", "daily-sync", "X-1", "--minutes", "30"},
         1,
         "",
         "Error: work log requires --work or --comment when --minutes is set\n"},
        {{"--dry-run", "issue", "daily-sync", "X-1", "--minutes", "30"},
         0,
         "DRY-RUN: would run daily sync for X-1:\n- log 30 minutes ()\n",
         ""},
        {{"--dry-run", "issue", "daily-sync", "X-1", "--minutes", "45", "--comment", "done", "--state", "Fixed"},
         0,
         "DRY-RUN: would run daily sync for X-1:\n- log 45 minutes (done)\n- add comment: done\n- set state to "
         "Fixed\n",
         ""},
        {{"--dry-run", "-q", "issue", "daily-sync", "X-1", "--state", "Fixed"}, 0, "", ""},
    };
    for (const auto& c : cases) {
        const RunResult r = t.run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
    // Neither the refusals nor the dry runs reached the tracker.
    EXPECT_TRUE(t.tracker.requests().empty());
}

// The `sprint` family through the built binary: the board choice, sprint
// pages of 100, the current sprint, create and update with their date
// options and refusals, their dry runs, and that -q changes none of them.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "commands_support.hpp"
#include "support/refusals.hpp"

using namespace vorn::testing;

namespace {

// The fields every create and update asks back on its POST, and the keys, in this order, of each
// sprint printed with --json.
const std::string kSprintFields = "id,name,isCurrent,start,finish,archived";
// The target of one page of a board's sprint listing; the page size is 100 and the skip grows by
// 100 per page. Unlike kSprintFields, it does not ask for archived.
std::string board_page(const std::string& board, int skip) {
    return fmt::format("/api/agiles/{}/sprints?fields=id,name,isCurrent,start,finish&$top=100&$skip={}", board, skip);
}
// 2026-12-01 00:00 UTC
constexpr Millis k1201 = 1796083200000;

// A sprint with no dates and no current flag unless given; only the id, the name and these three
// values vary between the tests.
TrackerSprint sprint(std::string id, std::string name, bool current = false, std::optional<Millis> start = {},
                     std::optional<Millis> finish = {}) {
    return {std::move(id), std::move(name), "", start, finish, current, false};
}

// Boards: "Main" (Sprint 1, Sprint 2 current), "Two" (two sprints flagged
// current), "Empty" (none).
TrackerData boards() {
    // Starting from three_issues keeps its users and issues. Only the boards are replaced.
    TrackerData d = three_issues();
    // "Main" keeps the ids 108-1, 109-1 and 109-2 from three_issues, so the sprint ids that X-10
    // and A-1 carry still name its sprints.
    d.boards = {{"108-1", "Main", {}, {sprint("109-1", "Sprint 1"), sprint("109-2", "Sprint 2", true)}},
                {"108-2", "Two", {}, {sprint("109-3", "A", true), sprint("109-4", "B"), sprint("109-5", "C", true)}},
                {"108-3", "Empty", {}, {}}};
    // These boards name no current sprint; the sprints carry the flag instead.
    d.sprints_carry_is_current = true;
    // The flag set above makes the fake report isCurrent on each sprint.
    return d;
}

}  // namespace

TEST(SprintList, BoardChoiceListingAndJson) {
    // The YAML makes Main the board used when neither a usable --board nor another board is given.
    TrackerHome t(boards(), "board_name: Main\n");
    // The configured board when --board is blank; neither -q nor --dry-run matters.
    RunResult r = t.run({"-q", "--dry-run", "sprint", "list", "--board", "   "});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Sprints in board 'Main':\n  Sprint 1\n* Sprint 2 [current]\n");
    // Exactly two reads: the board page to find Main's id, then the first sprint page of 108-1. A
    // dry run still sends the reads, since only writes are held back.
    EXPECT_EQ(t.targets(), (std::vector<std::string>{kBoards, board_page("108-1", 0)}));

    r = t.run({"sprint", "list", "--board", "Two"});
    // The listing marks every flagged sprint. It does not pick one, as `sprint current` does.
    EXPECT_EQ(r.out, "Sprints in board 'Two':\n* A [current]\n  B\n* C [current]\n");
    r = t.run({"sprint", "list", "--board", "Empty"});
    // An empty board prints only the header. It is not reported as an error, and no "none found"
    // line is printed.
    EXPECT_EQ(r.out, "Sprints in board 'Empty':\n");
    r = t.run({"sprint", "list", "--board", "Empty", "--json"});
    EXPECT_EQ(r.out, "[]\n");
    r = t.run({"sprint", "list", "--json"});
    // Without --board the configured Main is used. Sprints with no dates print null for start and
    // finish.
    EXPECT_EQ(r.out,
              "[\n  {\n    \"id\": \"109-1\",\n    \"name\": \"Sprint 1\",\n    \"isCurrent\": false,\n"
              "    \"start\": null,\n    \"finish\": null,\n    \"archived\": false\n  },\n"
              "  {\n    \"id\": \"109-2\",\n    \"name\": \"Sprint 2\",\n    \"isCurrent\": true,\n"
              "    \"start\": null,\n    \"finish\": null,\n    \"archived\": false\n  }\n]\n");

    // Board names compare exactly; the failure is the listing's.
    r = t.run({"sprint", "list", "--board", "main"});
    // Status 1 with the lookup failure wrapped in the listing's own context.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: list sprints\n\nCaused by:\n    board 'main' not found\n");

    // No board at all: the board error after the client rule, nothing sent.
    TrackerHome none(boards());
    // This home has no board in its configuration. Clearing here means the count checked below
    // covers only the runs that follow.
    none.tracker.clear_requests();
    // Both subcommands need a board before anything is read, so both refuse with the same message.
    for (const std::string sub : {"list", "current"}) {
        r = none.run({"sprint", sub});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "Error: no board specified: pass --board <name> or set `config set board <name>`\n");
    }
    r = none.run({"sprint", "create", "--name", "X"});
    EXPECT_EQ(r.err, "Error: no board specified: pass --board <name> or set `config set board <name>`\n");
    // Not even the board page was requested for any of the three refusals.
    EXPECT_EQ(none.tracker.request_count(), 0u);
    // With an empty token the client rule wins, even though the board is still missing.
    none.home.write_instance("work", none.tracker.url(), "");
    r = none.run({"sprint", "list"});
    EXPECT_EQ(r.err, "Error: url and token must be set; run 'vorn auth login --base-url <url>'\n");
}

// Page boundaries for the sprint listing. The expected targets show a full page always causes one
// more read.
TEST(SprintList, ReadsEveryPageOfOneHundred) {
    // Traced through the expected loop: 99 gives one page (skip 0); 100 gives skips 0 and 100, the
    // second page empty; 150 gives two pages; 200 gives three (0, 100, 200).
    for (const int count : {99, 100, 150, 200}) {
        SCOPED_TRACE(count);
        TrackerData d = boards();
        // Main's two sprints are replaced by count plain sprints, none of them current.
        d.boards[0].sprints.clear();
        for (int i = 1; i <= count; ++i)
            d.boards[0].sprints.push_back(sprint(fmt::format("109-{}", i), fmt::format("S{}", i)));
        TrackerHome t(std::move(d));
        const RunResult r = t.run({"sprint", "list", "--board", "Main"});
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> expected{kBoards};
        for (int skip = 0; skip <= count; skip += 100) expected.push_back(board_page("108-1", skip));
        EXPECT_EQ(t.targets(), expected);
        // All pages, and the board read before them, go over one connection.
        EXPECT_EQ(t.tracker.connection_count(), 1u);
        std::string listing = "Sprints in board 'Main':\n";
        for (int i = 1; i <= count; ++i) listing += fmt::format("  S{}\n", i);
        EXPECT_EQ(r.out, listing);
    }
}

TEST(SprintCurrent, FlagThenCalendarThenNumbering) {
    // Taken before the data is built, so the dated sprint's window (one day on each side) contains
    // the moment of the run.
    const Millis now = now_ms();
    struct Case {
        std::string name;
        std::vector<TrackerSprint> sprints;
        std::string chosen;
    };
    // Each case removes the rules before it. In the first, two sprints are flagged and the first
    // in order wins, not the higher number. In the second, nothing is flagged and Sprint 3, whose
    // dates span now, beats Sprint 9. In the third, nothing is flagged or dated, so the trailing
    // number decides. It compares as a number: 12 beats 9, though "Sprint 9" sorts after "Sprint
    // 12" as text. "Backlog" has no number.
    const std::vector<Case> cases = {
        {"the first flagged",
         {sprint("1", "Sprint 9"), sprint("2", "Sprint 3", true), sprint("3", "Sprint 4", true)},
         "Sprint 3"},
        {"dated around now",
         {sprint("1", "Sprint 9", false, now - 30 * kDay, now - 20 * kDay),
          sprint("2", "Sprint 3", false, now - kDay, now + kDay)},
         "Sprint 3"},
        {"highest trailing number",
         {sprint("1", "Sprint 9"), sprint("2", "Sprint 12"), sprint("3", "Backlog")},
         "Sprint 12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TrackerData d = boards();
        // Only Main's sprints change; Two and Empty stay as built.
        d.boards[0].sprints = c.sprints;
        TrackerHome t(std::move(d), "board_name: Main\n");
        const RunResult r = t.run({"sprint", "current"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "Current sprint for board 'Main': " + c.chosen + "\n");
        // `current` makes the same two reads as `list`.
        EXPECT_EQ(t.targets(), (std::vector<std::string>{kBoards, board_page("108-1", 0)}));
    }

    TrackerHome t(boards());
    // -q does not silence the message for a board without sprints.
    RunResult r = t.run({"-q", "sprint", "current", "--board", "Empty"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "No sprints found for board 'Empty'.\n");
    r = t.run({"sprint", "current", "--board", "Empty", "--json"});
    // With --json an empty board gives null rather than an error.
    EXPECT_EQ(r.out, "null\n");
    r = t.run({"sprint", "current", "--board", "Main", "--json"});
    EXPECT_EQ(r.out,
              "{\n  \"id\": \"109-2\",\n  \"name\": \"Sprint 2\",\n  \"isCurrent\": true,\n  \"start\": null,\n"
              "  \"finish\": null,\n  \"archived\": false\n}\n");
}

TEST(SprintCreate, SendsTheBodyAsGiven) {
    TrackerHome t(boards(), "board_name: Main\n");
    // sent_with_bodies entries are the method, the target, a space, then the body; this prefix is
    // everything up to the body.
    const std::string post = "POST /api/agiles/108-1/sprints?fields=" + kSprintFields + " ";
    struct Case {
        std::vector<std::string> args;
        std::string body;
        std::string out;
    };
    // The name is sent untrimmed. A date is sent only when its option is given, as the day's UTC
    // midnight in milliseconds. 2026-12-02 is therefore k1201 + kDay.
    const std::vector<Case> cases = {
        {{"-q", "sprint", "create", "--name", " Sprint 3 ", "--start", "2026-12-01"},
         fmt::format("{{\"name\":\" Sprint 3 \",\"start\":{}}}", k1201),
         "Created sprint ' Sprint 3 ' on board 'Main'.\n"},
        {{"sprint", "create", "--name", "Sprint 4", "--finish", "2026-12-01"},
         fmt::format("{{\"name\":\"Sprint 4\",\"finish\":{}}}", k1201),
         "Created sprint 'Sprint 4' on board 'Main'.\n"},
        {{"sprint", "create", "--name", "Sprint 5", "--json", "--start", "2026-12-01", "--finish", "2026-12-02"},
         fmt::format("{{\"name\":\"Sprint 5\",\"start\":{},\"finish\":{}}}", k1201, k1201 + kDay),
         fmt::format("{{\n  \"id\": \"109-103\",\n  \"name\": \"Sprint 5\",\n  \"isCurrent\": false,\n"
                     "  \"start\": {},\n  \"finish\": {},\n  \"archived\": false\n}}\n",
                     k1201, k1201 + kDay)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // The same home serves every case, so each case clears the requests left by the one
        // before.
        t.tracker.clear_requests();
        const RunResult r = t.run(c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        // A create reads only the board page. It does not list the sprints first.
        EXPECT_EQ(sent_with_bodies(t.tracker), (std::vector<std::string>{"GET " + kBoards, post + c.body}));
    }
    // The store is shared with the fake tracker's routes, so it is read under its mutex.
    std::lock_guard lock(t.store->mutex);
    // Main's two sprints plus all three created, the quiet one included.
    EXPECT_EQ(t.store->data.boards[0].sprints.size(), 5u);
}

TEST(SprintCreateAndUpdate, RefusalsBeforeAnyRequest) {
    TrackerHome t(boards(), "board_name: Nowhere\n");
    // "Nowhere" is never looked up, because each case fails on its arguments first. A date of the
    // right shape but no such day (February 30) is refused like a malformed one. The update with a
    // bad date never reaches the search for its unknown sprint.
    const std::vector<Refusal> cases = {
        {{"create", "--name", "  "}, "Error: create sprint\n\nCaused by:\n    sprint name is required\n"},
        // The dates come first, even before the blank name.
        {{"create", "--name", " ", "--start", "2026-12-1"},
         "Error: --start\n\nCaused by:\n    expected YYYY-MM-DD, got `2026-12-1`\n"},
        {{"create", "--name", "S", "--finish", "tomorrow"},
         "Error: --finish\n\nCaused by:\n    expected YYYY-MM-DD, got `tomorrow`\n"},
        {{"update", "Sprint 1"},
         "Error: update sprint\n\nCaused by:\n    nothing to update: pass at least one of --name, --start, --finish\n"},
        {{"update", "No such sprint", "--start", "2026-02-30"},
         "Error: --start\n\nCaused by:\n    expected YYYY-MM-DD, got `2026-02-30`\n"},
    };
    // Each case's words follow `sprint` on the command line.
    expect_refused_before_any_request(t.home, t.tracker, {"sprint"}, cases);

    // A board that does not exist fails the create itself.
    const RunResult r = t.run({"sprint", "create", "--name", "S"});
    // Once the arguments pass, the board lookup runs and fails under the create's own context.
    EXPECT_EQ(r.err, "Error: create sprint\n\nCaused by:\n    board 'Nowhere' not found\n");
}

TEST(SprintUpdate, FindsTheSprintByItsExactNameAndSendsOnlyWhatIsGiven) {
    TrackerHome t(boards(), "board_name: Main\n");
    // An update finds its sprint by reading the board page and then the first sprint page of the
    // board.
    const std::vector<std::string> reads{"GET " + kBoards, "GET " + board_page("108-1", 0)};
    // The sprint's own path, with the same fields query as a create.
    const std::string post = "POST /api/agiles/108-1/sprints/109-1?fields=" + kSprintFields + " ";
    struct Case {
        std::vector<std::string> args;
        std::string body;
        std::string out;
    };
    // The second case renames Sprint 1. The cases and the checks after them share one home, so
    // later runs find that sprint as "Renamed". The report names the sprint by its new name.
    const std::vector<Case> cases = {
        {{"Sprint 1", "--start", "2026-12-01"},
         fmt::format("{{\"start\":{}}}", k1201),
         "Updated sprint 'Sprint 1' on board 'Main'.\n"},
        {{"-q", "Sprint 1", "--name", "Renamed"},
         "{\"name\":\"Renamed\"}",
         "Updated sprint 'Renamed' on board 'Main'.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        t.tracker.clear_requests();
        std::vector<std::string> args{"sprint", "update"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = t.run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        auto expected = reads;
        expected.push_back(post + c.body);
        EXPECT_EQ(sent_with_bodies(t.tracker), expected);
    }

    // An empty new name is sent as it is.
    t.tracker.clear_requests();
    RunResult r = t.run({"sprint", "update", "Renamed", "--name", "", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    // An empty name is refused by create but passed through by update; the body holds only the
    // name.
    EXPECT_EQ(sent_with_bodies(t.tracker).back(), post + "{\"name\":\"\"}");
    EXPECT_TRUE(r.out.starts_with("{\n  \"id\": \"109-1\",\n  \"name\": \"\",\n")) << r.out;

    // Letter case counts.
    r = t.run({"sprint", "update", "sprint 2", "--name", "x"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: update sprint\n\nCaused by:\n    sprint 'sprint 2' not found on board 'Main'\n");
}

TEST(SprintCreateAndUpdate, DryRunMakesTheReadsAndReportsTheWriteItWouldSend) {
    TrackerHome t(boards(), "board_name: Main\n");
    // A create reads only the board page.
    const std::vector<std::string> board_read{"GET " + kBoards};
    // An update also reads the sprint page, to find the sprint it would change.
    const std::vector<std::string> sprint_reads{"GET " + kBoards, "GET " + board_page("108-1", 0)};
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> reads;
        std::string out;
    };
    // The report is a line in words, then the exact request line a real run would send. In the
    // second case the options come after the subcommand, and --board Two routes the request to
    // 108-2.
    const std::vector<Case> cases = {
        {{"--dry-run", "sprint", "create", "--name", " Sprint 3 ", "--start", "2026-12-01"},
         board_read,
         fmt::format("DRY-RUN: would create sprint ' Sprint 3 ' on board 'Main'.\n"
                     "POST /api/agiles/108-1/sprints?fields={} {{\"name\":\" Sprint 3 \",\"start\":{}}}\n",
                     kSprintFields, k1201)},
        // Neither -q nor --json hides the report: there is no record to print.
        {{"sprint", "create", "--dry-run", "-q", "--json", "--name", "S", "--board", "Two"},
         board_read,
         fmt::format("DRY-RUN: would create sprint 'S' on board 'Two'.\n"
                     "POST /api/agiles/108-2/sprints?fields={} {{\"name\":\"S\"}}\n",
                     kSprintFields)},
        {{"--dry-run", "sprint", "update", "Sprint 2", "--name", "Renamed", "--finish", "2026-12-01"},
         sprint_reads,
         fmt::format("DRY-RUN: would update sprint 'Sprint 2' on board 'Main'.\n"
                     "POST /api/agiles/108-1/sprints/109-2?fields={} {{\"name\":\"Renamed\",\"finish\":{}}}\n",
                     kSprintFields, k1201)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        t.tracker.clear_requests();
        const RunResult r = t.run(c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        // Nothing goes to standard error on a successful dry run.
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(sent_with_bodies(t.tracker), c.reads);
    }
    {
        std::lock_guard lock(t.store->mutex);
        // No write reached the store: Main still has two sprints and Sprint 2 keeps its name.
        EXPECT_EQ(t.store->data.boards[0].sprints.size(), 2u);
        EXPECT_EQ(t.store->data.boards[0].sprints[1].name, "Sprint 2");
    }

    // The reads fail a dry run as they fail the real one.
    RunResult r = t.run({"--dry-run", "sprint", "update", "Sprint 9", "--name", "x"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: update sprint\n\nCaused by:\n    sprint 'Sprint 9' not found on board 'Main'\n");
    r = t.run({"--dry-run", "sprint", "create", "--name", "x", "--board", "Nowhere"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: create sprint\n\nCaused by:\n    board 'Nowhere' not found\n");
    // A failed read leaves standard output empty; no dry-run report is printed.
    EXPECT_EQ(r.out, "");
}

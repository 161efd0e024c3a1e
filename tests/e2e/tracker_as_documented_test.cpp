// The commands against a fake tracker that answers as the documented one
// does: a collection asked for without $top gives its first 42 entries only,
// sprints carry no isCurrent (the board names its current sprint), activities
// come oldest first unless asked to reverse, a work item's text and author
// may be null, and a project's fields carry their project-level type names.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <fmt/core.h>

#include "commands_support.hpp"

using namespace vorn::testing;

namespace {

// An empty `part` always counts as present, since find of an empty string returns 0.
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The requests whose target begins with `prefix`.
std::vector<std::string> targets_from(const TrackerHome& t, const std::string& prefix) {
    // Targets keep the order in which targets() lists them, so tests that compare whole vectors
    // check the order of the requests as well as the set.
    std::vector<std::string> out;
    for (const auto& target : t.targets())
        if (target.starts_with(prefix)) out.push_back(target);
    return out;
}

}  // namespace

// Fifty projects are added on top of those in three_issues, so P50 lies past the 42 entries a
// request without $top would return; finding it shows the lookup asks for an explicit page.
TEST(TrackerAsDocumented, TheFiftiethProjectIsFound) {
    TrackerData d = three_issues();
    for (int i = 1; i <= 50; ++i)
        d.projects.push_back(
            {fmt::format("0-{}", i), fmt::format("P{}", i), fmt::format("Project {}", i), "", false, ""});
    TrackerHome t(std::move(d));

    RunResult r = t.run({"project", "show", "P50"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, "short name:  P50\n")) << r.out;
    const std::string projects =
        "/api/admin/projects?fields=id,shortName,name,description,archived,"
        "leader(id,login,fullName,email,banned)";
    // Exactly one request: the project list is asked for with a page size of 100 from offset 0,
    // and no second page follows.
    EXPECT_EQ(t.targets(), std::vector<std::string>{projects + "&$top=100&$skip=0"});

    // A write in the same project must resolve P50 the same way; the new issue gets the first
    // number in that project, P50-1.
    r = t.run({"issue", "create", "--project", "P50", "--summary", "In the last project"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The store is shared with the fake tracker, so it is read under its mutex; the guard holds to
    // the end of the test.
    std::lock_guard lock(t.store->mutex);
    EXPECT_NE(t.store->data.issue("P50-1"), nullptr);
}

// The sample boards are cleared so that exactly 120 exist; Board 120 is then the last entry of the
// second page (100 + 20).
TEST(TrackerAsDocumented, BoardsAreReadInPagesOfAHundred) {
    TrackerData d = three_issues();
    d.boards.clear();
    for (int i = 1; i <= 120; ++i)
        d.boards.push_back({fmt::format("108-{}", i),
                            fmt::format("Board {}", i),
                            {},
                            {{fmt::format("109-{}", i), fmt::format("Sprint of {}", i), "", std::nullopt, std::nullopt,
                              false, false}}});
    TrackerHome t(std::move(d));

    // Board 120 is found only if the second page is read; its one sprint is listed unmarked.
    RunResult r = t.run({"sprint", "list", "--board", "Board 120"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Sprints in board 'Board 120':\n  Sprint of 120\n");
    // Two pages, offsets 0 and 100; the second comes back with 20 boards, fewer than 100, and no
    // third request is made.
    EXPECT_EQ(targets_from(t, "/api/agiles?"),
              (std::vector<std::string>{"/api/agiles?fields=id,name,currentSprint(id)&$top=100&$skip=0",
                                        "/api/agiles?fields=id,name,currentSprint(id)&$top=100&$skip=100"}));

    // currentSprint is requested for the board list, yet it must not appear in the JSON the
    // command prints.
    r = t.run({"board", "list", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, "\"name\": \"Board 120\"")) << r.out;
    EXPECT_FALSE(has(r.out, "currentSprint"));
}

TEST(TrackerAsDocumented, InspectShowsTheNewestOfManyComments) {
    TrackerData d = three_issues();
    auto* issue = d.mutable_issue("X-10");
    // Comment i is created i minutes after k0302, so creation order matches numbering; with zero
    // padding, comment 42 prints as "c-042".
    for (int i = 1; i <= 150; ++i)
        issue->comments.push_back({fmt::format("4-{}", i), k0302 + i * 60000, fmt::format("c-{:03}", i), "jane"});
    TrackerHome t(std::move(d));

    const RunResult r = t.run({"issue", "inspect", "X-10"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Only the newest five, 146 to 150, are shown; c-145 is the sixth newest and must be left out.
    for (int i = 146; i <= 150; ++i) EXPECT_TRUE(has(r.out, fmt::format("c-{}", i))) << r.out;
    EXPECT_FALSE(has(r.out, "c-145"));
    // c-042 is the last of the 42 a page-less answer would hold; its absence shows all 150 were
    // read rather than only the oldest ones.
    EXPECT_FALSE(has(r.out, "c-042"));
    const std::string comments = "/api/issues/X-10/comments?fields=id,created,updated,text,author(login,fullName)";
    // 150 comments take two pages: 100 from offset 0, then the remaining 50 from offset 100.
    EXPECT_EQ(targets_from(t, "/api/issues/X-10/comments"),
              (std::vector<std::string>{comments + "&$top=100&$skip=0", comments + "&$top=100&$skip=100"}));
}

// Of 130 items, the 101st is the only one on the checked date, so X-10 counts as having work that
// day only if the second page is read.
TEST(TrackerAsDocumented, EveryWorkItemIsListedAndChecked) {
    TrackerData d = three_issues();
    auto& items = d.work_items["X-10"];
    // Only the 101st item lies on 2026-03-02.
    for (int i = 1; i <= 130; ++i)
        items.push_back({fmt::format("8-{}", i), i == 101 ? k0302 : k0302 - 10 * kDay, 30, "30m", "jane",
                         fmt::format("w-{:03}", i)});
    TrackerHome t(std::move(d));

    RunResult r = t.run({"work", "list", "X-10"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The listing covers both ends of the 130, so neither the first page nor the second is
    // dropped.
    EXPECT_TRUE(has(r.out, "w-001")) << r.out;
    EXPECT_TRUE(has(r.out, "w-130")) << r.out;

    r = t.run({"work", "check", "--date", "2026-03-02"});
    ASSERT_EQ(r.status, 0) << r.err;
    // X-10 is absent from the report because item 101 was found; X-9 and A-1 have no work on the
    // day and are reported.
    EXPECT_EQ(r.out, "- X-9: Ninth\n- A-1: First\n");
    const std::string dates = "/api/issues/X-10/timeTracking/workItems?fields=id,date&$top=100&$skip=";
    // The check asks only for id and date, in pages of 100, offsets 0 and 100.
    EXPECT_EQ(targets_from(t, dates), (std::vector<std::string>{dates + "0", dates + "100"}));
}

// An import leaves hundreds of items on one day: pages of the same dates are
// still different pages, and the issue has its work.
TEST(TrackerAsDocumented, WorkCheckReadsPagesOfTheSameDay) {
    // All 250 items share the checked date.
    TrackerData d = three_issues();
    for (int i = 1; i <= 250; ++i)
        d.work_items["X-10"].push_back({fmt::format("8-{}", i), k0302, 30, "30m", "jane", "w"});
    TrackerHome t(std::move(d));

    const RunResult r = t.run({"work", "check", "--date", "2026-03-02"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "- X-9: Ninth\n- A-1: First\n");
    const std::string items = "/api/issues/X-10/timeTracking/workItems?fields=id,date&$top=100&$skip=";
    // All three pages, offsets 0, 100 and 200 (100 + 100 + 50), are requested even though the
    // first already holds the date; the prefix admits only this issue's requests.
    EXPECT_EQ(targets_from(t, "/api/issues/X-10/"),
              (std::vector<std::string>{items + "0", items + "100", items + "200"}));
}

// Far more assigned issues than a page-less answer holds: those past the
// first 42 (and past the first page) are checked too.
TEST(TrackerAsDocumented, WorkCheckChecksEveryAssignedIssue) {
    TrackerData d = three_issues();
    // Each bulk issue gets the first user as assignee.
    const auto* jane = &d.users[0];
    for (int i = 1; i <= 130; ++i) {
        const std::string id = fmt::format("B-{}", i);
        d.add_issue(make_issue(id, fmt::format("Bulk {}", i), "Task", "Open", jane, 0, 0));
        // B-60 and B-120 are left without work: B-60 lies past the first 42, and B-120 past the
        // first page of 100.
        if (i != 60 && i != 120) d.work_items[id] = {{fmt::format("8-{}", i), k0302, 30, "30m", "jane", "w"}};
    }
    // The three sample issues are given work on the day so that only the two bulk gaps are
    // reported.
    for (const char* id : {"X-10", "X-9", "A-1"}) d.work_items[id] = {{"8-0", k0302, 30, "30m", "jane", "w"}};
    TrackerHome t(std::move(d));

    const RunResult r = t.run({"work", "check", "--date", "2026-03-02"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "- B-60: Bulk 60\n- B-120: Bulk 120\n");
    const std::string mine = "/api/issues?fields=idReadable,summary,updated&query=for:me";
    // The assigned issues are read in two pages of 100, which cover the 130 bulk issues.
    EXPECT_EQ(targets_from(t, "/api/issues?"),
              (std::vector<std::string>{mine + "&$top=100&$skip=0", mine + "&$top=100&$skip=100"}));
}

// Without --top the search pages through every match instead of stopping at what one page-less
// answer holds.
TEST(TrackerAsDocumented, SearchWithoutTopShowsEveryMatch) {
    TrackerData d = three_issues();
    for (int i = 1; i <= 130; ++i)
        d.add_issue(make_issue(fmt::format("B-{}", i), fmt::format("Bulk {}", i), "Task", "Open", nullptr, 0, 0));
    TrackerHome t(std::move(d));

    RunResult r = t.run({"search", "Bulk"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string all;
    // One tab-separated line per match, in numeric order, B-1 to B-130.
    for (int i = 1; i <= 130; ++i) all += fmt::format("B-{}\tBulk {}\n", i, i);
    EXPECT_EQ(r.out, all);
    const std::string search = "/api/issues?" + kSearchFields + "&query=Bulk";
    EXPECT_EQ(targets_from(t, "/api/issues?"),
              (std::vector<std::string>{search + "&$top=100&$skip=0", search + "&$top=100&$skip=100"}));

    // With --top the one request asks for that many, as typed.
    t.tracker.clear_requests();
    r = t.run({"search", "--top", "50", "Bulk"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Fifty matches give fifty lines, and the single request carries $top=50 with no $skip.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 50);
    EXPECT_EQ(targets_from(t, "/api/issues?"), std::vector<std::string>{search + "&$top=50"});
}

// A busy issue: the newest changes are the ones shown, oldest of them first.
TEST(TrackerAsDocumented, HistoryShowsTheNewestChangesOldestFirst) {
    TrackerData d = three_issues();
    auto* issue = d.mutable_issue("X-9");
    for (int i = 1; i <= 150; ++i)
        record_activity(d, *issue, "SummaryCategory", "summary", fmt::format("s-{}", i - 1), fmt::format("s-{}", i));
    TrackerHome t(std::move(d));

    RunResult r = t.run({"issue", "history", "X-9", "--category", "SummaryCategory", "--limit", "3"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto at = [&](const std::string& part) { return r.out.find(part); };
    // Presence is asserted first because a missing part returns npos, the largest value, so the
    // EXPECT_LT comparisons below cannot catch it on their own.
    ASSERT_NE(at("s-147 -> s-148\n"), std::string::npos) << r.out;
    EXPECT_LT(at("s-147 -> s-148\n"), at("s-148 -> s-149\n"));
    EXPECT_LT(at("s-148 -> s-149\n"), at("s-149 -> s-150\n"));
    // The last entry is checked for presence separately, since a missing one would make the
    // comparison above it pass.
    EXPECT_NE(at("s-149 -> s-150\n"), std::string::npos) << r.out;
    EXPECT_TRUE(r.out.starts_with("Activity history for X-9 (3 entries):\n")) << r.out;

    r = t.run({"issue", "history", "X-9", "--category", "SummaryCategory", "--limit", "3", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> added;
    // The JSON form lists the same three entries, oldest first, by their added values.
    for (const auto& a : Json::parse(r.out)) added.push_back(a["added"].get<std::string>());
    EXPECT_EQ(added, (std::vector<std::string>{"s-148", "s-149", "s-150"}));
}

// A linked issue and a user carry none of a value's names: the history shows
// the readable id, the full name or the login, never the database id.
TEST(TrackerAsDocumented, HistoryNamesLinkedIssuesAndUsers) {
    TrackerData d = three_issues();
    auto* issue = d.mutable_issue("X-9");
    // The link has no removed value and one added issue carrying both its database id and its
    // readable id.
    record_activity(d, *issue, "LinksCategory", "relates to", nullptr,
                    Json::array(
                        {Json{{"id", "2-16"}, {"idReadable", "X-10"}, {"summary", "Tenth"}, {"$type", "Issue"}}}));
    record_activity(d, *issue, "CustomFieldCategory", "Assignee",
                    Json::array({Json{{"id", "1-1"}, {"login", "jane"}, {"fullName", "Jane Doe"}, {"$type", "User"}}}),
                    Json::array({Json{{"id", "1-2"}, {"login", "sam"}, {"fullName", ""}, {"$type", "User"}}}));
    TrackerHome t(std::move(d));

    const RunResult r = t.run({"issue", "history", "X-9"});
    ASSERT_EQ(r.status, 0) << r.err;
    // A null removed value prints as "-", and the linked issue shows by its readable id.
    EXPECT_NE(r.out.find(" - -> X-10\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" Jane Doe -> sam\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("$type"), std::string::npos) << r.out;
}

// The board names its current sprint; the issue's sprint views mark it.
TEST(TrackerAsDocumented, IssueSprintViewsMarkTheSprintTheBoardNames) {
    // Each case sets what the board names and whether the sprints carry isCurrent themselves,
    // together with the marks expected on the issue's two sprints.
    struct Case {
        const char* name;
        std::string named;  // the board's currentSprint
        bool carry_flag;    // the tracker sends isCurrent (Sprint 2 flagged)
        bool first_current, second_current;
    };
    const std::vector<Case> cases = {
        {"the board names the second sprint", "109-2", false, false, true},
        {"the board names the first sprint", "109-1", false, true, false},
        {"the board names none", "", false, false, false},
        {"the tracker flags the second sprint", "", true, false, true},
    };
    // For example, mark(true, "Sprint 2") gives "* Sprint 2 [current]\n" and mark(false, "Sprint
    // 1") gives "  Sprint 1\n".
    const auto mark = [](bool current, const char* name) {
        return fmt::format("{}{}{}\n", current ? "* " : "  ", name, current ? " [current]" : "");
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TrackerData d = three_issues();
        d.boards[0].currentSprint = c.named;
        d.sprints_carry_is_current = c.carry_flag;
        TrackerHome t(std::move(d));

        RunResult r = t.run({"issue", "sprint", "show", "X-10"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "Sprints for issue 'X-10':\n" + mark(c.first_current, "Sprint 1") +
                             mark(c.second_current, "Sprint 2"));

        r = t.run({"issue", "sprint", "show", "X-10", "--json"});
        ASSERT_EQ(r.status, 0) << r.err;
        const Json sprints = Json::parse(r.out);
        ASSERT_EQ(sprints.size(), 2u) << r.out;
        EXPECT_EQ(sprints[0]["isCurrent"], c.first_current);
        EXPECT_EQ(sprints[1]["isCurrent"], c.second_current);
        // The board relation used to find the current sprint must not leak into the printed JSON.
        EXPECT_FALSE(has(r.out, "agile")) << r.out;

        r = t.run({"issue", "inspect", "X-10", "--json"});
        ASSERT_EQ(r.status, 0) << r.err;
        const Json inspected = Json::parse(r.out);
        // The inspect view's second sprint carries the same mark as the sprint view.
        EXPECT_EQ(inspected["sprints"][1]["isCurrent"], c.second_current);
        EXPECT_FALSE(has(r.out, "agile")) << r.out;

        r = t.run({"issue", "inspect", "X-10"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(has(r.out, "  - Sprint 2 [current]\n"), c.second_current) << r.out;
    }
}

TEST(TrackerAsDocumented, NullTextAndAuthorReadAsEmptyAndUnknown) {
    TrackerData d = three_issues();
    // The first item has null text; the second has an empty author login.
    d.work_items["X-10"] = {{"8-1", k0302, 30, "30m", "jane", std::nullopt}, {"8-2", k0302, 60, "1h", "", "Reviewed"}};
    TrackerHome t(std::move(d));

    RunResult r = t.run({"work", "list", "X-10", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Null text reads as an empty string and the empty author as an empty login, rather than as a
    // decode failure.
    EXPECT_TRUE(has(r.out, R"("text": "")")) << r.out;
    EXPECT_TRUE(has(r.out, R"("login": "")")) << r.out;
    EXPECT_TRUE(has(r.out, R"("text": "Reviewed")")) << r.out;

    r = t.run({"work", "list", "X-10"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The table shows an empty author as "unknown" and a known login by its full name.
    EXPECT_TRUE(has(r.out, "| unknown ")) << r.out;
    EXPECT_TRUE(has(r.out, "| Jane Doe ")) << r.out;

    r = t.run({"issue", "inspect", "X-10"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, "1h unknown: Reviewed\n")) << r.out;
    // The inspect line for null text ends with nothing after the colon.
    EXPECT_TRUE(has(r.out, "30m Jane Doe: \n")) << r.out;
    EXPECT_FALSE(has(r.out, "decode")) << r.out;
}

// Neither sprint is dated and neither name ends in a number, so without the
// board's word the first listed, "Second sprint", would be taken.
TEST(TrackerAsDocumented, TheBoardNamesItsCurrentSprint) {
    struct Case {
        const char* name;
        std::string named;  // the board's currentSprint
        std::string current;
    };
    const std::vector<Case> cases = {
        {"the board names the first sprint", "109-1", "First sprint"},
        {"the board names none", "", "Second sprint"},
        {"the board names a sprint not on it", "109-9", "Second sprint"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TrackerData d = three_issues();
        // Second sprint is listed first on the board Main, and the board's currentSprint comes
        // from the case.
        d.boards = {{"108-1",
                     "Main",
                     {},
                     {{"109-2", "Second sprint", "", std::nullopt, std::nullopt, false, false},
                      {"109-1", "First sprint", "", std::nullopt, std::nullopt, false, false}},
                     c.named}};
        // The configuration names Main as the board, so the sprint commands below need no --board.
        TrackerHome t(std::move(d), "board_name: Main\n");

        RunResult r = t.run({"sprint", "current"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, fmt::format("Current sprint for board 'Main': {}\n", c.current));

        r = t.run({"sprint", "list"});
        ASSERT_EQ(r.status, 0) << r.err;
        if (c.named == "109-1") {
            // Only a sprint the board names gets the current mark in the list; the fallback to the
            // first listed sprint marks nothing.
            EXPECT_EQ(r.out, "Sprints in board 'Main':\n  Second sprint\n* First sprint [current]\n");
        } else {
            EXPECT_EQ(r.out, "Sprints in board 'Main':\n  Second sprint\n  First sprint\n");
        }

        // With no sprint given, the issue is put into the sprint taken as current, and the message
        // names it and its board.
        r = t.run({"issue", "sprint", "set", "X-9"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, fmt::format("Sprint updated for X-9 -> {} (Main).\n", c.current));
    }
}

// The sprint the tracker sends back carries no isCurrent; the board read
// before the write names its current sprint.
TEST(TrackerAsDocumented, SprintUpdateMarksTheSprintTheBoardNames) {
    TrackerData d = three_issues();
    // The board names 109-2, which is Sprint 2, as its current sprint.
    d.boards[0].currentSprint = "109-2";
    TrackerHome t(std::move(d), "board_name: Main\n");

    for (const auto& [sprint, current] : {std::pair{"Sprint 2", true}, std::pair{"Sprint 1", false}}) {
        SCOPED_TRACE(sprint);
        const RunResult r = t.run({"sprint", "update", sprint, "--start", "2026-03-02", "--json"});
        ASSERT_EQ(r.status, 0) << r.err;
        // The sprint the update returns is marked current only when it is the one the board names.
        EXPECT_EQ(Json::parse(r.out)["isCurrent"], current) << r.out;
    }
    const RunResult r = t.run({"sprint", "create", "--name", "Sprint 3", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    // A newly created sprint is not the one the board names, so it is not current.
    EXPECT_EQ(Json::parse(r.out)["isCurrent"], false) << r.out;
}

// The project declares Priority an "EnumProjectCustomField", set on an issue
// as the "SingleEnumIssueCustomField" already sent: the tracker's refusal of
// the value is the answer, with no second try under another type.
TEST(TrackerAsDocumented, SetFieldShowsTheRefusalOfAnUnknownValue) {
    TrackerHome t;
    const std::string refusal = R"({"error":"bad_request","error_description":"Unknown value Urgent"})";
    // The first POST to the issue is answered with a 400 carrying the refusal.
    t.tracker.script("POST", "/api/issues/DEMO-2", {Reply::json(refusal, 400)});

    const RunResult r = t.run({"issue", "set-field", "DEMO-2", "Priority", "Urgent"});
    EXPECT_EQ(r.status, 1);
    // A single cause prints without an index, followed by the tracker's body verbatim.
    EXPECT_EQ(r.err, "Error: set Priority on DEMO-2\n\nCaused by:\n    HTTP 400 from " + t.tracker.url() +
                         "/api/issues/DEMO-2?fields=idReadable,customFields(name,value(name)): " + refusal + "\n");
    // Only the one POST is made; no second try under another field type follows the refusal.
    EXPECT_EQ(targets_from(t, "/api/issues/DEMO-2"),
              std::vector<std::string>{"/api/issues/DEMO-2?fields=idReadable,customFields(name,value(name))"});
}

// The tracker identifies a user by the login: once the enum type is refused
// and the project declares Assignee a user field, the login is what is sent.
TEST(TrackerAsDocumented, SetFieldNamesAUserByTheLogin) {
    TrackerHome t;
    const RunResult r = t.run({"issue", "set-field", "DEMO-2", "Assignee", "sam.lee"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Assignee updated for DEMO-2 -> sam.lee.\n");
    std::vector<std::string> bodies;
    for (const auto& req : t.tracker.requests())
        if (req.method == "POST") bodies.push_back(req.body);
    // Two POSTs are expected: the first with the enum type and then the one naming the user.
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(
        bodies[1],
        R"({"customFields":[{"name":"Assignee","$type":"SingleUserIssueCustomField","value":{"login":"sam.lee"}}]})");
    std::lock_guard lock(t.store->mutex);
    // The stored field now holds the login sent.
    EXPECT_EQ(t.store->data.issue("DEMO-2")->field("Assignee")->value.value("login", ""), "sam.lee");
}

// A simple, text or period field holds no named value: after the enum type is
// refused nothing more is sent, the field keeps its value, and the report is
// the tracker's refusal and a line naming a command that sets the field.
TEST(TrackerAsDocumented, SetFieldSendsNoValueNameToAFieldThatHoldsNone) {
    TrackerData d = sample_data();
    d.mutable_issue("DEMO-2")->fields.push_back({"Notes", "TextIssueCustomField", Json{{"text", "kept"}}});
    d.mutable_issue("DEMO-2")->fields.push_back({"Due", "SimpleIssueCustomField", Json(1793610000000)});
    // The project declares Notes a text field and Due a simple field, so the command can tell why
    // the enum type was refused.
    for (const auto& [name, type] : {std::pair{"Notes", "TextProjectCustomField"}, {"Due", "SimpleProjectCustomField"}})
        d.project_custom_fields["0-1"].push_back(
            Json{{"field", Json{{"name", name}, {"$type", "CustomField"}}}, {"$type", type}});
    TrackerHome t(std::move(d));
    const std::string path = "/api/issues/DEMO-2?fields=idReadable,customFields(name,value(name))";

    struct Case {
        std::string field;
        std::string value;
        std::string cause;
    };
    const std::vector<Case> cases = {
        {"Notes", "ship it",
         "Notes is a text field and takes no named value; set it with vorn issue apply DEMO-2 -c 'Notes ship it'"},
        {"Due", "2026-12-01",
         "Due is a simple field (number, date or string) and takes no named value; set it with vorn issue apply "
         "DEMO-2 -c 'Due 2026-12-01'"},
        {"Estimation", "90",
         "Estimation is a period field and takes no named value; set it with vorn issue set-estimation DEMO-2 90"},
        {"Spent time", "1h",
         "Spent time is a period field and takes no named value; set it with vorn issue apply DEMO-2 -c 'Spent "
         "time 1h'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // The value is copied under the lock, and the block ends it before the command runs.
        Json before;
        {
            std::lock_guard lock(t.store->mutex);
            before = t.store->data.issue("DEMO-2")->field(c.field)->value;
        }
        t.tracker.clear_requests();
        const RunResult r = t.run({"issue", "set-field", "DEMO-2", c.field, c.value});
        EXPECT_EQ(r.status, 1);
        // The refusal is built with the same JSON dump that produces the tracker's answer, so the
        // texts match exactly.
        const std::string refusal = Json{{"error", "bad_request"},
                                         {"error_description",
                                          "Incompatible field type SingleEnumIssueCustomField for " + c.field}}
                                        .dump();
        // With two causes each line is numbered: the tracker's refusal first, then the hint naming
        // a command that sets the field.
        EXPECT_EQ(r.err, "Error: set " + c.field + " on DEMO-2\n\nCaused by:\n    0: HTTP 400 from " + t.tracker.url() +
                             path + ": " + refusal + "\n    1: " + c.cause + "\n");
        EXPECT_EQ(r.out, "");
        // A single request per case: nothing is sent after the enum type is refused.
        EXPECT_EQ(targets_from(t, "/api/issues/DEMO-2"), std::vector<std::string>{path});
        std::lock_guard lock(t.store->mutex);
        // The field keeps the value it had before the run.
        EXPECT_EQ(t.store->data.issue("DEMO-2")->field(c.field)->value, before);
    }
}

// The commands against a fake tracker that answers as the documented one
// does: a collection asked for without $top gives its first 42 entries only,
// sprints carry no isCurrent (the board names its current sprint), and a work
// item's text and author may be null.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/core.h>

#include "commands_support.hpp"

using namespace vorn::testing;

namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The requests whose target begins with `prefix`.
std::vector<std::string> targets_from(const TrackerHome& t, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& target : t.targets())
        if (target.starts_with(prefix)) out.push_back(target);
    return out;
}

}  // namespace

TEST(TrackerAsDocumented, TheFiftiethProjectIsFound) {
    TrackerData d = three_issues();
    for (int i = 1; i <= 50; ++i)
        d.projects.push_back({fmt::format("0-{}", i), fmt::format("P{}", i), fmt::format("Project {}", i), "", false, ""});
    TrackerHome t(std::move(d));

    RunResult r = t.run({"project", "show", "P50"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, "short name:  P50\n")) << r.out;
    const std::string projects = "/api/admin/projects?fields=id,shortName,name,description,archived,"
                                 "leader(id,login,fullName,email,banned)";
    EXPECT_EQ(t.targets(), std::vector<std::string>{projects + "&$top=100&$skip=0"});

    r = t.run({"issue", "create", "--project", "P50", "--summary", "In the last project"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::lock_guard lock(t.store->mutex);
    EXPECT_NE(t.store->data.issue("P50-1"), nullptr);
}

TEST(TrackerAsDocumented, BoardsAreReadInPagesOfAHundred) {
    TrackerData d = three_issues();
    d.boards.clear();
    for (int i = 1; i <= 120; ++i)
        d.boards.push_back({fmt::format("108-{}", i), fmt::format("Board {}", i), {},
                            {{fmt::format("109-{}", i), fmt::format("Sprint of {}", i), "", std::nullopt, std::nullopt,
                              false, false}}});
    TrackerHome t(std::move(d));

    RunResult r = t.run({"sprint", "list", "--board", "Board 120"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Sprints in board 'Board 120':\n  Sprint of 120\n");
    EXPECT_EQ(targets_from(t, "/api/agiles?"),
              (std::vector<std::string>{"/api/agiles?fields=id,name,currentSprint(id)&$top=100&$skip=0",
                                        "/api/agiles?fields=id,name,currentSprint(id)&$top=100&$skip=100"}));

    r = t.run({"board", "list", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, "\"name\": \"Board 120\"")) << r.out;
    EXPECT_FALSE(has(r.out, "currentSprint"));
}

TEST(TrackerAsDocumented, InspectShowsTheNewestOfManyComments) {
    TrackerData d = three_issues();
    auto* issue = d.mutable_issue("X-10");
    for (int i = 1; i <= 150; ++i)
        issue->comments.push_back({fmt::format("4-{}", i), k0302 + i * 60000, fmt::format("c-{:03}", i), "jane"});
    TrackerHome t(std::move(d));

    const RunResult r = t.run({"issue", "inspect", "X-10"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (int i = 146; i <= 150; ++i) EXPECT_TRUE(has(r.out, fmt::format("c-{}", i))) << r.out;
    EXPECT_FALSE(has(r.out, "c-145"));
    EXPECT_FALSE(has(r.out, "c-042"));
    const std::string comments = "/api/issues/X-10/comments?fields=id,created,updated,text,author(login,fullName)";
    EXPECT_EQ(targets_from(t, "/api/issues/X-10/comments"),
              (std::vector<std::string>{comments + "&$top=100&$skip=0", comments + "&$top=100&$skip=100"}));
}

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
    EXPECT_TRUE(has(r.out, "w-001")) << r.out;
    EXPECT_TRUE(has(r.out, "w-130")) << r.out;

    r = t.run({"work", "check", "--date", "2026-03-02"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "- X-9: Ninth\n- A-1: First\n");
    const std::string dates = "/api/issues/X-10/timeTracking/workItems?fields=date";
    EXPECT_EQ(targets_from(t, dates),
              (std::vector<std::string>{dates + "&$top=100&$skip=0", dates + "&$top=100&$skip=100"}));
    // The issue query has no page size of its own and stays as it is.
    EXPECT_EQ(targets_from(t, "/api/issues?"),
              std::vector<std::string>{"/api/issues?fields=idReadable,summary,updated&query=for:me"});
}

TEST(TrackerAsDocumented, NullTextAndAuthorReadAsEmptyAndUnknown) {
    TrackerData d = three_issues();
    d.work_items["X-10"] = {{"8-1", k0302, 30, "30m", "jane", std::nullopt},
                            {"8-2", k0302, 60, "1h", "", "Reviewed"}};
    TrackerHome t(std::move(d));

    RunResult r = t.run({"work", "list", "X-10", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, R"("text": "")")) << r.out;
    EXPECT_TRUE(has(r.out, R"("login": "")")) << r.out;
    EXPECT_TRUE(has(r.out, R"("text": "Reviewed")")) << r.out;

    r = t.run({"work", "list", "X-10"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, "| unknown ")) << r.out;
    EXPECT_TRUE(has(r.out, "| Jane Doe ")) << r.out;

    r = t.run({"issue", "inspect", "X-10"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, "1h unknown: Reviewed\n")) << r.out;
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
        d.boards = {{"108-1", "Main", {},
                     {{"109-2", "Second sprint", "", std::nullopt, std::nullopt, false, false},
                      {"109-1", "First sprint", "", std::nullopt, std::nullopt, false, false}},
                     c.named}};
        TrackerHome t(std::move(d), "board_name: Main\n");

        RunResult r = t.run({"sprint", "current"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, fmt::format("Current sprint for board 'Main': {}\n", c.current));

        r = t.run({"sprint", "list"});
        ASSERT_EQ(r.status, 0) << r.err;
        if (c.named == "109-1") {
            EXPECT_EQ(r.out, "Sprints in board 'Main':\n  Second sprint\n* First sprint [current]\n");
        } else {
            EXPECT_EQ(r.out, "Sprints in board 'Main':\n  Second sprint\n  First sprint\n");
        }

        r = t.run({"issue", "sprint", "set", "X-9"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, fmt::format("Sprint updated for X-9 -> {} (Main).\n", c.current));
    }
}

// The bundled fake tracker, which the demo runs against, keeps what the
// commands tell it: links show in `issue inspect` from both ends, tag and link
// changes show in `issue history`, and a deleted issue's number is never
// given out again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands_support.hpp"

using namespace vorn::testing;

namespace {

// The "Links:" part of the issue's inspect view.
std::string links_of(const TrackerHome& t, const std::string& issue) {
    const RunResult r = t.run({"issue", "inspect", issue});
    EXPECT_EQ(r.status, 0) << r.err;
    const auto at = r.out.find("Links:\n");
    return at == std::string::npos ? r.out : r.out.substr(at + 7);
}

void ok(const TrackerHome& t, const std::vector<std::string>& args) {
    const RunResult r = t.run(args);
    ASSERT_EQ(r.status, 0) << r.err;
}

// One line per activity: category, field, removed -> added, as --json gives them.
std::vector<std::string> history_of(const TrackerHome& t, const std::string& issue) {
    const RunResult r = t.run({"issue", "history", issue, "--json"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> out;
    for (const auto& a : nlohmann::ordered_json::parse(r.out))
        out.push_back(a["category"]["id"].get<std::string>() + " " + a["field"]["name"].get<std::string>() + " " +
                      a["removed"].dump() + " -> " + a["added"].dump());
    return out;
}

}  // namespace

TEST(TrackerState, LinksShowInInspectFromBothEndsUntilUnlinkedOrDeleted) {
    TrackerHome t;
    ok(t, {"issue", "link", "DEMO-2", "DEMO-7", "--type", "depend"});
    ok(t, {"issue", "link", "DEMO-2", "DEMO-9"});  // relates to
    // The same link made from the other end is not a second one.
    ok(t, {"issue", "link", "DEMO-7", "DEMO-2", "--type", "is required for"});

    EXPECT_EQ(links_of(t, "DEMO-2"),
              "  - Relates: DEMO-9 Show sprint names in the issue table [resolved]\n"
              "  - Depend: DEMO-7 Retry reads after a 503 answer\n");
    EXPECT_EQ(links_of(t, "DEMO-7"), "  - Depend: DEMO-2 Crash when the config folder is missing\n");
    EXPECT_EQ(links_of(t, "DEMO-9"), "  - Relates: DEMO-2 Crash when the config folder is missing\n");
    const RunResult json = t.run({"issue", "inspect", "DEMO-7", "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    const auto links = nlohmann::ordered_json::parse(json.out)["links"];
    ASSERT_EQ(links.size(), 1u) << json.out;
    EXPECT_EQ(links[0]["linkType"]["targetToSource"], "is required for");
    EXPECT_EQ(links[0]["issues"][0]["idReadable"], "DEMO-2");

    // Unlinked from the other end.
    ok(t, {"issue", "unlink", "DEMO-7", "DEMO-2", "--type", "is required for"});
    EXPECT_EQ(links_of(t, "DEMO-2"), "  - Relates: DEMO-9 Show sprint names in the issue table [resolved]\n");
    EXPECT_EQ(links_of(t, "DEMO-7"), "  (none)\n");
    // A deleted issue takes its links with it.
    ok(t, {"issue", "delete", "DEMO-9", "--yes"});
    EXPECT_EQ(links_of(t, "DEMO-2"), "  (none)\n");
}

TEST(TrackerState, HistoryRecordsTagAndLinkChanges) {
    TrackerHome t;
    ok(t, {"issue", "tag", "add", "DEMO-2", "needs-review"});
    ok(t, {"issue", "link", "DEMO-2", "DEMO-7", "--type", "depend"});
    ok(t, {"issue", "tag", "remove", "DEMO-2", "needs-review"});
    ok(t, {"issue", "unlink", "DEMO-2", "DEMO-7", "--type", "depends on"});

    const std::string tag = R"([{"name":"needs-review","$type":"Tag"}])";
    const std::string demo7 = R"([{"id":"1-7","idReadable":"DEMO-7","$type":"Issue"}])";
    const std::string demo2 = R"([{"id":"1-2","idReadable":"DEMO-2","$type":"Issue"}])";
    EXPECT_EQ(history_of(t, "DEMO-2"), (std::vector<std::string>{
                                           "TagsCategory tags null -> " + tag,
                                           "LinksCategory depends on null -> " + demo7,
                                           "TagsCategory tags " + tag + " -> null",
                                           "LinksCategory depends on " + demo7 + " -> null",
                                       }));
    // The other end records the change in its own wording.
    EXPECT_EQ(history_of(t, "DEMO-7"), (std::vector<std::string>{
                                           "LinksCategory is required for null -> " + demo2,
                                           "LinksCategory is required for " + demo2 + " -> null",
                                       }));

    // A refused change records nothing.
    const RunResult r = t.run({"issue", "tag", "remove", "DEMO-2", "needs-review"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(history_of(t, "DEMO-2").size(), 4u);
}

TEST(TrackerState, ADeletedIssuesNumberIsNeverGivenAgain) {
    TrackerHome t;  // DEMO-12 is the project's highest number
    ok(t, {"issue", "delete", "DEMO-12", "--yes"});
    for (const std::string expected : {"DEMO-13", "DEMO-14"}) {
        SCOPED_TRACE(expected);
        const RunResult r = t.run({"issue", "create", "--project", "DEMO", "--summary", "Again"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "Created " + expected + ": Again\n");
        ok(t, {"issue", "delete", expected, "--yes"});
    }
}

// The issue commands that read one issue, through the built binary against
// the fake tracker: inspect (the text view, its fallbacks and the side
// requests that become warnings, the JSON document), history (categories,
// dates, paging, the listing) and get-field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/core.h>

#include "commands_support.hpp"
#include "support/refusals.hpp"

using namespace vorn::testing;

namespace {

// The activities read for X-9 with the fields the history command asks for; each case appends its
// categories, dates and paging.
const std::string kActivityPath =
    "/api/issues/X-9/activities?fields=id,timestamp,author(login,fullName),category(id),field(name,customField(name)),"
    "added(name,id,localizedName,shortName,text,idReadable,fullName,login),"
    "removed(name,id,localizedName,shortName,text,idReadable,fullName,login)";

// `n` activities in the tracker's JSON, ids from `first` on.
std::string activities_json(int n, int first = 0) {
    // Every entry shares one timestamp (listed as 2024-01-01 00:00) and CommentsCategory; ids run
    // from a<first> on, e.g. n=2 and first=100 give a100 and a101. The comma goes before every
    // entry except the first.
    std::string out = "[";
    for (int i = 0; i < n; ++i)
        out += fmt::format(R"({}{{"id":"a{}","timestamp":1704067200000,"author":{{"login":"jane"}},)"
                           R"("category":{{"id":"CommentsCategory"}},"field":null,"added":null,"removed":null}})",
                           i ? "," : "", first + i);
    return out + "]";
}

// Collects the keys in iteration order, so tests can assert the order of a JSON document's keys.
std::vector<std::string> keys(const Json& object) {
    std::vector<std::string> out;
    for (auto it = object.begin(); it != object.end(); ++it) out.push_back(it.key());
    return out;
}

}  // namespace

TEST(IssueInspect, TextViewWithFallbacksLastFiveCommentsAndASkippedLink) {
    TrackerHome t(three_issues());
    // The description uses CRLF, State has an empty string value, Assignee(s) has two people, and
    // there is no Priority or Spent time field, which exercises every fallback.
    t.tracker.script("GET", "/api/issues/X-1", {Reply::json(R"J({"idReadable":"X-1","summary":"Sum",
        "description":"a\r\nb\n","customFields":[
          {"name":"Type","value":{"name":"Bug"}},
          {"name":"State","value":""},
          {"name":"Assignee(s)","value":[{"login":"a","fullName":"Ann"},{"login":"b","fullName":"Bob"}]},
          {"name":"Estimation","value":{"minutes":90,"presentation":"1h 30m"}}]})J")});
    // Seven two-line comments: c4 lacks created, c5 has a login with an empty fullName, c6 has an
    // empty author, and the rest name Jane Doe; only the last five are shown.
    std::string comments = "[";
    for (int i = 1; i <= 7; ++i)
        comments += fmt::format(R"({}{{"id":"c{}",{}"text":"note {}\nmore","author":{}}})", i > 1 ? "," : "", i,
                                i == 4 ? "" : R"("created":1704067200000,)", i,
                                i == 5   ? R"({"login":"sam","fullName":""})"
                                : i == 6 ? "{}"
                                         : R"({"fullName":"Jane Doe"})");
    t.tracker.script("GET", "/api/issues/X-1/comments", {Reply::json(comments + "]")});
    // The second work item has zero minutes, an empty presentation and no author.
    t.tracker.script("GET", "/api/issues/X-1/timeTracking/workItems",
                     {Reply::json(
                         R"([{"date":1704153600000,"duration":{"minutes":90},"author":{"login":"jane"},"text":"w1"},
                                      {"date":1704153600000,"duration":{"minutes":0,"presentation":""},"author":{},"text":"w2"}])")});
    t.tracker.script("GET", "/api/issues/X-1/sprints",
                     {Reply::json(
                         R"([{"id":"s1","name":"Sprint 1"},{"id":"s2","name":"Sprint 2","isCurrent":true}])")});
    // The first entry is not an object and becomes a warning; Depend is used because its
    // localizedName is empty; the nameless type falls back to targetToSource; the entry with no
    // issues prints nothing.
    t.tracker.script("GET", "/api/issues/X-1/links", {Reply::json(R"(["not a link",
        {"linkType":{"name":"Depend","localizedName":"","targetToSource":"is required for"},
         "issues":[{"idReadable":"X-2","summary":"Two","resolved":1704153600000}]},
        {"linkType":{"name":"","targetToSource":"parent of"},"issues":[{"idReadable":"X-3","summary":"Three"}]},
        {"linkType":{"name":""},"issues":[]}])")});

    const RunResult r = t.run({"issue", "inspect", "X-1"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The issue and its four side lists (comments, work items, sprints, links) are read over one
    // reused connection.
    EXPECT_EQ(t.tracker.request_count(), 5u);
    EXPECT_EQ(t.tracker.connection_count(), 1u);
    // Missing or empty fields show N/A, CRLF splits into lines, comment lines are joined with
    // spaces, a missing date shows "-", and authors fall back from fullName to login to "unknown";
    // an empty duration leaves a double space.
    const std::string head =
        "X-1: Sum\n"
        "\n"
        "Description:\n"
        "  a\n"
        "  b\n"
        "\n"
        "Fields:\n"
        "  Type:        Bug\n"
        "  State:       N/A\n"
        "  Priority:    N/A\n"
        "  Assignee:    Ann, Bob\n"
        "  Estimation:  1h 30m\n"
        "  Spent time:  N/A\n"
        "\n"
        "Sprints:\n"
        "  - Sprint 1\n"
        "  - Sprint 2 [current]\n"
        "\n"
        "Recent comments:\n"
        "  - 2024-01-01 00:00 Jane Doe: note 3 more\n"
        "  - - Jane Doe: note 4 more\n"
        "  - 2024-01-01 00:00 sam: note 5 more\n"
        "  - 2024-01-01 00:00 unknown: note 6 more\n"
        "  - 2024-01-01 00:00 Jane Doe: note 7 more\n"
        "\n"
        "Recent work items:\n"
        "  - 2024-01-02 00:00 1h 30m jane: w1\n"
        "  - 2024-01-02 00:00  unknown: w2\n"
        "\n"
        "Links:\n"
        "  - Depend: X-2 Two [resolved]\n"
        "  - parent of: X-3 Three\n"
        "\n"
        "Warnings:\n"
        "  - links: skipped entry 0: ";
    // Only the start of the warning is fixed, since the text after "skipped entry 0: " comes from
    // the JSON reader; the count below ensures it is the last line.
    EXPECT_TRUE(r.out.starts_with(head)) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), std::count(head.begin(), head.end(), '\n') + 1) << r.out;
}

TEST(IssueInspect, FailedSideRequestsBecomeWarningsInTextAndJson) {
    TrackerHome t(three_issues());
    // The warning quotes the full URL, including fields and paging, so it is built here from the
    // fake's address.
    const std::string comments_url =
        t.tracker.url() +
        "/api/issues/X-9/comments?fields=id,created,updated,text,author(login,fullName)&$top=100&$skip=0";
    for (const bool json : {false, true}) {
        SCOPED_TRACE(json);
        // Both failures are scripted again before each pass.
        t.tracker.script("GET", "/api/issues/X-9/comments", {Reply::text(403, "no comments for you")});
        t.tracker.script("GET", "/api/issues/X-9/sprints", {Reply::text(404, "gone")});
        const RunResult r = t.run(json ? std::vector<std::string>{"issue", "inspect", "X-9", "--json"}
                                       : std::vector<std::string>{"issue", "inspect", "X-9"});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string comments_warning = "comments: HTTP 403 from " + comments_url + ": no comments for you";
        if (!json) {
            // Failed side lists print "(none)", and their warnings come last, in request order:
            // comments, then sprints.
            EXPECT_NE(r.out.find("Recent comments:\n  (none)\n"), std::string::npos) << r.out;
            EXPECT_NE(r.out.find("Sprints:\n  (none)\n"), std::string::npos) << r.out;
            EXPECT_TRUE(r.out.ends_with("\nWarnings:\n  - " + comments_warning + "\n  - sprints: HTTP 404 from " +
                                        t.tracker.url() +
                                        "/api/issues/X-9/sprints?fields=id,name,isCurrent,start,finish,archived,"
                                        "agile(currentSprint(id))&$top=100&$skip=0: gone\n"))
                << r.out;
            continue;
        }
        // The JSON keeps a fixed key order, trims the issue to four keys, turns a failed list into
        // an empty array, and uses the same warning strings as the text view.
        const Json doc = Json::parse(r.out);
        EXPECT_EQ(keys(doc),
                  (std::vector<std::string>{"issue", "comments", "workItems", "sprints", "links", "warnings"}));
        EXPECT_EQ(keys(doc["issue"]),
                  (std::vector<std::string>{"idReadable", "summary", "description", "customFields"}));
        EXPECT_EQ(doc["comments"], Json::array());
        ASSERT_EQ(doc["warnings"].size(), 2u);
        EXPECT_EQ(doc["warnings"][0], comments_warning);
    }
}

TEST(IssueInspect, AFailedIssueRequestFailsWithNoSideRequests) {
    TrackerHome t(three_issues());
    const RunResult r = t.run({"issue", "inspect", "NOPE-1", "--json"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with("Error: inspect issue\n\nCaused by:\n    HTTP 404 from ")) << r.err;
    EXPECT_EQ(r.out, "");
    // After the issue read fails, none of the side requests are made.
    EXPECT_EQ(t.tracker.request_count(), 1u);
}

TEST(IssueHistory, RequestsCarryCategoriesAndDatesAndPageByOneHundred) {
    // The categories sent when none are given, comma-separated and encoded as %2C.
    const std::string defaults =
        "&categories=IssueCreatedCategory%2CCustomFieldCategory%2CSummaryCategory%2CDescriptionCategory%2C"
        "ProjectCategory%2CCommentsCategory%2CLinksCategory%2CTagsCategory%2CSprintCategory%2C"
        "AttachmentsCategory%2CWorkItemCategory";
    struct Case {
        std::vector<std::string> options;
        std::vector<std::string> pages;  // activity counts of the scripted pages
        std::vector<std::string> targets;
        std::string heading;
    };
    // Dates become millisecond start/end bounds, --limit trims the fetched entries (3 returned, 1
    // listed), and repeated --category values are joined with commas, with spaces encoded as %20.
    const std::vector<Case> cases = {
        {{},
         {"0"},
         {kActivityPath + defaults + "&reverse=true&$top=100&$skip=0"},
         "No activities for X-9 in the requested window.\n"},
        {{"--category", "CommentsCategory", "--since", "2024-01-01", "--until", "2024-01-02", "--limit", "1"},
         {"3"},
         {kActivityPath +
          "&categories=CommentsCategory&start=1704067200000&end=1704153600000&reverse=true&$top=100&$skip=0"},
         "Activity history for X-9 (1 entries):\n"},
        {{"--category", "A B", "--category", "C"},
         {"2"},
         {kActivityPath + "&categories=A%20B%2CC&reverse=true&$top=100&$skip=0"},
         "Activity history for X-9 (2 entries):\n"},
        // A full page within the limit asks for the next; an empty one ends it.
        {{"--limit", "150"},
         {"100", "0"},
         {kActivityPath + defaults + "&reverse=true&$top=100&$skip=0",
          kActivityPath + defaults + "&reverse=true&$top=100&$skip=100"},
         "Activity history for X-9 (100 entries):\n"},
        {{"--limit", "100"},
         {"100"},
         {kActivityPath + defaults + "&reverse=true&$top=100&$skip=0"},
         "Activity history for X-9 (100 entries):\n"},
        {{"--limit", "150"},
         {"100", "100"},
         {kActivityPath + defaults + "&reverse=true&$top=100&$skip=0",
          kActivityPath + defaults + "&reverse=true&$top=100&$skip=100"},
         "Activity history for X-9 (150 entries):\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.targets.back());
        TrackerHome t(three_issues());
        std::vector<Reply> pages;
        for (std::size_t i = 0; i < c.pages.size(); ++i)
            pages.push_back(Reply::json(activities_json(std::stoi(c.pages[i]), static_cast<int>(i) * 100)));
        t.tracker.script("GET", "/api/issues/X-9/activities", pages);
        std::vector<std::string> args{"issue", "history", "X-9"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const RunResult r = t.run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(t.targets(), c.targets);
        EXPECT_TRUE(r.out.starts_with(c.heading)) << r.out.substr(0, 200);
    }
}

TEST(IssueHistory, ListingSummarizesChangesAndPadsColumnsWithoutCutting) {
    TrackerHome t(three_issues());
    // 70 characters come out as 57 plus "...", i.e. the value is cut to 60 characters.
    const std::string long_text(70, 'x');
    // Newest first, as the tracker answers when asked to reverse.
    t.tracker.script("GET", "/api/issues/X-9/activities", {Reply::json(R"([
      {"id":"4","timestamp":1704078000000,"author":{"login":"ann"},"category":{"id":"CustomFieldCategory"},
       "field":{"name":""},"removed":[],"added":[90, true]},
      {"id":"3","timestamp":1704074400000,"author":{},"category":{"id":"SummaryCategory"},"field":null,
       "removed":"short","added":")" + long_text + R"("},
      {"id":"2","timestamp":1704070800000,"author":{"fullName":"Maximilian Alexander Long-Name"},
       "category":{"id":"CustomFieldCategory"},"field":{"name":"State"},"removed":[{"localizedName":"Offen","name":"Open"}],
       "added":{"text":"","name":"Done"}},
      {"id":"1","timestamp":1704067200000,"author":{"login":"jane","fullName":""},"category":{"id":"TagsCategory"},
       "field":{"name":"tags"},"added":[{"name":"ux","id":"t1"},{"shortName":"UI","name":"ui"}],"removed":null}])")});
    const RunResult r = t.run({"-q", "issue", "history", "X-9"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Empty or null fields and removals show "-"; localizedName beats name, shortName beats name,
    // and an empty text falls back to name; scalars print as they are; the long author pushes the
    // later columns right instead of being cut.
    EXPECT_EQ(r.out,
              "Activity history for X-9 (4 entries):\n"
              "\n"
              "  2024-01-01 00:00 jane                      TagsCategory           tags           - -> ux, UI\n"
              "  2024-01-01 01:00 Maximilian Alexander Long-Name CustomFieldCategory    State          Offen -> Done\n"
              "  2024-01-01 02:00 unknown                   SummaryCategory        -              short -> " +
                  std::string(57, 'x') +
                  "...\n"
                  "  2024-01-01 03:00 ann                       CustomFieldCategory    -              - -> 90, true\n");
}

TEST(IssueHistory, JsonIsTheRecordListAndBadArgumentsSendNothing) {
    TrackerHome t(three_issues());
    t.tracker.script("GET", "/api/issues/X-9/activities", {Reply::json("[]")});
    const RunResult empty = t.run({"issue", "history", "X-9", "--json"});
    EXPECT_EQ(empty.status, 0) << empty.err;
    // An empty history in JSON is just an empty array.
    EXPECT_EQ(empty.out, "[]\n");

    t.tracker.script("GET", "/api/issues/X-9/activities", {Reply::json(activities_json(1))});
    const RunResult one = t.run({"issue", "history", "X-9", "--json"});
    // The printed record has author.fullName "", although activities_json gives only a login.
    EXPECT_EQ(
        one.out,
        "[\n  {\n    \"id\": \"a0\",\n    \"timestamp\": 1704067200000,\n    \"author\": {\n      \"login\": \"jane\",\n"
        "      \"fullName\": \"\"\n    },\n    \"category\": {\n      \"id\": \"CommentsCategory\"\n    },\n"
        "    \"field\": null,\n    \"added\": null,\n    \"removed\": null\n  }\n]\n");
    t.tracker.clear_requests();

    // Each option is refused before any request: --limit must be at least 1, and dates must be
    // zero-padded YYYY-MM-DD.
    const std::vector<Refusal> cases = {
        {{"--limit", "0"}, "Error: --limit must be at least 1\n"},
        {{"--since", "2024-1-1"}, "Error: --since\n\nCaused by:\n    expected YYYY-MM-DD, got `2024-1-1`\n"},
        {{"--since", "2024-01-01", "--until", "yesterday"},
         "Error: --until\n\nCaused by:\n    expected YYYY-MM-DD, got `yesterday`\n"},
    };
    expect_refused_before_any_request(t.home, t.tracker, {"issue", "history", "X-9"}, cases);
}

TEST(IssueGetField, PrintsTheDisplayTextOrTheDocumentAndIgnoresQuiet) {
    TrackerData d = three_issues();
    // An extra issue X-5 whose Labels field holds two enum values, to cover a multi-value field.
    TrackerIssue labelled = make_issue("X-5", "Labelled", "Bug", "Open", nullptr, 0, 0);
    labelled.fields.push_back(
        {"Labels", "MultiEnumIssueCustomField", Json::array({enum_value("ux"), enum_value("ui")})});
    d.add_issue(std::move(labelled));
    TrackerHome t(std::move(d));
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // In text, a multi-value field prints the compact JSON of its values.
    const std::string labels =
        R"([{"name":"ux","$type":"EnumBundleElement"},{"name":"ui","$type":"EnumBundleElement"}])";
    // A name prints alone, a null value prints an empty line, and JSON gives field, value, type
    // and raw; type is the value's $type, or empty for null and arrays.
    const std::vector<Case> cases = {
        {{"X-9", "State"}, "In Progress\n"},
        {{"X-9", "Estimation"}, "\n"},
        {{"X-5", "Labels"}, labels + "\n"},
        {{"X-9", "Estimation", "--json"},
         "{\n  \"field\": \"Estimation\",\n  \"value\": null,\n  \"type\": \"\",\n  \"raw\": null\n}\n"},
        {{"X-9", "State", "--json"},
         "{\n  \"field\": \"State\",\n  \"value\": \"In Progress\",\n  \"type\": \"StateBundleElement\",\n"
         "  \"raw\": {\n    \"name\": \"In Progress\",\n    \"$type\": \"StateBundleElement\"\n  }\n}\n"},
        {{"X-5", "Labels", "--json"},
         "{\n  \"field\": \"Labels\",\n  \"value\": " + Json(labels).dump() +
             ",\n  \"type\": \"\",\n  \"raw\": [\n"
             "    {\n      \"name\": \"ux\",\n      \"$type\": \"EnumBundleElement\"\n    },\n"
             "    {\n      \"name\": \"ui\",\n      \"$type\": \"EnumBundleElement\"\n    }\n  ]\n}\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1]);
        // -q goes in front of every case and does not change what get-field prints.
        std::vector<std::string> args{"-q", "issue", "get-field"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = t.run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
    // Field names match exactly, case included.
    const RunResult wrong_case = t.run({"issue", "get-field", "X-9", "state"});
    EXPECT_EQ(wrong_case.status, 1);
    EXPECT_EQ(wrong_case.err, "Error: custom field 'state' not found on X-9\n");
    // An unknown issue fails while fetching its custom fields, so the context is "fetch custom
    // fields".
    const RunResult missing = t.run({"issue", "get-field", "NOPE-1", "State"});
    EXPECT_TRUE(missing.err.starts_with("Error: fetch custom fields\n\nCaused by:\n    HTTP 404 from ")) << missing.err;
}

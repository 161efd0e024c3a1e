// `vorn list` through the built binary against the fake tracker: the requests
// it sends, the table and count line, the JSON form, paging, the warning for
// an issue whose sprints cannot be read, and the error reports.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "commands_support.hpp"

using namespace vorn::testing;

namespace {

// Percent-encoded default search text. It is sent when no --query and no filter options are given,
// and also when --query is only blanks.
const std::string kDefaultQuery = "query=%23Unresolved%20for%3Ame";

// Builds an expected issue-search target: the shared field list, then the query, then a paging
// suffix. The suffix carries its own leading '&', so a case can expect only $skip, as in
// page(kDefaultQuery, "&$skip=50"), or only $top.
std::string page(const std::string& query, const std::string& paging) {
    return "/api/issues?" + kSearchFields + "&" + query + paging;
}
// Each listed issue gets its own sprint request, always the first page of 100 with only id and
// name.
std::string sprints_of(const std::string& id) {
    return "/api/issues/" + id + "/sprints?fields=id,name&$top=100&$skip=0";
}

}  // namespace

TEST(ListCommand, DefaultSearchPagesSprintsAndTheGroupedTable) {
    TrackerHome t(three_issues());
    const RunResult r = t.run({"list"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // One page (shorter than 100), then each issue's sprints in the server's order.
    EXPECT_EQ(t.targets(), (std::vector<std::string>{page(kDefaultQuery, "&$top=100&$skip=0"), sprints_of("X-10"),
                                                     sprints_of("X-9"), sprints_of("A-1")}));
    // Every request, search and sprint alike, must carry the configured bearer token and ask for
    // JSON.
    for (const auto& req : t.tracker.requests()) {
        EXPECT_EQ(req.header("Authorization"), "Bearer " + kToken);
        EXPECT_EQ(req.header("Accept"), "application/json");
    }
    // All five requests share a single connection to the tracker.
    EXPECT_EQ(t.tracker.connection_count(), 1u);
    // The server sent X-10, X-9, A-1, but the table lists A-1, X-9, X-10. X-9 ahead of X-10 shows
    // the order is not plain text comparison. Missing values print as N/A, several sprints are
    // joined with ", ", and the count line follows the table.
    EXPECT_EQ(r.out,
              "+---+------+------+-------------+------------+------------+--------------------+----------+-------+\n"
              "| # | ID   | Type | Status      | Estimation | Spent Time | Sprint             | Assignee | Title |\n"
              "+=================================================================================================+\n"
              "| 1 | A-1  | Task | Open        | 1d         | N/A        | Sprint 2           | Jane Doe | First |\n"
              "|---+------+------+-------------+------------+------------+--------------------+----------+-------|\n"
              "| 2 | X-9  | N/A  | In Progress | N/A        | N/A        | N/A                | Jane Doe | Ninth |\n"
              "|---+------+------+-------------+------------+------------+--------------------+----------+-------|\n"
              "| 3 | X-10 | Bug  | Open        | 1h 30m     | 30m        | Sprint 1, Sprint 2 | Jane Doe | Tenth |\n"
              "+---+------+------+-------------+------------+------------+--------------------+----------+-------+\n"
              "3 issues\n");

    // With grouping turned off, rows keep the server's order. This is checked by where each row
    // first appears in the output.
    const RunResult none = t.run({"list", "--group-by", "none"});
    ASSERT_EQ(none.status, 0) << none.err;
    const auto x10 = none.out.find("| X-10 "), x9 = none.out.find("| X-9 "), a1 = none.out.find("| A-1 ");
    EXPECT_TRUE(x10 < x9 && x9 < a1) << none.out;
}

TEST(ListCommand, WalksPagesOfOneHundredUntilAShortPageOnOneConnection) {
    struct Case {
        std::size_t issues;
        std::vector<std::string> skips;
    };
    // 0 issues gives one empty page. 100 issues fill the first page, so a page at skip 100 must
    // still be asked for to see it is short. 250 issues end on a 50-issue page at skip 200.
    const std::vector<Case> cases = {
        {0, {"0"}},
        {100, {"0", "100"}},  // a full last page needs one more, empty, page
        {250, {"0", "100", "200"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.issues);
        TrackerHome t(generated_data(c.issues));
        const RunResult r = t.run({"list"});
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> pages;
        std::size_t sprint_requests = 0;
        // Search pages start with "/api/issues?"; every other target is one issue's sprint
        // request.
        for (const auto& target : t.targets()) {
            if (target.starts_with("/api/issues?")) pages.push_back(target);
            else ++sprint_requests;
        }
        std::vector<std::string> expected;
        for (const auto& skip : c.skips) expected.push_back(page(kDefaultQuery, "&$top=100&$skip=" + skip));
        EXPECT_EQ(pages, expected);
        EXPECT_EQ(sprint_requests, c.issues);
        EXPECT_EQ(t.tracker.connection_count(), 1u);
        // Even zero issues end in a count line ("0 issues"). Only the first 300 characters are
        // shown on failure, to keep big tables out of the log.
        EXPECT_TRUE(r.out.ends_with("\n" + std::to_string(c.issues) + " issues\n")) << r.out.substr(0, 300);
    }
}

TEST(ListCommand, SearchTextAndPagingOptionsShapeTheFirstRequest) {
    struct Case {
        std::vector<std::string> args;
        std::string extra_yaml;
        std::string first_target;
    };
    // --skip or --top alone sends only that parameter, and --top 0 is passed through rather than
    // replaced. A query is trimmed and replaces the default. --include-resolved drops the default
    // text, and the filters are appended joined by spaces. The configured board name is trimmed ("
    // Main " becomes Main) before going into the sprint clause.
    const std::vector<Case> cases = {
        {{"--skip", "50"}, "", page(kDefaultQuery, "&$skip=50")},
        {{"--top", "0"}, "", page(kDefaultQuery, "&$top=0")},
        {{"--top", "2", "--skip", "1"}, "", page(kDefaultQuery, "&$top=2&$skip=1")},
        {{"--query", "  Type: Bug  "}, "", page("query=Type%3A%20Bug", "&$top=100&$skip=0")},
        {{"--query", "   "}, "", page(kDefaultQuery, "&$top=100&$skip=0")},
        {{"--include-resolved", "-a", "unassigned", "-t", "Bug"},
         "",
         page("query=assignee%3A%20unassigned%20Type%3A%20Bug", "&$top=100&$skip=0")},
        {{"--sprint", "Sprint 2"},
         "board_name: '  Main '\n",
         page("query=%23Unresolved%20for%3Ame%20Board%20Main%3A%20%7BSprint%202%7D", "&$top=100&$skip=0")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        // extra_yaml is added to the instance configuration; the sprint case needs it for
        // board_name.
        TrackerHome t(three_issues(), c.extra_yaml);
        std::vector<std::string> args{"list"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = t.run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const auto targets = t.targets();
        ASSERT_FALSE(targets.empty());
        EXPECT_EQ(targets.front(), c.first_target);
        // A single page request when --top or --skip is given.
        std::size_t pages = 0;
        // A bool adds 0 or 1. With --top or --skip, only one page is fetched even when it comes
        // back full.
        for (const auto& target : targets) pages += target.starts_with("/api/issues?");
        EXPECT_EQ(pages, 1u);
    }
}

TEST(ListCommand, JsonFormFlattensFieldsAndAddsRawFieldsOnRequest) {
    TrackerData d = three_issues();
    TrackerHome t(std::move(d));
    // --top 1 yields only X-10, the server's first issue. Custom fields become top-level keys
    // holding display strings such as "1h 30m", while sprints stay full objects.
    const RunResult r = t.run({"list", "--json", "--top", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "[\n"
              "  {\n"
              "    \"idReadable\": \"X-10\",\n"
              "    \"summary\": \"Tenth\",\n"
              "    \"Type\": \"Bug\",\n"
              "    \"State\": \"Open\",\n"
              "    \"Priority\": \"Normal\",\n"
              "    \"Assignee\": \"Jane Doe\",\n"
              "    \"Estimation\": \"1h 30m\",\n"
              "    \"Spent time\": \"30m\",\n"
              "    \"sprints\": [\n"
              "      {\n"
              "        \"id\": \"109-1\",\n"
              "        \"name\": \"Sprint 1\",\n"
              "        \"isCurrent\": false,\n"
              "        \"start\": null,\n"
              "        \"finish\": null,\n"
              "        \"archived\": false\n"
              "      },\n"
              "      {\n"
              "        \"id\": \"109-2\",\n"
              "        \"name\": \"Sprint 2\",\n"
              "        \"isCurrent\": false,\n"
              "        \"start\": null,\n"
              "        \"finish\": null,\n"
              "        \"archived\": false\n"
              "      }\n"
              "    ]\n"
              "  }\n"
              "]\n");

    // --skip 1 picks X-9, which has no sprints and a null Type. --custom-fields adds the raw
    // customFields array after sprints.
    const RunResult raw = t.run({"list", "--json", "--custom-fields", "--top", "1", "--skip", "1"});
    ASSERT_EQ(raw.status, 0) << raw.err;
    // The raw values as the tracker sent them (projected to the listing's fields).
    EXPECT_NE(raw.out.find("    \"sprints\": [],\n    \"customFields\": [\n      {\n        \"name\": \"Type\",\n"
                           "        \"value\": null\n      },\n"),
              std::string::npos)
        << raw.out;
    EXPECT_NE(raw.out.find("\"value\": {\n          \"name\": \"In Progress\",\n"
                           "          \"$type\": \"StateBundleElement\"\n        }"),
              std::string::npos)
        << raw.out;

    // A search with no matches prints an empty JSON array, not a message.
    const RunResult empty = t.run({"list", "--json", "--query", "nothing-matches-this"});
    ASSERT_EQ(empty.status, 0) << empty.err;
    EXPECT_EQ(empty.out, "[]\n");
}

TEST(ListCommand, AnIssueWhoseSprintsFailIsKeptWithAWarning) {
    for (const bool json : {false, true}) {
        SCOPED_TRACE(json ? "json" : "table");
        TrackerHome t(three_issues());
        // Only X-9's sprint request is answered with a 404 text body. The other issues' sprints
        // still load.
        t.tracker.script("GET", "/api/issues/X-9/sprints", {Reply::text(404, "no such thing")});
        std::vector<std::string> args{"list"};
        if (json) args.push_back("--json");
        const RunResult r = t.run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        // The warning is a log line on standard output, before the result.
        const std::string first = r.out.substr(0, r.out.find('\n'));
        // The issue field may be written with or without quotes, so the pattern makes the quote
        // optional.
        EXPECT_TRUE(std::regex_search(first, std::regex(" WARN vorn::vorn::api: could not fetch sprints for issue; "
                                                        "continuing .*issue=\"?X-9")))
            << first;
        // The warning carries the full failing URL and the response body.
        EXPECT_NE(first.find("HTTP 404 from " + t.tracker.url() + sprints_of("X-9") + ": no such thing"),
                  std::string::npos)
            << first;
        // Everything after the warning line must be the usual result, unchanged apart from X-9's
        // sprints.
        const std::string result = r.out.substr(first.size() + 1);
        if (json) {
            EXPECT_TRUE(result.starts_with("[\n")) << result;
            EXPECT_NE(result.find("\"idReadable\": \"X-9\""), std::string::npos);
        } else {
            // X-9 keeps its row; its sprint column shows N/A, just as for an issue with no
            // sprints.
            EXPECT_NE(result.find("| 2 | X-9  | N/A  | In Progress | N/A        | N/A        | N/A                |"),
                      std::string::npos)
                << result;
            EXPECT_TRUE(result.ends_with("3 issues\n"));
        }
    }
}

TEST(ListCommand, ErrorReportsNameTheStepAndPrintNothing) {
    TrackerHome t(three_issues());
    // Error messages name the full URL, so the expectation prefixes the tracker's address.
    const std::string page_url = t.tracker.url() + page(kDefaultQuery, "&$top=100&$skip=0");

    // The tracker's answer is reported under the step that asked.
    t.tracker.script("GET", "/api/issues", {Reply::text(403, "down")});
    RunResult r = t.run({"list"});
    EXPECT_EQ(r.status, 1);
    // The default paged walk reports the "fetch issues" step. With --top, the single request is
    // reported as "fetch issues page".
    EXPECT_EQ(r.err, "Error: fetch issues\n\nCaused by:\n    HTTP 403 from " + page_url + ": down\n");
    EXPECT_EQ(r.out, "");

    t.tracker.script("GET", "/api/issues", {Reply::text(400, "bad query")});
    r = t.run({"list", "--top", "5"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: fetch issues page\n\nCaused by:\n    HTTP 400 from " + t.tracker.url() +
                         page(kDefaultQuery, "&$top=5") + ": bad query\n");
    EXPECT_EQ(r.out, "");

    // A second page failing fails the whole listing: nothing is printed.
    TrackerHome big(generated_data(150));
    // Hand-builds a full first page of 100 issues, shaped like a search reply, so the walk goes on
    // to a second page.
    Json first_page = Json::array();
    for (std::size_t i = 0; i < 100; ++i) {
        const auto& issue = big.store->data.issues()[i];
        first_page.push_back(project_fields(big.store->data.issue_json(issue), kSearchFields.substr(7)));
    }
    // The first search request gets the full page and the second gets a 404.
    big.tracker.script("GET", "/api/issues", {Reply::json(first_page.dump()), Reply::text(404, "gone")});
    r = big.run({"list"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: fetch issues\n\nCaused by:\n    HTTP 404 from " + big.tracker.url() +
                         page(kDefaultQuery, "&$top=100&$skip=100") + ": gone\n");
    // The first page succeeded, yet standard output is empty: output is only written after every
    // page has arrived.
    EXPECT_EQ(r.out, "");

    // A token the tracker does not accept.
    TrackerHome wrong(three_issues());
    // Rewrites the instance with a token the tracker rejects, giving a 401 on the first search.
    wrong.home.write_instance("work", wrong.tracker.url(), "not-the-token");
    r = wrong.run({"list"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with("Error: fetch issues\n\nCaused by:\n    HTTP 401 from " + wrong.tracker.url()))
        << r.err;

    // The builder refuses a sprint without a board: nothing is sent.
    TrackerHome no_board(three_issues());
    // --sprint with no board configured is refused before any request, with a hint on how to set a
    // board.
    r = no_board.run({"list", "--sprint", "Sprint 1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "Error: sprint filter requires a board: pass --board or set `config set board <name>`\n"
              "hint: list takes no --board; set one with 'vorn config set board <name>' ('vorn board list' names "
              "them)\n");
    EXPECT_EQ(no_board.tracker.request_count(), 0u);

    // The client rule: a URL without a token sends nothing.
    TrackerHome no_token(three_issues());
    // An empty token is refused locally before any request is sent.
    no_token.home.write_instance("work", no_token.tracker.url(), "");
    r = no_token.run({"list"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: url and token must be set; run 'vorn auth login --base-url <url>'\n");
    EXPECT_EQ(no_token.tracker.request_count(), 0u);
}

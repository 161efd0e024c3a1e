// `vorn board list` and the `user` group through the built binary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands_support.hpp"

using namespace vorn::testing;

namespace {
// The field list each user request carries; the expected targets below append it, so a change to
// the requested fields shows up in every case at once.
const std::string kUserFields = "fields=id,login,fullName,email,banned";
}

// Covers the table and JSON forms of `board list`, the table for zero boards, and a refused fetch
// that exits 1 with nothing on standard output.
TEST(BoardCommand, ListsBoardsAsTableOrJson) {
    TrackerHome t;  // the sample data: two boards
    RunResult r = t.run({"board", "list"});
    ASSERT_EQ(r.status, 0) << r.err;
    // One page request (100 per page, starting at 0) holds both sample boards; a second page would
    // show up here as a second target.
    EXPECT_EQ(t.targets(), std::vector<std::string>{"/api/agiles?fields=id,name&$top=100&$skip=0"});
    // Each column is as wide as its longest cell plus padding (the name column fits "Website
    // Kanban"), the header is closed by a single run of '=' across the full width, and rows are
    // split by '-' lines.
    EXPECT_EQ(r.out,
              "+----------------+-------+\n"
              "| BOARD NAME     | ID    |\n"
              "+========================+\n"
              "| Demo Board     | 108-1 |\n"
              "|----------------+-------|\n"
              "| Website Kanban | 108-2 |\n"
              "+----------------+-------+\n");

    r = t.run({"board", "list", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "[\n  {\n    \"id\": \"108-1\",\n    \"name\": \"Demo Board\"\n  },\n"
              "  {\n    \"id\": \"108-2\",\n    \"name\": \"Website Kanban\"\n  }\n]\n");

    // A separate home built from the sample data with the boards removed, so the first home's
    // tracker keeps its two boards for the refusal check below.
    TrackerData none = sample_data();
    none.boards.clear();
    TrackerHome empty(std::move(none));
    r = empty.run({"board", "list"});
    ASSERT_EQ(r.status, 0) << r.err;
    // With no rows, the header and closing rule remain and the columns shrink to the header
    // widths.
    EXPECT_EQ(r.out, "+------------+----+\n| BOARD NAME | ID |\n+=================+\n+------------+----+\n");

    // From here on every GET on /api/agiles answers 403; the report names the step, then the full
    // URL with its query, then the reply body.
    t.tracker.always("GET", "/api/agiles", Reply::text(403, "no boards for you"));
    r = t.run({"board", "list"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: fetch agile boards\n\nCaused by:\n    HTTP 403 from " + t.tracker.url() +
                         "/api/agiles?fields=id,name&$top=100&$skip=0: no boards for you\n");
    EXPECT_EQ(r.out, "");
}

// Each case clears the recorded requests, runs `user` plus its arguments, and checks both the
// printed text and that exactly one request with the expected target was sent.
TEST(UserCommand, MeListAndShowInTextForm) {
    TrackerHome t(three_issues());  // jane (Jane Doe) and sam (no full name, banned)
    struct Case {
        std::vector<std::string> args;
        std::string target;
        std::string out;
    };
    // `list` defaults to $top=50; an empty --query adds no query parameter while "no body" is sent
    // percent-encoded as no%20body; no matches prints a sentence instead of an empty table; `show`
    // prints aligned labels with blanks for missing values.
    const std::vector<Case> cases = {
        {{"me"}, "/api/users/me?" + kUserFields, "jane (Jane Doe)\n"},
        {{"list"},
         "/api/users?" + kUserFields + "&$top=50",
         "+-------+-----------+------------------+\n"
         "| LOGIN | FULL NAME | EMAIL            |\n"
         "+======================================+\n"
         "| jane  | Jane Doe  | jane@example.com |\n"
         "|-------+-----------+------------------|\n"
         "| sam   |           |                  |\n"
         "+-------+-----------+------------------+\n"},
        {{"list", "--query", "", "--top", "1"},
         "/api/users?" + kUserFields + "&$top=1",
         "+-------+-----------+------------------+\n"
         "| LOGIN | FULL NAME | EMAIL            |\n"
         "+======================================+\n"
         "| jane  | Jane Doe  | jane@example.com |\n"
         "+-------+-----------+------------------+\n"},
        {{"list", "--query", "no body"},
         "/api/users?" + kUserFields + "&$top=50&query=no%20body",
         "No users matched.\n"},
        {{"show", "sam"},
         "/api/users/sam?" + kUserFields,
         "login:     sam\nfull name: \nemail:     \nbanned:    true\nid:        1-2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        // Without this, targets() would also hold the requests of the earlier cases.
        t.tracker.clear_requests();
        std::vector<std::string> args{"user"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = t.run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(t.targets(), std::vector<std::string>{c.target});
    }

    // The token's user without a full name: the login alone.
    TrackerData d = three_issues();
    d.me = "sam";
    TrackerHome sam(std::move(d));
    const RunResult r = sam.run({"user", "me"});
    ASSERT_EQ(r.status, 0) << r.err;
    // With no full name, `user me` drops the parenthesised part, e.g. "sam" rather than "sam ()".
    EXPECT_EQ(r.out, "sam\n");
}

TEST(UserCommand, JsonForms) {
    TrackerHome t(three_issues());
    const std::string jane =
        "{\n  \"id\": \"1-1\",\n  \"login\": \"jane\",\n  \"fullName\": \"Jane Doe\",\n"
        "  \"email\": \"jane@example.com\",\n  \"banned\": false\n}";
    RunResult r = t.run({"user", "me", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, jane + "\n");
    r = t.run({"user", "show", "jane", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, jane + "\n");
    // A query that matches nobody gives an empty JSON array here, not the "No users matched."
    // sentence of the text form.
    r = t.run({"user", "list", "--json", "--query", "zzz"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "[]\n");
    r = t.run({"user", "list", "--json", "--top", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    // In the list, the single-user object sits one level deeper: two spaces follow every line end
    // of it, and the array opens with "[\n  ".
    std::string indented;
    for (char ch : jane) {
        indented += ch;
        if (ch == '\n') indented += "  ";
    }
    EXPECT_EQ(r.out, "[\n  " + indented + "\n]\n");
}

TEST(UserCommand, ErrorReports) {
    TrackerHome t(three_issues());
    // A login that does not exist, percent-encoded in the path and named as typed.
    RunResult r = t.run({"user", "show", "no body"});
    EXPECT_EQ(r.status, 1);
    // The step names the login as typed, the URL carries it encoded, and the 404 reply body
    // follows the URL verbatim.
    EXPECT_EQ(r.err, "Error: get user no body\n\nCaused by:\n    HTTP 404 from " + t.tracker.url() +
                         "/api/users/no%20body?" + kUserFields +
                         ": {\"error\":\"Not Found\",\"error_description\":\"User with id no body not found\"}\n");
    EXPECT_EQ(r.out, "");

    // Both user routes refuse from here on; `me` and `list` report different step names ("fetch
    // /users/me" and "list users").
    t.tracker.always("GET", "/api/users/me", Reply::text(403, "oops"));
    t.tracker.always("GET", "/api/users", Reply::text(403, "oops"));
    r = t.run({"user", "me"});
    EXPECT_EQ(r.err, "Error: fetch /users/me\n\nCaused by:\n    HTTP 403 from " + t.tracker.url() + "/api/users/me?" +
                         kUserFields + ": oops\n");
    r = t.run({"user", "list"});
    EXPECT_EQ(r.err, "Error: list users\n\nCaused by:\n    HTTP 403 from " + t.tracker.url() + "/api/users?" +
                         kUserFields + "&$top=50: oops\n");

    // The configuration's own error comes first, before the client rule.
    TempHome home;
    r = home.run({"user", "show", "jane", "--instance", "missing"});
    EXPECT_EQ(r.status, 1);
    // Only the prefix is compared; the rest of the message is left open.
    EXPECT_TRUE(r.err.starts_with("Error: load instance 'missing' from ")) << r.err;
    // An instance without a token: the client rule, nothing sent.
    TrackerHome no_token(three_issues());
    // The "work" instance gets the tracker's URL but an empty token.
    no_token.home.write_instance("work", no_token.tracker.url(), "");
    for (const std::string sub : {"me", "list"}) {
        r = no_token.run({"user", sub});
        EXPECT_EQ(r.err, "Error: url and token must be set; run 'vorn auth login --base-url <url>'\n");
    }
    r = no_token.run({"board", "list"});
    EXPECT_EQ(r.err, "Error: url and token must be set; run 'vorn auth login --base-url <url>'\n");
    r = no_token.run({"search", "x"});
    EXPECT_EQ(r.err, "Error: url and token must be set; run 'vorn auth login --base-url <url>'\n");
    // No request at all, so the token check runs before any connection for user, board and search
    // alike.
    EXPECT_EQ(no_token.tracker.request_count(), 0u);
}

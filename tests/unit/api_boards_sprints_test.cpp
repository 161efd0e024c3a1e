/*
 * Tests the board and sprint calls: building the sprint JSON body, exact-name lookup of sprints
 * and boards, paging through a board's sprints, and the create, update and list calls that chain a
 * board lookup with sprint reads and a POST. Pure helpers are tested without a tracker, while the
 * BoardsSprints fixture serves a board list holding duplicate and case-different names. The
 * expected request lists show the order of calls: the board list first, then every sprint page,
 * then any POST. Error cases count how far that chain got before it stopped.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "support/api_test_support.hpp"
#include "tracker/api/boards_sprints.hpp"
#include "tracker/api/paging.hpp"

using vorn::testing::api_error_of;
using vorn::testing::Reply;
using vorn::testing::Request;
using vorn::testing::sent;
using vorn::testing::TrackerTest;
using vorn::tracker::ApiError;
using vorn::tracker::models::Millis;
using vorn::tracker::models::Sprint;
namespace api = vorn::tracker::api;

namespace {

// Two boards are named "Team" and one "team"; lookup takes the first exact match, so "Team" is
// 108-1 and the later 108-4 is never chosen.
constexpr const char* kBoards = R"([{"id":"108-1","name":"Team"},{"id":"108-2","name":"team"},
    {"id":"108-3","name":"Ops Board"},{"id":"108-4","name":"Team"}])";
// The sprint path of board 108-3, "Ops Board", which every sprint test uses.
constexpr const char* kSprintPath = "/api/agiles/108-3/sprints";
// The answer to create and update. It says archived is true, which no request sends, so a test can
// tell that the returned value comes from the answer.
constexpr const char* kSprintAnswer =
    R"({"id":"109-9","name":"S9","isCurrent":false,"start":1,"finish":2,"archived":true})";

// The request line of one sprint page at the given skip; the page size is fixed at 100.
std::string page_target(const std::string& board, int skip) {
    return fmt::format("GET /api/agiles/{}/sprints?fields=id,name,isCurrent,start,finish&$top=100&$skip={}", board,
                       skip);
}

// `count` sprints named "S<first>".."S<first+count-1>", without "archived".
std::string sprint_page(int first, int count) {
    // ordered_json keeps keys in insertion order, so the dumped page is predictable.
    auto page = nlohmann::ordered_json::array();
    for (int i = first; i < first + count; ++i) {
        // Ids follow the index: sprint_page(100, 3) gives 109-100, 109-101 and 109-102.
        page.push_back({{"id", fmt::format("109-{}", i)}, {"name", fmt::format("S{}", i)}, {"isCurrent", false}});
    }
    return page.dump();
}

struct BoardsSprints : TrackerTest {
    void serve_boards() {
        tracker.on("GET", "/api/agiles", [](const Request&) { return Reply::json(kBoards); });
    }
};

Sprint sprint(std::string id, std::string name) {
    Sprint s;
    s.id = std::move(id);
    s.name = std::move(name);
    return s;
}

}  // namespace

TEST(SprintBody, MembersInOrderOnlyWhenGiven) {
    struct Case {
        std::optional<std::string> name;
        std::optional<Millis> start, finish;
        std::string json;
    };
    // A member is written only when its optional holds a value, always in the order name, start,
    // finish. An empty name and a negative time are values and are sent; braces in a name are
    // copied as text.
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, std::nullopt, "{}"},
        {"Sprint 1", 1700000000000, 1701000000000,
         R"({"name":"Sprint 1","start":1700000000000,"finish":1701000000000})"},
        {std::nullopt, std::nullopt, 5, R"({"finish":5})"},
        {"", -86400000, std::nullopt, R"({"name":"","start":-86400000})"},
        {" {x} ", std::nullopt, std::nullopt, R"({"name":" {x} "})"},
    };
    for (const auto& c : cases) EXPECT_EQ(api::build_sprint_body(c.name, c.start, c.finish).dump(), c.json);
}

TEST(FindSprintByName, FirstByteForByteMatch) {
    const std::vector<Sprint> sprints = {sprint("1", "Sprint"), sprint("2", "sprint"), sprint("3", "Sprint"),
                                         sprint("4", "caf\xC3\xA9")};
    struct Case {
        std::string name;
        std::optional<std::string> id;
    };
    // Matching is exact, case-sensitive and untrimmed: "Sprint" finds 1, not the later 3, and
    // "sprint" finds 2. A trailing blank, another case or the empty name finds nothing.
    const std::vector<Case> cases = {
        {"Sprint", "1"},          {"sprint", "2"},      {"Sprint ", std::nullopt},
        {"SPRINT", std::nullopt}, {"caf\xC3\xA9", "4"}, {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto found = api::find_sprint_by_name(sprints, c.name);
        // Compares ids only, mapping a miss to nullopt.
        EXPECT_EQ(found ? std::optional(found->id) : std::nullopt, c.id) << c.name;
    }
    // An empty list gives no match rather than an error.
    EXPECT_FALSE(api::find_sprint_by_name({}, "Sprint"));
}

// The step of every sprint read (fetch_all_sprints pages with "sprint"): a
// tracker that keeps sending full pages cannot make the reading start over.
TEST(SprintPaging, StepsByPageAndRefusesToWrapAround) {
    constexpr auto max = std::numeric_limits<std::uint32_t>::max();
    // From skip 0 the next skip is 100.
    EXPECT_EQ(api::next_page_skip(0, "sprint"), 100u);
    // From max - 100 the step lands exactly on max, which is still allowed.
    EXPECT_EQ(api::next_page_skip(max - 100, "sprint"), max);
    // From max - 99, adding 100 would need max + 1, so the step fails instead of wrapping to 0 and
    // reading from the start again.
    const auto e = api_error_of([] { api::next_page_skip(max - 99, "sprint"); });
    // The refusal is computed locally, so it carries no client error.
    EXPECT_EQ(e.client_error(), nullptr);
    // The message quotes the skip that could not step: 4294967295 - 99 = 4294967196.
    EXPECT_EQ(e.message(), "sprint pages go past the largest skip (4294967196)");
}

TEST_F(BoardsSprints, ResolveBoardTakesFirstExactName) {
    serve_boards();
    struct Case {
        std::string name;
        std::optional<std::string> id;
    };
    // The same rule as for sprints: exact, case-sensitive, first match; "ops board" and "Team "
    // find nothing.
    const std::vector<Case> cases = {
        {"Team", "108-1"},       {"team", "108-2"},           {"Ops Board", "108-3"},
        {"Team ", std::nullopt}, {"ops board", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& c : cases) {
        tracker.clear_requests();
        if (c.id) {
            const auto board = api::resolve_board(client, c.name);
            EXPECT_EQ(board.id, *c.id);
            EXPECT_EQ(board.name, c.name);
        } else {
            const auto e = api_error_of([&] { api::resolve_board(client, c.name); });
            // A missing board has its own error kind, so callers can tell it apart from request
            // errors.
            EXPECT_TRUE(std::holds_alternative<vorn::tracker::ApiError::BoardNotFound>(e.detail())) << e.debug();
            EXPECT_EQ(e.message(), fmt::format("board '{}' not found", c.name));
        }
        // Every lookup, found or not, costs exactly one board list request, which also asks for
        // the current sprint id.
        EXPECT_EQ(sent(tracker),
                  std::vector<std::string>{"GET /api/agiles?fields=id,name,currentSprint(id)&$top=100&$skip=0"})
            << c.name;
    }
}

TEST_F(BoardsSprints, FetchAllSprintsPagesUntilAShortPage) {
    struct Case {
        std::vector<int> pages;  // sprints served at skip 0, 100, 200, ...
        std::vector<int> skips;  // skips requested
        std::vector<std::string> first_ids_of_pages;
    };
    // Paging stops at the first page shorter than 100. An empty first page stops at once, and a
    // full page of 100 followed by an empty one takes two requests.
    const std::vector<Case> cases = {
        {{3}, {0}, {"109-0"}},
        {{0}, {0}, {}},
        {{100, 0}, {0, 100}, {"109-0"}},
        {{100, 100, 50}, {0, 100, 200}, {"109-0", "109-100", "109-200"}},
        // A page longer than asked for: the next skip still steps by 100, so
        // the overlap shows twice.
        {{120, 5}, {0, 100}, {"109-0", "109-100"}},
    };
    for (const auto& c : cases) {
        tracker.clear_requests();
        // One scripted reply per page, each starting at id 109-(page index * 100).
        std::vector<Reply> replies;
        for (std::size_t i = 0; i < c.pages.size(); ++i)
            replies.push_back(Reply::json(sprint_page(int(i) * 100, c.pages[i])));
        tracker.script("GET", kSprintPath, replies);

        const auto sprints = api::fetch_all_sprints(client, "108-3");

        std::vector<std::string> want_targets;
        for (int skip : c.skips) want_targets.push_back(page_target("108-3", skip));
        EXPECT_EQ(sent(tracker), want_targets);
        // The sprints of all pages are kept in page order, with no deduplication.
        std::size_t total = 0;
        for (int n : c.pages) total += std::size_t(n);
        ASSERT_EQ(sprints.size(), total);
        std::size_t at = 0;
        // The first sprint of each page sits at the sum of the earlier page lengths: with pages of
        // 120 and 5, the second page starts at index 120 with id 109-100.
        for (std::size_t i = 0; i < c.first_ids_of_pages.size(); ++i) {
            EXPECT_EQ(sprints[at].id, c.first_ids_of_pages[i]);
            at += std::size_t(c.pages[i]);
        }
        // The pages carry no "archived" member, so every sprint must read as not archived.
        for (const auto& s : sprints) EXPECT_FALSE(s.archived);
    }
}

TEST_F(BoardsSprints, FetchAllSprintsStopsWhenTheTrackerRepeatsAFullPage) {
    // Every request returns the same full page of 100 sprints, ids 109-0 to 109-99.
    tracker.always("GET", kSprintPath, Reply::json(sprint_page(0, 100)));
    const vorn::tracker::ApiError e = api_error_of([&] { api::fetch_all_sprints(client, "108-3"); });
    // The read at skip 100 matches the first page, so reading stops with this error after two
    // requests instead of asking forever.
    EXPECT_EQ(e.message(), "the tracker returned the same page again at skip 100");
    EXPECT_EQ(sent(tracker), (std::vector<std::string>{page_target("108-3", 0), page_target("108-3", 100)}));
    tracker.clear_faults();
}

TEST_F(BoardsSprints, FetchAllSprintsEncodesBoardIdAndFailsWithAnyPage) {
    // The first page is full, so a second request goes out, and its 403 fails the whole read.
    tracker.script("GET", "/api/agiles/{id}/sprints",
                   {Reply::json(sprint_page(0, 100)), Reply::text(403, "no access")});
    const auto e = api_error_of([&] { api::fetch_all_sprints(client, "a b/c"); });
    ASSERT_NE(e.client_error(), nullptr) << e.debug();
    EXPECT_EQ(e.client_error()->status(), 403);
    // The board id is encoded as one path segment in every page request.
    EXPECT_EQ(sent(tracker), (std::vector<std::string>{page_target("a%20b%2Fc", 0), page_target("a%20b%2Fc", 100)}));
}

TEST_F(BoardsSprints, ListBoardSprintsReadsTheNamedBoardAndFlagsItsCurrentSprint) {
    // This board list carries current sprint ids; Ops Board's is 109-1.
    tracker.on("GET", "/api/agiles", [](const Request&) {
        return Reply::json(R"([{"id":"108-1","name":"Team","currentSprint":{"id":"109-0"}},
            {"id":"108-3","name":"Ops Board","currentSprint":{"id":"109-1"}}])");
    });
    // Two sprints, 109-0 and 109-1, both marked not current by the page.
    tracker.on("GET", kSprintPath, [](const Request&) { return Reply::json(sprint_page(0, 2)); });
    const auto board = api::list_board_sprints(client, "Ops Board");
    ASSERT_EQ(board.sprints.size(), 2u);
    EXPECT_EQ(board.sprints[1].name, "S1");
    EXPECT_EQ(board.current_id, "109-1");
    EXPECT_FALSE(board.sprints[0].isCurrent);
    // isCurrent follows the board's current sprint id, not the page's own false.
    EXPECT_TRUE(board.sprints[1].isCurrent);
    EXPECT_EQ(sent(tracker),
              (std::vector<std::string>{"GET /api/agiles?fields=id,name,currentSprint(id)&$top=100&$skip=0",
                                        page_target("108-3", 0)}));

    tracker.clear_requests();
    const auto e = api_error_of([&] { api::list_board_sprints(client, "Nope"); });
    EXPECT_EQ(e.message(), "board 'Nope' not found");
    // An unknown board stops after the board list, and no sprint page is requested.
    EXPECT_EQ(tracker.request_count(), 1u);
}

TEST_F(BoardsSprints, CreateSprintPostsBodyToTheBoard) {
    serve_boards();
    tracker.on("POST", kSprintPath, [](const Request&) { return Reply::json(kSprintAnswer); });
    struct Case {
        std::string name;
        std::optional<Millis> start, finish;
        std::string body;
    };
    // The name is sent as given, padding included; a finish without a start is sent alone.
    const std::vector<Case> cases = {
        {"Sprint 10", std::nullopt, std::nullopt, R"({"name":"Sprint 10"})"},
        {"  Padded  ", 1700000000000, 1701209600000,
         R"({"name":"  Padded  ","start":1700000000000,"finish":1701209600000})"},
        {"S", std::nullopt, -1, R"({"name":"S","finish":-1})"},
    };
    for (const auto& c : cases) {
        tracker.clear_requests();
        const auto created = api::create_sprint(client, "Ops Board", c.name, c.start, c.finish);
        EXPECT_EQ(created.id, "109-9");
        EXPECT_TRUE(created.archived);  // the answer's own value
        const auto requests = tracker.requests();
        // The board list, then the POST to that board's sprints.
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[1].method, "POST");
        EXPECT_EQ(requests[1].target, "/api/agiles/108-3/sprints?fields=id,name,isCurrent,start,finish,archived");
        EXPECT_EQ(requests[1].body, c.body);
    }
}

TEST_F(BoardsSprints, CreateSprintErrors) {
    serve_boards();
    tracker.on("POST", kSprintPath, [](const Request&) { return Reply::text(500, "boom"); });
    struct Case {
        std::string board, name, message;
        std::size_t requests;
    };
    // Names that are empty, all whitespace or not valid UTF-8 are refused before any request. An
    // unknown board stops after the list. A 500 from the POST gives its error after two requests.
    const std::vector<Case> cases = {
        {"Ops Board", " \t ", "sprint name is required", 0},
        {"Ops Board", "", "sprint name is required", 0},
        {"Nope", "S1", "board 'Nope' not found", 1},
        // A failed POST is reported at once, not repeated.
        {"Ops Board", "S1",
         "HTTP 500 from " + tracker.url() +
             "/api/agiles/108-3/sprints?fields=id,name,isCurrent,start,finish,archived: boom",
         2},
        // A name that cannot travel as JSON is refused before the board lookup.
        {"Ops Board", "S\xff", "the request holds text that is not valid UTF-8", 0},
    };
    for (const auto& c : cases) {
        tracker.clear_requests();
        const auto e = api_error_of([&] { api::create_sprint(client, c.board, c.name, std::nullopt, std::nullopt); });
        EXPECT_EQ(e.message(), c.message);
        EXPECT_EQ(tracker.request_count(), c.requests) << c.message;
    }
}

TEST_F(BoardsSprints, UpdateSprintPostsGivenMembersToFirstNamedSprint) {
    serve_boards();
    // Two pages; "Dup" appears on both, the first one wins.
    auto first = nlohmann::ordered_json::parse(sprint_page(0, 100));
    // Sprint 109-42 on the first page and 109-100 on the second both become "Dup".
    first[42]["name"] = "Dup";
    auto second = nlohmann::ordered_json::parse(sprint_page(100, 3));
    second[0]["name"] = "Dup";
    // The handler picks the page by its $skip query and captures first and second by reference;
    // both outlive every call made in this test.
    tracker.on("GET", kSprintPath, [&](const Request& r) {
        return Reply::json(r.query_param("$skip") == "0" ? first.dump() : second.dump());
    });
    tracker.on("POST", "/api/agiles/108-3/sprints/{id}", [](const Request&) { return Reply::json(kSprintAnswer); });
    struct Case {
        std::string sprint;
        std::optional<std::string> name;
        std::optional<Millis> start, finish;
        std::string target_id, body;
    };
    // "Dup" goes to 109-42, the first match in page order. Only given members are written, and an
    // empty name is sent as a value.
    const std::vector<Case> cases = {
        {"Dup", std::nullopt, std::nullopt, 1701209600000, "109-42", R"({"finish":1701209600000})"},
        {"S101", "", std::nullopt, std::nullopt, "109-101", R"({"name":""})"},
        {"S102", "New", 10, 20, "109-102", R"({"name":"New","start":10,"finish":20})"},
    };
    for (const auto& c : cases) {
        tracker.clear_requests();
        const auto updated = api::update_sprint(client, "Ops Board", c.sprint, c.name, c.start, c.finish);
        // The result is the POST's answer, name S9, not the sprint that was found.
        EXPECT_EQ(updated.name, "S9");
        // Both pages are read even when the sprint sits on the first one, and only then is the
        // single POST sent to the sprint's id.
        EXPECT_EQ(sent(tracker),
                  (std::vector<std::string>{"GET /api/agiles?fields=id,name,currentSprint(id)&$top=100&$skip=0",
                                            page_target("108-3", 0), page_target("108-3", 100),
                                            "POST /api/agiles/108-3/sprints/" + c.target_id +
                                                "?fields=id,name,isCurrent,start,finish,archived"}));
        EXPECT_EQ(tracker.requests().back().body, c.body);
    }
}

TEST_F(BoardsSprints, UpdateSprintErrors) {
    serve_boards();
    // A short page of two, so one sprint request ends the read.
    tracker.on("GET", kSprintPath, [](const Request&) { return Reply::json(sprint_page(0, 2)); });
    tracker.on("POST", "/api/agiles/108-3/sprints/{id}", [](const Request&) { return Reply::text(400, "bad date"); });
    struct Case {
        std::string board, sprint;
        std::optional<std::string> name;
        std::string message;
        std::size_t requests;
    };
    // With no member given, the update is refused before any request. Each later failure adds one
    // request: the board list, the sprint page, then the POST. Sprint lookup is case-sensitive, so
    // "s0" is not found.
    const std::vector<Case> cases = {
        {"Ops Board", "S0", std::nullopt, "nothing to update: pass at least one of --name, --start, --finish", 0},
        {"Nope", "S0", "X", "board 'Nope' not found", 1},
        {"Ops Board", "s0", "X", "sprint 's0' not found on board 'Ops Board'", 2},
        {"Ops Board", "S0", "X",
         "HTTP 400 from " + tracker.url() +
             "/api/agiles/108-3/sprints/109-0?fields=id,name,isCurrent,start,finish,archived: bad date",
         3},
    };
    for (const auto& c : cases) {
        tracker.clear_requests();
        const auto e = api_error_of(
            [&] { api::update_sprint(client, c.board, c.sprint, c.name, std::nullopt, std::nullopt); });
        EXPECT_EQ(e.message(), c.message);
        EXPECT_EQ(tracker.request_count(), c.requests) << c.message;
    }
    tracker.clear_requests();
    const auto e = api_error_of(
        [&] { api::update_sprint(client, "Ops Board", "s0", "X", std::nullopt, std::nullopt); });
    // A missing sprint has its own error kind, like a missing board.
    EXPECT_TRUE(std::holds_alternative<vorn::tracker::ApiError::SprintNotFound>(e.detail())) << e.debug();
}

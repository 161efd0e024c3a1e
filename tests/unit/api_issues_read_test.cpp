/*
 * Tests the issue-reading calls of the tracker API against an in-process fake tracker, checking
 * both the exact request targets sent and the decoded results. Helpers register canned routes on
 * the fake (searches, sprints, activities, inspection parts), and the tests then compare the
 * `sent(tracker)` log, the encoded models, and the errors or warnings produced. The behaviours
 * pinned down are: page walking until a short page, one sprint request per searched issue, refusal
 * of ids such as `..`, and side failures during inspection becoming warnings. A log-capture guard
 * records warn and info events so their text and fields can be asserted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "support/api_test_support.hpp"
#include "util/log.hpp"
#include "tracker/api/issues_read.hpp"
#include "tracker/api_error.hpp"
#include "tracker/json_codec.hpp"

using vorn::testing::api_error_of;
using vorn::testing::FakeTracker;
using vorn::testing::Reply;
using vorn::testing::Request;
using vorn::testing::sent;
using vorn::testing::TrackerTest;
using vorn::tracker::ApiError;
using vorn::tracker::Client;
using vorn::tracker::ClientError;
using Json = nlohmann::ordered_json;
namespace api = vorn::tracker::api;
namespace models = vorn::tracker::models;

namespace {

// Expected search target up to the query; each case appends the percent-encoded query and any
// `$top`/`$skip` parameters after `query=`.
const std::string kSearch =
    "/api/issues?fields=idReadable,summary,customFields(name,value(login,fullName,presentation,name)),"
    "assignee(fullName,login)&query=";
// Expected activity target for issue ABC-12 before the filter and paging parameters, which tests
// append as `&categories`, `&start`, `&end`, then `&reverse=true&$top=100&$skip=N`.
const std::string kActivities =
    "/api/issues/ABC-12/activities?fields=id,timestamp,author(login,fullName),category(id),"
    "field(name,customField(name)),added(name,id,localizedName,shortName,text,idReadable,fullName,login),"
    "removed(name,id,localizedName,shortName,text,idReadable,fullName,login)";

// Log events seen while alive, fields rendered as text.
struct ReadLogCapture {
    // One captured event, with every field value already turned into text so tests can compare
    // plain string maps.
    struct Seen {
        vorn::log::Level level;
        std::string target;
        std::string message;
        std::map<std::string, std::string> fields;
    };
    // Guards `events` against pushes from the installed sink; tests read `events` only after the
    // calls under test have returned.
    std::mutex mutex;
    std::vector<Seen> events;

    // Installs a sink for the lifetime of this object; constructing one inside a test scope limits
    // capture to that scope.
    ReadLogCapture() {
        vorn::log::install(
            [this](const vorn::log::Event& ev) {
                // Target and message are copied into owned strings so the record outlives the
                // event.
                Seen s{ev.level, std::string(ev.target), std::string(ev.message), {}};
                // Field values are a variant: strings are kept as they are and numeric
                // alternatives go through `std::to_string`, so a field such as `skip=100` compares
                // as the text "100".
                for (const auto& f : ev.fields)
                    s.fields[f.name] = std::visit(
                        [](const auto& v) -> std::string {
                            using V = std::decay_t<decltype(v)>;
                            if constexpr (std::is_same_v<V, std::string>) return v;
                            else return std::to_string(v);
                        },
                        f.value);
                std::lock_guard lock(mutex);
                events.push_back(std::move(s));
            },
            nullptr);
    }
    // Resets logging so events from later tests are not appended to a destroyed capture.
    ~ReadLogCapture() { vorn::log::reset(); }
};

// Builds the message a status `ClientError` carries for this URL, status and body, so expected
// warning and error texts follow the same formatting as real ones.
std::string status_text(const std::string& url, int status, const std::string& body) {
    return vorn::tracker::ClientError(vorn::tracker::ClientError::Status{static_cast<std::uint16_t>(status), url, body})
        .message();
}

// Each issue's sprint request answers one sprint "s-<id>".
void serve_sprints(FakeTracker& tracker) {
    // The `id` path parameter arrives already decoded: an issue `X Y/1`, sent as `X%20Y%2F1`, gets
    // the sprint id `s-X Y/1`.
    tracker.on("GET", "/api/issues/{id}/sprints", [](const Request& r) {
        return Reply::json(Json::array({{{"id", "s-" + r.params.at("id")}, {"name", "Sprint 1"}}}).dump());
    });
}

// A search over `total` issues A-0, A-1, ... honouring $top and $skip, at
// most `cap` per answer; `fail_at_skip` answers 404 for that offset.
void serve_issues(FakeTracker& tracker, std::size_t total, std::size_t cap = SIZE_MAX,
                  std::optional<std::size_t> fail_at_skip = std::nullopt) {
    // The handler captures `total`, `cap` and `fail_at_skip` by value, so it stays valid after
    // this helper returns.
    tracker.on("GET", "/api/issues", [=](const Request& r) {
        const std::size_t skip = std::stoul(r.query_param("$skip").value_or("0"));
        // An empty `fail_at_skip` never equals a number, so without it no offset fails.
        if (fail_at_skip == skip) return Reply::text(404, "gone");
        const auto top_param = r.query_param("$top");
        // With no `$top` the whole remainder is allowed, then `cap` trims it; for example total
        // 30, `$top=100`, cap 10 gives top 10, and that 10-entry page is shorter than the page
        // size, which ends the walk.
        const std::size_t top = std::min(top_param ? std::stoul(*top_param) : total, cap);
        Json page = Json::array();
        // Entries run from `skip` up to `min(total, skip + top)`; total 250, skip 200, top 100
        // yields A-200 to A-249, a 50-entry page.
        for (std::size_t i = skip; i < total && i < skip + top; ++i)
            page.push_back({{"idReadable", "A-" + std::to_string(i)}, {"summary", "s"}});
        return Reply::json(page.dump());
    });
    serve_sprints(tracker);
}

// Fixture over the shared tracker test base; `url` prefixes a target with the fake's address,
// matching the full URLs that client errors report.
struct IssuesRead : TrackerTest {
    std::string url(const std::string& target) const { return tracker.url() + target; }
};

// ---- searches --------------------------------------------------------------

TEST_F(IssuesRead, SearchSendsItsPathThenOneSprintRequestPerIssue) {
    // The second issue has an id with a space and a slash, which must be path-encoded in its
    // sprint request, and a null summary, which must still decode.
    const Json page = Json::array({
        {{"idReadable", "ABC-12"},
         {"summary", "First"},
         {"customFields", Json::array({{{"name", "Priority"}, {"value", {{"name", "Major"}}}}})},
         {"assignee", {{"login", "jo"}, {"fullName", "Jo"}}}},
        {{"idReadable", "X Y/1"}, {"summary", nullptr}},
    });
    tracker.on("GET", "/api/issues", [&](const Request&) { return Reply::json(page.dump()); });
    serve_sprints(tracker);

    using Run = std::function<std::vector<models::Issue>(const vorn::tracker::Client&)>;
    struct Case {
        Run run;
        std::string search;
    };
    const std::string unresolved = "#Unresolved for:me";
    // Absent `$top`/`$skip` are left out of the target, while explicit zeros are sent;
    // `fetch_issues` always sends `$top=100&$skip=0`, even for an empty query.
    const std::vector<Case> cases = {
        {[&](const vorn::tracker::Client& c) {
             return api::fetch_issues_page(c, unresolved, std::nullopt, std::nullopt);
         },
         kSearch + "%23Unresolved%20for%3Ame"},
        {[&](const vorn::tracker::Client& c) { return api::fetch_issues_page(c, unresolved, 0, 0); },
         kSearch + "%23Unresolved%20for%3Ame&$top=0&$skip=0"},
        {[&](const vorn::tracker::Client& c) { return api::fetch_issues_page(c, "x", 25, std::nullopt); },
         kSearch + "x&$top=25"},
        {[&](const vorn::tracker::Client& c) { return api::fetch_issues_page(c, "x", std::nullopt, 50); },
         kSearch + "x&$skip=50"},
        {[&](const vorn::tracker::Client& c) { return api::fetch_issues(c, ""); }, kSearch + "&$top=100&$skip=0"},
        {[&](const vorn::tracker::Client& c) { return api::fetch_issues(c, "Board A: {S+1} caf\xC3\xA9 ~_"); },
         kSearch + "Board%20A%3A%20%7BS%2B1%7D%20caf%C3%A9%20~_&$top=100&$skip=0"},
    };
    for (const auto& c : cases) {
        // Clearing per case keeps the `sent` comparison limited to this run's search plus its
        // sprint requests.
        tracker.clear_requests();
        const auto issues = c.run(client);
        // The search comes first, then one sprint request per returned issue in page order, each
        // asking for `id,name` with `$top=100&$skip=0`.
        EXPECT_EQ(sent(tracker), (std::vector<std::string>{
                                     "GET " + c.search,
                                     "GET /api/issues/ABC-12/sprints?fields=id,name&$top=100&$skip=0",
                                     "GET /api/issues/X%20Y%2F1/sprints?fields=id,name&$top=100&$skip=0",
                                 }));
        ASSERT_EQ(issues.size(), 2u) << c.search;
        // The encoded issue fills defaults: an empty description and, for each sprint, `isCurrent`
        // false, null start and finish, and `archived` false. No assignee key appears even though
        // the search answer carried one.
        EXPECT_EQ(vorn::tracker::json::encode(issues[0]),
                  R"({"idReadable":"ABC-12","summary":"First","description":"","customFields":[{"name":"Priority",)"
                  R"("value":{"name":"Major"}}],"sprints":[{"id":"s-ABC-12","name":"Sprint 1","isCurrent":false,)"
                  R"("start":null,"finish":null,"archived":false}]})");
        EXPECT_EQ(issues[1].idReadable, "X Y/1");
        ASSERT_EQ(issues[1].sprints.size(), 1u);
        EXPECT_EQ(issues[1].sprints[0].id, "s-X Y/1");
    }
}

// Sprint failures are per issue: each is logged as a warning and the issue is still returned with
// no sprints.
TEST_F(IssuesRead, FailedSprintRequestWarnsAndKeepsTheIssue) {
    tracker.on("GET", "/api/issues", [](const Request&) {
        return Reply::json(R"([{"idReadable":"A-1"},{"idReadable":"A-2"},{"idReadable":"A-3"},{"idReadable":".."}])");
    });
    // Fixed replies for A-1 (404) and A-2 (an object instead of a list); A-3 is answered by
    // `serve_sprints`, so only it ends up with a sprint.
    tracker.always("GET", "/api/issues/A-1/sprints", Reply::text(404, "no sprints here"));
    tracker.always("GET", "/api/issues/A-2/sprints", Reply::json(R"({"id":"s"})"));  // not a list
    serve_sprints(tracker);
    ReadLogCapture log;

    const auto issues = api::fetch_issues(client, "q");

    ASSERT_EQ(issues.size(), 4u);
    EXPECT_TRUE(issues[0].sprints.empty());
    EXPECT_TRUE(issues[1].sprints.empty());
    ASSERT_EQ(issues[2].sprints.size(), 1u);
    EXPECT_TRUE(issues[3].sprints.empty());
    // Three warnings, in issue order: the 404 for A-1, the decode failure for A-2, and the refused
    // id `..`.
    ASSERT_EQ(log.events.size(), 3u);
    for (const auto& ev : log.events) {
        EXPECT_EQ(ev.level, vorn::log::Level::Warn);
        EXPECT_EQ(ev.target, "vorn::vorn::api");
        EXPECT_EQ(ev.message, "could not fetch sprints for issue; continuing");
    }
    EXPECT_EQ(log.events[0].fields,
              (std::map<std::string, std::string>{
                  {"issue", "A-1"},
                  {"error",
                   status_text(url("/api/issues/A-1/sprints?fields=id,name&$top=100&$skip=0"), 404, "no sprints here")},
              }));
    EXPECT_EQ(log.events[1].fields.at("issue"), "A-2");
    // `rfind(prefix, 0) == 0` is a starts-with check; the decoder's own message after the prefix
    // is not pinned.
    EXPECT_EQ(log.events[1].fields.at("error").rfind(
                  "decode response from " + url("/api/issues/A-2/sprints?fields=id,name&$top=100&$skip=0") + ": ", 0),
              0u);
    // An id that cannot be a path segment is not sent, and costs only its sprints.
    EXPECT_EQ(log.events[2].fields.at("issue"), "..");
    EXPECT_EQ(log.events[2].fields.at("error"), "invalid id: '..'");
    // One search plus sprint requests for A-1, A-2 and A-3; the `..` issue produced no request.
    EXPECT_EQ(sent(tracker).size(), 4u);
}

// A search that fails, whether by HTTP status or by decode, raises a client error carrying the
// search URL, and no sprint requests follow it.
TEST_F(IssuesRead, FailedSearchSendsNothingMore) {
    struct Case {
        Reply reply;
        std::optional<std::uint16_t> status;  // none: a decode error
    };
    // A 400 keeps its status. An entry without `idReadable`, or an object where a list is
    // expected, fails decoding, and decode errors carry no status.
    const std::vector<Case> cases = {
        {Reply::text(400, "bad query"), 400},
        {Reply::json(R"([{"summary":"no id"}])"), std::nullopt},
        {Reply::json(R"({"error":"x"})"), std::nullopt},
    };
    serve_sprints(tracker);
    for (const auto& c : cases) {
        tracker.clear_requests();
        // `script` queues this single reply for the path, replacing whatever the earlier case
        // left.
        tracker.script("GET", "/api/issues", {c.reply});
        // `api_error_of` returns the `ApiError` raised by the call, so the assertions can inspect
        // its client error.
        const vorn::tracker::ApiError e = api_error_of([&] { api::fetch_issues_page(client, "q", 10, std::nullopt); });
        ASSERT_NE(e.client_error(), nullptr);
        EXPECT_EQ(e.client_error()->status(), c.status);
        EXPECT_EQ(e.client_error()->url(), url(kSearch + "q&$top=10"));
        // Exactly one request: the failed search; none of the sprint routes was reached.
        EXPECT_EQ(tracker.request_count(), 1u);
    }
}

// `fetch_issues_all` requests pages of `page_size` and stops after the first page holding fewer
// entries than that, logging one info line per page and a completion line with the total.
TEST(IssuesReadAllPages, WalkUntilAShortPage) {
    struct Case {
        std::size_t total;
        std::uint32_t page_size;
        std::size_t cap;  // most issues the tracker gives per answer
        std::vector<std::size_t> skips;
        std::size_t returned;
    };
    // 200 issues in pages of 100 need a third, empty request to see the short page. With cap 10
    // the first page is already short, so 30 issues yield only 10.
    const std::vector<Case> cases = {
        {250, 100, SIZE_MAX, {0, 100, 200}, 250},
        {200, 100, SIZE_MAX, {0, 100, 200}, 200},  // a final empty page
        {0, 100, SIZE_MAX, {0}, 0},
        {30, 100, 10, {0}, 10},  // the tracker caps pages below the page size
        {3, 1, SIZE_MAX, {0, 1, 2, 3}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.total << " issues, pages of " << c.page_size);
        FakeTracker tracker;
        serve_issues(tracker, c.total, c.cap);
        // A fresh tracker and client per case keeps request counts and routes independent between
        // cases.
        vorn::tracker::Client client{tracker.url(), "perm:token", vorn::testing::quick_client_options()};
        ReadLogCapture log;

        const auto issues = api::fetch_issues_all(client, "for:me", c.page_size);

        ASSERT_EQ(issues.size(), c.returned);
        for (std::size_t i = 0; i < issues.size(); ++i) {
            EXPECT_EQ(issues[i].idReadable, "A-" + std::to_string(i));
            ASSERT_EQ(issues[i].sprints.size(), 1u);
        }
        std::vector<std::string> want_pages;
        std::vector<std::string> want_log;
        std::size_t seen = 0;
        for (std::size_t skip : c.skips) {
            want_pages.push_back(fmt::format("GET {}for%3Ame&$top={}&$skip={}", kSearch, c.page_size, skip));
            // Expected page length is the remainder after `skip`, bounded by page size and cap;
            // total 250 at skip 200 gives min(50, 100, max) = 50.
            const std::size_t len = std::min({c.total - std::min(c.total, skip), std::size_t{c.page_size}, c.cap});
            seen += len;
            want_log.push_back(
                fmt::format("INFO fetched issue page page_len={} page_size={} skip={}", len, c.page_size, skip));
        }
        // The completion line reports the sum of page lengths, which is also the number of issues
        // returned.
        want_log.push_back(fmt::format("INFO issue search complete total={}", seen));
        std::vector<std::string> pages;
        // Both search and sprint targets start with `/api/issues`, so sprint requests are filtered
        // out to leave only the page requests.
        for (const auto& t : sent(tracker, "/api/issues"))
            if (t.find("/sprints?") == std::string::npos) pages.push_back(t);
        EXPECT_EQ(pages, want_pages);
        // Total requests are the page requests plus one sprint request per returned issue; for 250
        // issues in pages of 100 that is 3 + 250.
        EXPECT_EQ(tracker.request_count(), c.skips.size() + c.returned);  // one sprint request per issue
        std::vector<std::string> got_log;
        for (const auto& ev : log.events) {
            EXPECT_EQ(ev.target, "vorn::vorn::api");
            // Each event is flattened to a level word, the message and `name=value` pairs, in map
            // order, so the whole log compares as one list of lines.
            std::string line = std::string(ev.level == vorn::log::Level::Info ? "INFO " : "OTHER ") + ev.message;
            for (const auto& [name, value] : ev.fields) line += " " + name + "=" + value;
            got_log.push_back(line);
        }
        EXPECT_EQ(got_log, want_log);
    }
}

// Walking all pages gives either every issue or an error, never a partial list.
TEST(IssuesReadAllPages, FailingPageOrZeroPageSizeGivesNoPartialResult) {
    {
        FakeTracker tracker;
        // Pages at skip 0 succeed and the page at skip 100 answers 404.
        serve_issues(tracker, 250, SIZE_MAX, 100);
        vorn::tracker::Client client{tracker.url(), "perm:token", vorn::testing::quick_client_options()};
        ReadLogCapture log;
        const vorn::tracker::ApiError e = api_error_of([&] { api::fetch_issues_all(client, "q", 100); });
        ASSERT_NE(e.client_error(), nullptr);
        EXPECT_EQ(e.client_error()->status(), 404);
        // Only the first page's info line is logged: the failing second page logs nothing, and the
        // completion line is never reached.
        EXPECT_EQ(log.events.size(), 1u);  // the first page only; no completion
    }
    {
        FakeTracker tracker;
        serve_issues(tracker, 5);
        vorn::tracker::Client client{tracker.url(), "perm:token", vorn::testing::quick_client_options()};
        // A page size of 0 is rejected as invalid before any request is made.
        const vorn::tracker::ApiError e = api_error_of([&] { api::fetch_issues_all(client, "q", 0); });
        EXPECT_EQ(e.debug(), R"(Invalid("page size must be at least 1"))");
        EXPECT_EQ(tracker.request_count(), 0u);
    }
}

// `for_each_issue_page` calls the callback with each page, sprints already attached, before asking
// for the next page.
TEST(IssuesReadAllPages, EachPageIsHandedOverBeforeTheNextIsAskedFor) {
    FakeTracker tracker;
    serve_issues(tracker, 250);
    vorn::tracker::Client client{tracker.url(), "perm:token"};
    std::vector<std::pair<std::string, std::size_t>> handed;  // first id of the page, requests sent by then
    api::for_each_issue_page(client, "q", 100, [&](std::vector<vorn::tracker::models::Issue>& page) {
        ASSERT_FALSE(page.empty());
        EXPECT_EQ(page.back().sprints.size(), 1u);  // with its sprints
        handed.emplace_back(page.front().idReadable, tracker.request_count());
    });
    // Requests sent by each callback: 1 search + 100 sprints = 101, then 101 more = 202, then 1 +
    // 50 = 253 for the 50-entry final page, which, being short, ends the walk with no fourth
    // search.
    const std::vector<std::pair<std::string, std::size_t>> want = {{"A-0", 101}, {"A-100", 202}, {"A-200", 253}};
    EXPECT_EQ(handed, want);
}

// A tracker that ignores $skip answers the first full page for ever; the walk
// stops at the first repeat instead of sending requests without end.
TEST(IssuesReadAllPages, ATrackerThatIgnoresSkipStopsTheWalkAtTheRepeatedPage) {
    FakeTracker tracker;
    Json page = Json::array();
    for (int i = 0; i < 3; ++i) page.push_back({{"idReadable", "A-" + std::to_string(i)}, {"summary", "s"}});
    // Every search answers the same three issues regardless of `$skip`.
    tracker.always("GET", "/api/issues", Reply::json(page.dump()));
    serve_sprints(tracker);
    vorn::tracker::Client client{tracker.url(), "perm:token", vorn::testing::quick_client_options()};
    // With page size 3 the first page is full, so skip 3 is requested; it holds the same issues
    // again and the walk raises an error instead of continuing.
    const vorn::tracker::ApiError e = api_error_of([&] { api::fetch_issues_all(client, "q", 3); });
    EXPECT_EQ(e.message(), "the tracker returned the same page again at skip 3");
    std::size_t pages = 0;
    for (const auto& t : sent(tracker, "/api/issues"))
        if (t.find("/sprints?") == std::string::npos) ++pages;
    // Exactly two search requests: the first page and the repeated one.
    EXPECT_EQ(pages, 2u);
}

// ---- one issue: sprints, custom fields ------------------------------------

TEST_F(IssuesRead, SingleReadsSendTheirProjectionAndReadTheAnswer) {
    // Single sprint reads also ask for `isCurrent`, dates, `archived` and the board's current
    // sprint id.
    const std::string sprints_target =
        "/api/issues/ABC-12/sprints?fields=id,name,isCurrent,start,finish,archived,"
        "agile(currentSprint(id))&$top=100&$skip=0";
    const std::string fields_target =
        "/api/issues/ABC-12?fields=customFields(name,value($type,name,presentation,fullName,login,minutes,text))";
    struct Case {
        std::string target;
        std::string answer;
        std::function<std::string(const vorn::tracker::Client&)> run;  // the result as JSON text
        std::string want;
    };
    // A sprint is current when `isCurrent` is true or when its board's current sprint id equals
    // its own. 1-5 points at 1-4 and stays false, as do the null board and the null current
    // sprint, and a negative finish is passed through unchanged.
    const std::vector<Case> cases = {
        // Current when flagged or named by its board (read, not written).
        {sprints_target,
         R"([{"id":"1-2","name":"Sprint 7","isCurrent":true,"start":1,"finish":-2,"archived":true},{"id":"1-3","name":"S"},)"
         R"({"id":"1-4","name":"T","agile":{"currentSprint":{"id":"1-4"}}},)"
         R"({"id":"1-5","name":"U","agile":{"currentSprint":{"id":"1-4"}}},)"
         R"({"id":"1-6","name":"V","agile":{"currentSprint":null}},{"id":"1-7","name":"W","agile":null}])",
         [](const vorn::tracker::Client& c) {
             return vorn::tracker::json::encode(api::list_issue_sprints(c, "ABC-12"));
         },
         R"([{"id":"1-2","name":"Sprint 7","isCurrent":true,"start":1,"finish":-2,"archived":true},)"
         R"({"id":"1-3","name":"S","isCurrent":false,"start":null,"finish":null,"archived":false},)"
         R"({"id":"1-4","name":"T","isCurrent":true,"start":null,"finish":null,"archived":false},)"
         R"({"id":"1-5","name":"U","isCurrent":false,"start":null,"finish":null,"archived":false},)"
         R"({"id":"1-6","name":"V","isCurrent":false,"start":null,"finish":null,"archived":false},)"
         R"({"id":"1-7","name":"W","isCurrent":false,"start":null,"finish":null,"archived":false}])"},
        {fields_target,
         R"({"$type":"Issue","customFields":[{"name":"Estimation","value":{"$type":"PeriodValue","minutes":90}},)"
         R"({"name":"Assignee","value":null}]})",
         [](const vorn::tracker::Client& c) {
             // Custom fields keep each value's `$type` and raw content, including a null value.
             return vorn::tracker::json::encode(api::list_issue_custom_fields(c, "ABC-12"));
         },
         R"([{"name":"Estimation","value":{"$type":"PeriodValue","minutes":90}},{"name":"Assignee","value":null}])"},
        {fields_target, R"({"$type":"Issue"})",
         [](const vorn::tracker::Client& c) {
             // An issue answer with no `customFields` gives an empty list rather than an error.
             return vorn::tracker::json::encode(api::list_issue_custom_fields(c, "ABC-12"));
         },
         "[]"},
    };
    for (const auto& c : cases) {
        tracker.clear_requests();
        // The route is the target up to `?`, so the query string sent is checked separately
        // through `sent`.
        tracker.script("GET", c.target.substr(0, c.target.find('?')), {Reply::json(c.answer)});
        EXPECT_EQ(c.run(client), c.want);
        EXPECT_EQ(sent(tracker), std::vector<std::string>{"GET " + c.target});
    }
}

// Each single-issue read, including inspection and activities, shares two behaviours: a 404 passes
// through unchanged, and `..` as the id is refused with no request sent.
TEST_F(IssuesRead, SingleReadErrors) {
    using Run = std::function<void(const vorn::tracker::Client&, const std::string& id)>;
    const std::vector<Run> runs = {
        [](const vorn::tracker::Client& c, const std::string& id) { api::list_issue_sprints(c, id); },
        [](const vorn::tracker::Client& c, const std::string& id) { api::list_issue_custom_fields(c, id); },
        [](const vorn::tracker::Client& c, const std::string& id) { api::inspect_issue(c, id); },
        [](const vorn::tracker::Client& c, const std::string& id) {
            api::list_issue_activities(c, id, {}, {}, {}, 10);
        },
    };
    // All three path patterns answer 404, so whichever route a call uses first fails.
    for (const char* pattern : {"/api/issues/{id}", "/api/issues/{id}/sprints", "/api/issues/{id}/activities"})
        tracker.always("GET", pattern, Reply::json(R"({"error":"Not Found"})", 404));
    for (const auto& run : runs) {
        tracker.clear_requests();
        // A 404 passes through unchanged.
        const vorn::tracker::ApiError missing = api_error_of([&] { run(client, "NOPE-1"); });
        ASSERT_NE(missing.client_error(), nullptr);
        EXPECT_EQ(missing.client_error()->status(), 404);
        // One request each: inspection stops at its first call, and activities stops at its first
        // page.
        EXPECT_EQ(tracker.request_count(), 1u);
        // An id that would address another resource is refused before sending.
        tracker.clear_requests();
        const vorn::tracker::ApiError refused = api_error_of([&] { run(client, ".."); });
        // The refusal is an `Invalid` error naming the id, as shown by `debug()`.
        EXPECT_EQ(refused.debug(), R"(Invalid("invalid id: '..'"))");
        EXPECT_EQ(tracker.request_count(), 0u);
    }
}

// ---- inspection ------------------------------------------------------------

const std::string kInspectIssue =
    "/api/issues/ABC-12?fields=idReadable,summary,description,customFields(name,value(login,fullName,presentation,"
    "name,minutes))";
const std::string kInspectComments =
    "/api/issues/ABC-12/comments?fields=id,created,updated,text,author(login,fullName)&$top=100&$skip=0";
const std::string kInspectWork =
    "/api/issues/ABC-12/timeTracking/workItems?fields=date,duration(minutes,presentation),author(login,fullName),text&$top=100&$skip=0";
const std::string kInspectSprints =
    "/api/issues/ABC-12/sprints?fields=id,name,isCurrent,start,finish,archived,"
    "agile(currentSprint(id))&$top=100&$skip=0";
const std::string kInspectLinks =
    "/api/issues/ABC-12/links?fields=linkType(name,localizedName,sourceToTarget,targetToSource,directed),"
    "issues(idReadable,summary,resolved)&$top=100&$skip=0";
const std::string kLink =
    R"({"linkType":{"name":"Relates","sourceToTarget":"relates to","directed":false},"issues":[{"idReadable":"B-1","summary":"b"}]})";

// A tracker where every part of issue ABC-12 reads; the answer's own id differs
// from the one asked for, so the side requests show which id they use.
void serve_inspection(FakeTracker& tracker) {
    // The answer's id ABC-99 differs from the requested ABC-12; the later side requests still use
    // ABC-12, as the expected targets show.
    tracker.on("GET", "/api/issues/ABC-12", [](const Request&) {
        return Reply::json(R"({"idReadable":"ABC-99","summary":"S","description":"D","customFields":[]})");
    });
    tracker.on("GET", "/api/issues/ABC-12/comments", [](const Request&) {
        // A null `fullName` is encoded as an empty string in the inspection result.
        return Reply::json(R"([{"id":"c1","created":5,"text":"hi","author":{"login":"jo","fullName":null}}])");
    });
    tracker.on("GET", "/api/issues/ABC-12/timeTracking/workItems", [](const Request&) {
        // The work item has no author, and the encoded result fills empty login and fullName.
        return Reply::json(R"([{"date":7,"duration":{"minutes":30,"presentation":"30m"},"text":"w"}])");
    });
    tracker.on("GET", "/api/issues/ABC-12/sprints",
               [](const Request&) { return Reply::json(R"([{"id":"1-1","name":"Sprint 1"}])"); });
    tracker.on("GET", "/api/issues/ABC-12/links", [](const Request&) { return Reply::json("[" + kLink + "]"); });
}

// Inspection sends five requests in a fixed order (issue, comments, work items, sprints, links)
// and returns an empty warnings list when all succeed.
TEST_F(IssuesRead, InspectionGathersEveryPartInOrder) {
    serve_inspection(tracker);
    const auto got = api::inspect_issue(client, "ABC-12");
    EXPECT_EQ(sent(tracker),
              (std::vector<std::string>{"GET " + kInspectIssue, "GET " + kInspectComments, "GET " + kInspectWork,
                                        "GET " + kInspectSprints, "GET " + kInspectLinks}));
    // A linked issue is encoded with the full issue shape, so its missing description and custom
    // fields become "" and [].
    EXPECT_EQ(
        vorn::tracker::json::encode(got),
        R"({"issue":{"idReadable":"ABC-99","summary":"S","description":"D","customFields":[]},)"
        R"("comments":[{"id":"c1","created":5,"updated":null,"text":"hi","author":{"login":"jo","fullName":""}}],)"
        R"("workItems":[{"date":7,"duration":{"minutes":30,"presentation":"30m"},"author":{"login":"","fullName":""},"text":"w"}],)"
        R"("sprints":[{"id":"1-1","name":"Sprint 1","isCurrent":false,"start":null,"finish":null,"archived":false}],)"
        R"("links":[{"linkType":{"name":"Relates","sourceToTarget":"relates to","directed":false},)"
        R"("issues":[{"idReadable":"B-1","summary":"b","description":"","customFields":[]}]}],"warnings":[]})");
}

// Failures of the four side requests do not fail inspection: each becomes a warning prefixed by
// its label, and its list stays empty.
TEST(IssuesReadInspect, SideFailuresBecomeWarnings) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, Reply>> faults;  // path -> reply
        std::vector<std::string> warning_prefixes;          // "{url}" stands for the tracker's address
        // Warnings checked exactly (when not empty): label, target, status, body.
        std::vector<std::tuple<std::string, std::string, int, std::string>> status_warnings;
        std::size_t comments, work_items, sprints, links;
    };
    const auto path_of = [](const std::string& target) { return target.substr(0, target.find('?')); };
    // Link entries are decoded one by one: an unreadable entry is skipped with a warning naming
    // its index, while a non-list links answer drops all links with a single decode warning.
    const std::vector<Case> cases = {
        {"comments refused",
         {{path_of(kInspectComments), Reply::text(403, "no access")}},
         {},
         {{"comments", kInspectComments, 403, "no access"}},
         0,
         1,
         1,
         1},
        {"work items and sprints missing, in step order",
         {{path_of(kInspectWork), Reply::text(404, "w")}, {path_of(kInspectSprints), Reply::text(404, "s")}},
         {},
         {{"work items", kInspectWork, 404, "w"}, {"sprints", kInspectSprints, 404, "s"}},
         1,
         0,
         0,
         1},
        {"comments not a list",
         {{path_of(kInspectComments), Reply::json(R"({"id":"c1"})")}},
         {"comments: decode response from {url}" + kInspectComments + ": "},
         {},
         0,
         1,
         1,
         1},
        {"links an object",
         {{path_of(kInspectLinks), Reply::json("{" + std::string(R"("linkType":{})") + "}")}},
         {"links: decode response from {url}" + kInspectLinks + ": "},
         {},
         1,
         1,
         1,
         0},
        {"one unreadable link among three",
         {{path_of(kInspectLinks), Reply::json("[" + kLink + ",5," + kLink + "]")}},
         {"links: skipped entry 1: "},
         {},
         1,
         1,
         1,
         2},
        {"two unreadable links",
         {{path_of(kInspectLinks), Reply::json(R"([{"issues":[{"summary":"no id"}]},)" + kLink + R"(,"x"])")}},
         {"links: skipped entry 0: ", "links: skipped entry 2: "},
         {},
         1,
         1,
         1,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeTracker tracker;
        // Fault routes are registered before `serve_inspection`; the expected counts show that the
        // fault replies win for those paths.
        for (const auto& [path, reply] : c.faults) tracker.always("GET", path, reply);
        serve_inspection(tracker);
        vorn::tracker::Client client{tracker.url(), "perm:token", vorn::testing::quick_client_options()};

        const auto got = api::inspect_issue(client, "ABC-12");

        // Five requests in every case: a failing step does not stop the ones after it.
        EXPECT_EQ(tracker.request_count(), 5u);  // every step runs whatever failed before
        EXPECT_EQ(got.issue.idReadable, "ABC-99");
        EXPECT_EQ(got.comments.size(), c.comments);
        EXPECT_EQ(got.workItems.size(), c.work_items);
        EXPECT_EQ(got.sprints.size(), c.sprints);
        EXPECT_EQ(got.links.size(), c.links);
        const auto fill = [&](std::string text) {
            const auto at = text.find("{url}");
            // Only the first `{url}` is replaced, and 5 is the length of that marker.
            if (at != std::string::npos) text.replace(at, 5, tracker.url());
            return text;
        };
        // Status failures are compared exactly; decode and skipped-entry warnings are checked only
        // by prefix, followed by some reader text.
        if (!c.status_warnings.empty()) {
            std::vector<std::string> want;
            for (const auto& [label, target, status, body] : c.status_warnings)
                want.push_back(label + ": " + status_text(tracker.url() + target, status, body));
            EXPECT_EQ(got.warnings, want);
        } else {
            ASSERT_EQ(got.warnings.size(), c.warning_prefixes.size());
            for (std::size_t i = 0; i < got.warnings.size(); ++i) {
                const std::string prefix = fill(c.warning_prefixes[i]);
                EXPECT_EQ(got.warnings[i].rfind(prefix, 0), 0u) << got.warnings[i];
                EXPECT_GT(got.warnings[i].size(), prefix.size()) << "reader's message missing";
            }
        }
    }
}

// The main issue read is the only step whose failure fails inspection: its client error is the
// whole chain, and no side request is sent.
TEST_F(IssuesRead, InspectionFailsOnlyOnTheIssueItself) {
    tracker.always("GET", "/api/issues/ABC-12", Reply::text(404, "Issue not found"));
    serve_inspection(tracker);
    const vorn::tracker::ApiError e = api_error_of([&] { api::inspect_issue(client, "ABC-12"); });
    EXPECT_EQ(e.chain(), std::vector<std::string>{status_text(url(kInspectIssue), 404, "Issue not found")});
    EXPECT_EQ(sent(tracker), std::vector<std::string>{"GET " + kInspectIssue});
}

// ---- activity history --------------------------------------------------------

// Activities whose pages hold `sizes[n]` entries at skip n*100 ("a<skip>-<i>");
// `fail_at_skip` answers 404.
void serve_activities(FakeTracker& tracker, std::vector<std::size_t> sizes,
                      std::optional<std::size_t> fail_at_skip = std::nullopt) {
    // The page length comes from `sizes[skip / 100]`, so pages are indexed by hundreds whatever
    // the previous page held; an offset past the list gives an empty page.
    tracker.on("GET", "/api/issues/{id}/activities", [=](const Request& r) {
        const std::size_t skip = std::stoul(r.query_param("$skip").value_or("0"));
        if (fail_at_skip == skip) return Reply::text(404, "gone");
        Json page = Json::array();
        // For example sizes {100, 100} at skip 200 index 2, past the end, so the page is empty.
        const std::size_t n = skip / 100 < sizes.size() ? sizes[skip / 100] : 0;
        for (std::size_t i = 0; i < n; ++i)
            page.push_back({{"id", fmt::format("a{}-{}", skip, i)}, {"category", {{"id", "CommentsCategory"}}}});
        return Reply::json(page.dump());
    });
}

// Activities are requested newest first in pages of 100 until a page holds fewer than 100 entries
// or `limit` entries are kept; the result is then reversed so the oldest kept entry comes first.
TEST(IssuesReadActivities, PagesOfHundredUntilShortPageOrLimit) {
    struct Case {
        std::size_t limit;
        std::vector<std::size_t> pages;  // entries per page
        std::vector<std::size_t> skips;
        std::size_t returned;
        std::string oldest_kept;  // the last kept of the tracker's newest-first answer
    };
    // With limit 250: 100 + 100 + 50 entries, the last kept being a200-49. With 99 entries the
    // first page is short, and no second request is made.
    const std::vector<Case> cases = {
        {100, {100, 100}, {0}, 100, "a0-99"},
        {250, {100, 100, 100, 100}, {0, 100, 200}, 250, "a200-49"},
        {1, {100, 100}, {0}, 1, "a0-0"},
        {1000, {99, 100}, {0}, 99, "a0-98"},
        {1000, {100, 100, 0}, {0, 100, 200}, 200, "a100-99"},
        {0, {100}, {0}, 0, ""},                       // the first page is read whatever the limit
        {150, {120, 100}, {0, 100}, 150, "a100-29"},  // an over-full page: the next still starts at +100
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "limit " << c.limit);
        FakeTracker tracker;
        serve_activities(tracker, c.pages);
        vorn::tracker::Client client{tracker.url(), "perm:token", vorn::testing::quick_client_options()};

        const auto got = api::list_issue_activities(client, "ABC-12", {}, std::nullopt, std::nullopt, c.limit);

        std::vector<std::string> want;
        for (std::size_t skip : c.skips)
            want.push_back(fmt::format("GET {}&reverse=true&$top=100&$skip={}", kActivities, skip));
        // Each request ends with `reverse=true&$top=100&$skip=N`; no other page size is ever asked
        // for.
        EXPECT_EQ(sent(tracker), want);
        ASSERT_EQ(got.size(), c.returned);
        // Turned around: the oldest kept first, the newest ("a0-0") last.
        if (!got.empty()) {
            EXPECT_EQ(got.front().id, c.oldest_kept);
            EXPECT_EQ(got.back().id, "a0-0");
            EXPECT_EQ(got.front().category.id, "CommentsCategory");
        }
    }
}

TEST(IssuesReadActivities, ATrackerThatIgnoresSkipStopsAtTheRepeatedPage) {
    FakeTracker tracker;
    Json page = Json::array();
    for (int i = 0; i < 100; ++i)
        page.push_back({{"id", fmt::format("a-{}", i)}, {"category", {{"id", "CommentsCategory"}}}});
    // Every page has 100 entries regardless of `$skip`, so the walk would never see a short page.
    tracker.always("GET", "/api/issues/{id}/activities", Reply::json(page.dump()));
    vorn::tracker::Client client{tracker.url(), "perm:token", vorn::testing::quick_client_options()};
    const vorn::tracker::ApiError e = api_error_of(
        [&] { api::list_issue_activities(client, "ABC-12", {}, std::nullopt, std::nullopt, 100000); });
    // The second page repeats the first, and the walk fails at skip 100 after two requests,
    // despite the large limit.
    EXPECT_EQ(e.message(), "the tracker returned the same page again at skip 100");
    EXPECT_EQ(tracker.request_count(), 2u);
}

TEST(IssuesReadActivities, FilterParametersInFixedOrder) {
    struct Case {
        std::vector<std::string> categories;
        std::optional<models::Millis> start, end;
        std::string filter;
    };
    // Categories are joined with a comma, then the whole value is percent-encoded (the comma as
    // %2C, the space as %20); `start` precedes `end`, each is sent only when given, and negative
    // values are allowed.
    const std::vector<Case> cases = {
        {{}, std::nullopt, std::nullopt, ""},
        {{"A", "B"}, std::nullopt, std::nullopt, "&categories=A%2CB"},
        {{"CustomFieldCategory"}, 1700000000000, std::nullopt, "&categories=CustomFieldCategory&start=1700000000000"},
        {{}, std::nullopt, 42, "&end=42"},
        {{"A B"}, -5, 9, "&categories=A%20B&start=-5&end=9"},
    };
    for (const auto& c : cases) {
        FakeTracker tracker;
        serve_activities(tracker, {1});
        vorn::tracker::Client client{tracker.url(), "perm:token", vorn::testing::quick_client_options()};
        api::list_issue_activities(client, "ABC-12", c.categories, c.start, c.end, 50);
        EXPECT_EQ(sent(tracker),
                  std::vector<std::string>{"GET " + kActivities + c.filter + "&reverse=true&$top=100&$skip=0"});
    }
}

// An error on a later page raises it and returns nothing from the pages already read.
TEST(IssuesReadActivities, FailingLaterPageDiscardsEarlierOnes) {
    FakeTracker tracker;
    serve_activities(tracker, {100, 100}, 100);
    vorn::tracker::Client client{tracker.url(), "perm:token", vorn::testing::quick_client_options()};
    const vorn::tracker::ApiError e = api_error_of(
        [&] { api::list_issue_activities(client, "ABC-12", {}, {}, {}, 500); });
    ASSERT_NE(e.client_error(), nullptr);
    // The error's URL names the failing page at skip 100, after the full first page.
    EXPECT_EQ(e.client_error()->url(), tracker.url() + kActivities + "&reverse=true&$top=100&$skip=100");
}

}  // namespace

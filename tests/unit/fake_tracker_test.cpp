// The fake tracker's own behaviour, which the other tests lean on: how it
// routes a request, and what a strict one reports as a test's failures.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/api_test_support.hpp"
#include "tracker/api/json_requests.hpp"
#include "tracker/client.hpp"

// A namespace of its own, so that these names never meet the client tests'
// when the two files share a batch.
namespace fake_tracker_test {

using namespace std::chrono_literals;
using vorn::testing::client_error_of;
using vorn::testing::downloaded;
using vorn::testing::FakeTracker;
using vorn::testing::quick_client_options;
using vorn::testing::Reply;
using vorn::tracker::Client;
namespace api = vorn::tracker::api;

// Any JSON document.
using Doc = nlohmann::ordered_json;

namespace {

constexpr const char* kToken = "perm:c2VjcmV0LXRva2Vu.T1";

TEST(FakeTrackerRoutes, PlaceholdersAndQueryArriveDecodedAndFaultsComeFirst) {
    FakeTracker tracker;
    tracker.on("GET", "/api/users/{login}/issues", [](const vorn::testing::Request& r) {
        return Reply::json(nlohmann::json{{"login", r.params.at("login")},
                                          {"query", r.query_param("query").value_or("-")},
                                          {"top", r.query_param("$top").value_or("-")}}
                               .dump());
    });
    tracker.script("GET", "/api/users/{login}/issues", {Reply::text(503, "busy")});
    Client client(tracker.url(), kToken, quick_client_options());
    const Doc got = api::get_json<Doc>(client, "/api/users/a%2Fb/issues?query=%23U%20for%3Ame&$top=5");
    EXPECT_EQ(got["login"], "a/b");
    EXPECT_EQ(got["query"], "#U for:me");
    EXPECT_EQ(got["top"], "5");
    EXPECT_EQ(tracker.request_count(), 2u);  // the scripted 503, then the route
    const auto e = client_error_of([&] { downloaded(client, "/api/users//issues"); });
    EXPECT_EQ(e.status(), 404);  // an empty segment matches no placeholder...
    EXPECT_EQ(tracker.take_strict_failures(), std::vector<std::string>{"unrouted request: GET /api/users//issues"});
}

TEST(FakeTrackerStrictness, UnroutedRequestsAndUnusedScriptedAnswersAreFailuresUnlessLenient) {
    for (const auto strictness : {vorn::testing::Strictness::Strict, vorn::testing::Strictness::Lenient}) {
        const bool strict = strictness == vorn::testing::Strictness::Strict;
        SCOPED_TRACE(strict ? "strict" : "lenient");
        FakeTracker tracker(0, strictness);
        tracker.script("GET", "/api/x/{id}", {Reply::json("[]"), Reply::text(503, "busy \"now\"\n"), Reply::drop()});
        tracker.always("GET", "/api/never", Reply::json("{}"));  // a standing answer may go unused
        Client client(tracker.url(), kToken, quick_client_options());
        EXPECT_EQ(downloaded(client, "/api/x/1"), "[]");
        EXPECT_EQ(client_error_of([&] { client.post_ignore_text("/api/x/1?a=b", "{}"); }).status(), 404);

        const std::vector<std::string> none;
        const std::vector<std::string> found = {
            "unrouted request: POST /api/x/1?a=b",
            R"(unused scripted answer for GET /api/x/{id}: 503 "busy \"now\"\x0a")",
            "unused scripted answer for GET /api/x/{id}: dropped connection",
        };
        EXPECT_EQ(tracker.take_strict_failures(), strict ? found : none);
        // Taken once: the unused answers are gone.
        EXPECT_EQ(tracker.take_strict_failures(), none);
        EXPECT_EQ(client_error_of([&] { downloaded(client, "/api/x/2"); }).status(), 404);
        tracker.take_strict_failures();

        // Answers a table case leaves behind are found when the faults are cleared.
        tracker.script("DELETE", "/api/y", {Reply::truncated("{", 9).after(5ms)});
        tracker.clear_faults();
        const std::vector<std::string> left = {
            "unused scripted answer for DELETE /api/y: 200 cut off after 1 bytes after 5 ms"};
        EXPECT_EQ(tracker.take_strict_failures(), strict ? left : none);
    }
}

}  // namespace

}  // namespace fake_tracker_test

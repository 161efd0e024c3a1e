/*
 * Tests the project and user reads against a fake tracker. Each read must send exactly one
 * expected path per step and decode the answer, with nulls and missing fields turned into empty
 * strings and false. Request failures must pass through as client errors, and short-name lookups
 * are checked for exact matching. The state and VCS reads are checked for which answer shapes they
 * skip and which they reject. Reads that need a project id first list the projects, so their
 * expected traffic always begins with that listing.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/api_test_support.hpp"
#include "tracker/api/projects_users.hpp"
#include "tracker/api_error.hpp"
#include "tracker/json_codec.hpp"

using vorn::testing::api_error_of;
using vorn::testing::kProjectsPath;
using vorn::testing::Reply;
using vorn::testing::Request;
using vorn::testing::sent;
using vorn::testing::TrackerTest;
using vorn::tracker::ApiError;
using vorn::tracker::Client;
namespace api = vorn::tracker::api;

namespace {

// Expected path of the state read for project 0-1, asking for one page of 100.
const std::string kStates =
    "/api/admin/projects/0-1/customFields?fields=field(name),bundle(values(name,description,isResolved))&$top=100&$skip=0";
// Expected path of the VCS read; it requests the processors nested under plugins.
const std::string kVcs =
    "/api/admin/projects/0-1?fields=plugins(vcsIntegrationSettings(processors($type,enabled,path,server(url))))";
// Field selector expected on every user read.
const std::string kUserFields = "?fields=id,login,fullName,email,banned";

// Project ABC (0-1) listed first, abc (0-2), and a second ABC (0-3).
const std::string kProjectListBody =
    R"([{"id":"0-1","shortName":"ABC","name":"Alpha","leader":{"login":"jo","fullName":"Jo"}},)"
    R"({"id":"0-2","shortName":"abc","name":"lower"},{"id":"0-3","shortName":"ABC","name":"Second"}])";

// Tests that resolve a short name call serve_projects first; without it the listing route has no
// answer.
struct ProjectsUsers : TrackerTest {
    void serve_projects() {
        tracker.on("GET", "/api/admin/projects", [](const Request&) { return Reply::json(kProjectListBody); });
    }
};

// Each case scripts one answer on its pattern and re-encodes the result as JSON. The comparison
// therefore also covers defaults: a null name or email becomes "", and a missing description or
// archived becomes "" or false.
TEST_F(ProjectsUsers, ReadsSendTheirPathAndReadTheAnswer) {
    struct Case {
        std::string pattern;  // route answering `answer`
        std::string answer;
        std::function<std::string(const vorn::tracker::Client&)> run;  // the result as JSON text
        std::string target;
        std::string want;
    };
    const std::string user = R"({"id":"1-1","login":"jo","fullName":"Jo","email":null,"banned":true})";
    const std::string user_out = R"({"id":"1-1","login":"jo","fullName":"Jo","email":"","banned":true})";
    // Builds a list_users run. $top always comes first; query follows only when non-empty, so ""
    // and nullopt both omit it. The value is percent-encoded without trimming: " a+b " becomes
    // %20a%2Bb%20. The top value is printed as given, up to 4294967295.
    const auto users = [](std::optional<std::string_view> q, std::uint32_t top) {
        return [=](const vorn::tracker::Client& c) { return vorn::tracker::json::encode(api::list_users(c, q, top)); };
    };
    const std::vector<Case> cases = {
        {"/api/admin/projects", R"([{"id":"0-1","shortName":"ABC","name":null,"leader":)" + user + "}]",
         [](const vorn::tracker::Client& c) { return vorn::tracker::json::encode(api::list_projects(c)); },
         kProjectsPath,
         R"([{"id":"0-1","shortName":"ABC","name":"","description":"","archived":false,"leader":)" + user_out + "}]"},
        {"/api/users/me", user,
         [](const vorn::tracker::Client& c) { return vorn::tracker::json::encode(api::get_user_me(c)); },
         "/api/users/me" + kUserFields, user_out},
        {"/api/users", "[" + user + "]", users(std::nullopt, 50), "/api/users" + kUserFields + "&$top=50",
         "[" + user_out + "]"},
        {"/api/users", "[]", users("", 0), "/api/users" + kUserFields + "&$top=0", "[]"},
        {"/api/users", "[]", users("john doe", 10), "/api/users" + kUserFields + "&$top=10&query=john%20doe", "[]"},
        {"/api/users", "[]", users(" a+b ", 4294967295u),
         "/api/users" + kUserFields + "&$top=4294967295&query=%20a%2Bb%20", "[]"},
        {"/api/users/{login}", user,
         [](const vorn::tracker::Client& c) { return vorn::tracker::json::encode(api::get_user(c, "dept/jo")); },
         "/api/users/dept%2Fjo" + kUserFields, user_out},
    };
    for (const auto& c : cases) {
        tracker.clear_requests();
        tracker.script("GET", c.pattern, {Reply::json(c.answer)});
        EXPECT_EQ(c.run(client), c.want) << c.target;
        EXPECT_EQ(sent(tracker), std::vector<std::string>{"GET " + c.target});
    }
}

// Every read is answered 404 and must fail with a client error holding that status after exactly
// one request. For the reads that take a short name, that one request is the project listing, so
// they stop before any detail request.
TEST_F(ProjectsUsers, RequestErrorsPassThroughUnchanged) {
    // Every request is answered 404.
    for (const char* pattern : {"/api/admin/projects", "/api/users/me", "/api/users", "/api/users/{login}"})
        tracker.always("GET", pattern, Reply::json(R"({"error":"Not Found"})", 404));
    using Run = std::function<void(const vorn::tracker::Client&)>;
    const std::vector<Run> runs = {
        [](const vorn::tracker::Client& c) { api::list_projects(c); },
        [](const vorn::tracker::Client& c) { api::get_project(c, "ABC"); },
        [](const vorn::tracker::Client& c) { api::list_project_states(c, "ABC"); },
        [](const vorn::tracker::Client& c) { api::list_vcs_processors(c, "ABC"); },
        [](const vorn::tracker::Client& c) { api::get_user_me(c); },
        [](const vorn::tracker::Client& c) { api::list_users(c, "x", 5); },
        [](const vorn::tracker::Client& c) { api::get_user(c, "nobody"); },
    };
    for (const auto& run : runs) {
        tracker.clear_requests();
        const vorn::tracker::ApiError e = api_error_of([&] { run(client); });
        ASSERT_NE(e.client_error(), nullptr);
        EXPECT_EQ(e.client_error()->status(), 404);
        EXPECT_EQ(tracker.request_count(), 1u);
    }
    tracker.clear_requests();
    // An id of ".." is refused as Invalid before any request goes out.
    EXPECT_EQ(api_error_of([&] { api::get_user(client, ".."); }).debug(), R"(Invalid("invalid id: '..'"))");
    EXPECT_EQ(tracker.request_count(), 0u);
}

// Lookup is exact: case matters, blanks are not trimmed, and with two "ABC" projects the first
// listed wins. A miss is an Invalid "not found" error after one listing request, so four failed
// reads make four listing GETs and two hits make two.
TEST_F(ProjectsUsers, ProjectLookupComparesShortNamesExactly) {
    serve_projects();
    struct Case {
        std::string short_name;
        std::string want_id;  // "" when not found
    };
    const std::vector<Case> cases = {
        {"ABC", "0-1"},  // the first of two equal short names
        {"abc", "0-2"}, {"Abc", ""}, {" ABC", ""}, {"ABC ", ""}, {"", ""},
    };
    for (const auto& c : cases) {
        tracker.clear_requests();
        if (c.want_id.empty()) {
            const std::string want = "Invalid(\"project '" + c.short_name + "' not found\")";
            EXPECT_EQ(api_error_of([&] { api::get_project(client, c.short_name); }).debug(), want);
            EXPECT_EQ(api_error_of([&] { api::resolve_project_id(client, c.short_name); }).debug(), want);
            // The project-detail reads stop there too.
            EXPECT_EQ(api_error_of([&] { api::list_project_states(client, c.short_name); }).debug(), want);
            EXPECT_EQ(api_error_of([&] { api::list_vcs_processors(client, c.short_name); }).debug(), want);
            EXPECT_EQ(sent(tracker), std::vector<std::string>(4, "GET " + kProjectsPath));
        } else {
            EXPECT_EQ(api::get_project(client, c.short_name).id, c.want_id);
            EXPECT_EQ(api::resolve_project_id(client, c.short_name), c.want_id);
            EXPECT_EQ(sent(tracker), std::vector<std::string>(2, "GET " + kProjectsPath));
        }
    }
}

// States come from the first field named exactly "State" whose bundle has a values array. Entries
// of any other shape are skipped, and each value's null description becomes "".
TEST_F(ProjectsUsers, StatesComeFromTheFirstStateFieldWithValues) {
    serve_projects();
    const std::string open = R"({"name":"Open","description":null,"isResolved":false})";
    const std::string done = R"({"name":"Done","description":"finished","isResolved":true})";
    const std::string open_out = R"({"name":"Open","description":"","isResolved":false})";
    const std::string done_out = R"({"name":"Done","description":"finished","isResolved":true})";
    const auto state = [](const std::string& bundle) {
        return R"({"field":{"name":"State"},"bundle":)" + bundle + "}";
    };
    struct Case {
        const char* what;
        std::string answer;
        std::string want;  // the states as JSON, or the start of the error text
    };
    // Traces: values {} is not an array, so the second State is used; an empty array is still
    // found, so the result is []; lowercase "state", a non-string name, a string field, a State
    // without a bundle and a null bundle are all skipped.
    const std::vector<Case> cases = {
        {"values in order", "[" + state(R"({"values":[)" + open + "," + done + "]}") + "]",
         "[" + open_out + "," + done_out + "]"},
        {"first State without values array",
         "[" + state(R"({"values":{}})") + "," + state(R"({"values":[)" + done + "]}") + "]", "[" + done_out + "]"},
        {"empty values end the search",
         "[" + state(R"({"values":[]})") + "," + state(R"({"values":[)" + done + "]}") + "]", "[]"},
        {"other shapes are skipped",
         R"([5,null,{"field":{"name":"state"},"bundle":{"values":[{}]}},{"field":{"name":7}},{"field":"State"},)"
         R"({"field":{"name":"Priority"},"bundle":{"values":[{"name":"Major"}]}},{"field":{"name":"State"}},)" +
             state("null") + "," + state(R"({"values":[)" + open + "]}") + "]",
         "[" + open_out + "]"},
        {"no State at all", R"([{"field":{"name":"Type"},"bundle":{"values":[]}}])", "[]"},
        {"empty list", "[]", "[]"},
        {"unreadable value fails", "[" + state(R"({"values":[)" + open + R"(,{"name":"X","isResolved":"yes"}]})") + "]",
         "decode state value: "},
        {"answer not a list", "{}", "decode response from "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tracker.clear_requests();
        tracker.script("GET", "/api/admin/projects/0-1/customFields", {Reply::json(c.answer)});
        // An expected value starting with '[' marks a success case; any other value is the start
        // of the error text.
        if (c.want.front() == '[') {
            EXPECT_EQ(vorn::tracker::json::encode(api::list_project_states(client, "ABC")), c.want);
        } else {
            const vorn::tracker::ApiError e = api_error_of([&] { api::list_project_states(client, "ABC"); });
            // rfind(..., 0) == 0 is a prefix test, and the size check requires detail after the
            // prefix.
            EXPECT_EQ(e.message().rfind(c.want, 0), 0u) << e.message();
            EXPECT_GT(e.message().size(), c.want.size());
            // A value that does not read is the operation's own failure, not a request's.
            EXPECT_EQ(e.client_error() != nullptr, c.want.rfind("decode response", 0) == 0);
        }
        // Both outcomes send the listing, then the state read.
        EXPECT_EQ(sent(tracker), (std::vector<std::string>{"GET " + kProjectsPath, "GET " + kStates}));
    }
}

// Each processor entry, even the number 7, yields one output record. A field of the wrong type
// falls back to false or "", and a non-string $type is left out. A processors field that is not an
// array, settings given as an array, null plugins or a top-level array or null all yield an empty
// list.
TEST_F(ProjectsUsers, VcsProcessorsToleratesAnyShape) {
    serve_projects();
    struct Case {
        std::string answer;
        std::string want;
    };
    const std::string none = "[]";
    const std::vector<Case> cases = {
        {R"({"plugins":{"vcsIntegrationSettings":{"processors":[)"
         R"({"$type":"GitProcessor","enabled":true,"path":"org/repo","server":{"url":"https://vcs.test"}},)"
         R"({"$type":5,"enabled":"true","path":null},7,{"enabled":null,"server":{"url":3}},{"enabled":false,"server":"x"}]}}})",
         R"([{"$type":"GitProcessor","enabled":true,"path":"org/repo","serverUrl":"https://vcs.test"},)"
         R"({"enabled":false,"path":"","serverUrl":""},{"enabled":false,"path":"","serverUrl":""},)"
         R"({"enabled":false,"path":"","serverUrl":""},{"enabled":false,"path":"","serverUrl":""}])"},
        {R"({"$type":"Project"})", none},
        {R"({"plugins":{"vcsIntegrationSettings":{"processors":{}}}})", none},
        {R"({"plugins":{"vcsIntegrationSettings":[{"processors":[{}]}]}})", none},
        {R"({"plugins":null})", none},
        {"[]", none},
        {"null", none},
    };
    for (const auto& c : cases) {
        tracker.clear_requests();
        tracker.script("GET", "/api/admin/projects/0-1", {Reply::json(c.answer)});
        EXPECT_EQ(vorn::tracker::json::encode(api::list_vcs_processors(client, "ABC")), c.want) << c.answer;
        EXPECT_EQ(sent(tracker), (std::vector<std::string>{"GET " + kProjectsPath, "GET " + kVcs}));
    }
    // Only a body that is no JSON at all fails.
    tracker.script("GET", "/api/admin/projects/0-1", {Reply::json("{plugins")});
    const vorn::tracker::ApiError e = api_error_of([&] { api::list_vcs_processors(client, "ABC"); });
    ASSERT_NE(e.client_error(), nullptr);
    EXPECT_TRUE(e.client_error()->is_decode());
}

}  // namespace

/*
 * Tests the write operations (issue create, update and delete, comments, commands, sprint moves
 * and the daily sync) against a fake tracker. Each test compares the exact method, path and JSON
 * body of every request sent. The IssuesWrite fixture gives every route a default answer, and
 * single tests replace one route's answer with script before calling. Each table-driven loop
 * clears the recorded requests first, so only the current case's traffic is compared. Failure
 * cases also count the requests that went out, which fixes the order of checking, project lookup
 * and sending.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/api_test_support.hpp"
#include "tracker/api/boards_sprints.hpp"
#include "tracker/api/issues_write.hpp"

using vorn::testing::api_error_of;
using vorn::testing::kGetProjects;
using vorn::testing::Reply;
using vorn::testing::sent_with_bodies;
using vorn::testing::TrackerTest;
using vorn::tracker::ApiError;
using vorn::tracker::Client;
using vorn::tracker::api::CreateIssueRequest;
using Strings = std::vector<std::string>;

namespace {

// Field selector expected on both create and update paths; the expected strings build on it, so a
// change to the selector fails every create and update case at once.
constexpr const char* kIssueFields =
    "?fields=idReadable,summary,description,customFields(name,value(login,fullName,presentation,name))";

// A tracker with one project "ABC" (id 0-1) that accepts every write; comments
// and commands answer with something that is not a record.
struct IssuesWrite : TrackerTest {
    // Default answers for every route the operations use. The comment route answers plain text and
    // the command route an empty body, so those operations must count as successful without a
    // record to decode.
    IssuesWrite() {
        tracker.on("GET", "/api/admin/projects",
                   [](const auto&) { return Reply::json(R"([{"id":"0-1","shortName":"ABC","name":"Alpha"}])"); });
        tracker.on("POST", "/api/issues", [](const auto&) {
            return Reply::json(R"({"idReadable":"ABC-7","summary":"made","customFields":[]})");
        });
        tracker.on("POST", "/api/issues/{id}", [](const auto& r) {
            // Echoes the {id} segment back as idReadable, so a result of "ABC-9" for a request on
            // ABC-9 shows that update returns the answer's issue.
            return Reply::json(R"({"idReadable":")" + r.params.at("id") + R"(","summary":"changed"})");
        });
        tracker.on("POST", "/api/issues/{id}/comments", [](const auto&) { return Reply::text(200, "thanks"); });
        tracker.on("POST", "/api/commands", [](const auto&) { return Reply::text(200, ""); });
        tracker.on("DELETE", "/api/issues/{id}", [](const auto&) { return Reply::text(200, "gone"); });
        tracker.on("POST", "/api/issues/{id}/timeTracking/workItems", [](const auto&) { return Reply::json("{}"); });
    }
};

CreateIssueRequest create(std::string project, std::string summary, std::string description = "",
                          std::optional<std::string> type = std::nullopt,
                          std::optional<std::string> assignee = std::nullopt) {
    return {std::move(project), std::move(summary), std::move(description), std::move(type), std::move(assignee)};
}

}  // namespace

// Each case runs one operation and lists every request it should send as "METHOD path body". The
// create cases start with kGetProjects: the short name "ABC" is resolved to id 0-1 before the
// POST.
TEST_F(IssuesWrite, EachOperationSendsItsExactRequest) {
    const std::string issue_fields = kIssueFields;
    struct Case {
        const char* name;
        std::function<void(const vorn::tracker::Client&)> run;
        Strings expected;
    };
    const std::vector<Case> cases = {
        {"create: summary kept as typed, trimmed type and login, Type before Assignee",
         [](const vorn::tracker::Client& c) {
             // The summary " Fix it " goes out untouched, while type " Bug " becomes "Bug" and
             // login "\tjane " becomes "jane".
             vorn::tracker::api::create_issue(c, create("ABC", " Fix it ", "", " Bug ", "\tjane "));
         },
         {kGetProjects, "POST /api/issues" + issue_fields +
                            R"( {"project":{"id":"0-1"},"summary":" Fix it ","customFields":[)"
                            R"({"name":"Type","$type":"SingleEnumIssueCustomField","value":{"name":"Bug"}},)"
                            R"({"name":"Assignee","$type":"SingleUserIssueCustomField","value":{"login":"jane"}}]})"}},
        {"create: a blank description is sent, a blank type is not",
         [](const vorn::tracker::Client& c) { vorn::tracker::api::create_issue(c, create("ABC", "S", " ", "  ")); },
         {kGetProjects,
          "POST /api/issues" + issue_fields + R"( {"project":{"id":"0-1"},"summary":"S","description":" "})"}},
        {"create: assignee alone",
         [](const vorn::tracker::Client& c) {
             // With no type, customFields holds only the Assignee entry, and description "D" sits
             // between summary and customFields.
             vorn::tracker::api::create_issue(c, create("ABC", "S", "D", std::nullopt, "bob"));
         },
         {kGetProjects, "POST /api/issues" + issue_fields +
                            R"( {"project":{"id":"0-1"},"summary":"S","description":"D","customFields":[)"
                            R"({"name":"Assignee","$type":"SingleUserIssueCustomField","value":{"login":"bob"}}]})"}},
        {"update: an empty summary alone",
         [](const vorn::tracker::Client& c) {
             // An empty summary is still sent as "summary":"", while a nullopt description is left
             // out of the body: an empty string sets the field, nullopt leaves it alone.
             vorn::tracker::api::update_issue(c, "ABC-12", std::string(), std::nullopt);
         },
         {"POST /api/issues/ABC-12" + issue_fields + R"( {"summary":""})"}},
        {"update: summary before description",
         [](const vorn::tracker::Client& c) { vorn::tracker::api::update_issue(c, "ABC-12", "S", "D"); },
         {"POST /api/issues/ABC-12" + issue_fields + R"( {"summary":"S","description":"D"})"}},
        {"delete: id encoded as one segment",
         [](const vorn::tracker::Client& c) { vorn::tracker::api::delete_issue(c, "A B/1"); },
         {"DELETE /api/issues/A%20B%2F1"}},
        {"comment: text unchanged; an answer that is no record is still success",
         [](const vorn::tracker::Client& c) { vorn::tracker::api::add_comment(c, "ABC-1", " hi \"there\" "); },
         {R"(POST /api/issues/ABC-1/comments?fields=id,text {"text":" hi \"there\" "})"}},
        {"command: ids in order, duplicates kept",
         [](const vorn::tracker::Client& c) {
             // The issues array keeps the caller's order and repeats ABC-2, so the ids are neither
             // sorted nor deduplicated.
             vorn::tracker::api::apply_command(c, "tag x", {"ABC-2", "ABC-1", "ABC-2"});
         },
         {R"(POST /api/commands {"query":"tag x","issues":[{"idReadable":"ABC-2"},{"idReadable":"ABC-1"},{"idReadable":"ABC-2"}]})"}},
        {"command for one issue: command text first, then the id",
         [](const vorn::tracker::Client& c) { vorn::tracker::api::apply_command_one(c, "State Done", "ABC-3"); },
         {R"(POST /api/commands {"query":"State Done","issues":[{"idReadable":"ABC-3"}]})"}},
        {"sprint: names go into the command with their blanks",
         [](const vorn::tracker::Client& c) {
             // The board name keeps its blanks inside the braces: " Team " yields "Board { Team }
             // {Sprint 4}".
             vorn::tracker::api::set_issues_sprint(c, {"ABC-1", "ABC-2"}, " Team ", "Sprint 4");
         },
         {R"(POST /api/commands {"query":"Board { Team } {Sprint 4}","issues":[{"idReadable":"ABC-1"},{"idReadable":"ABC-2"}]})"}},
    };
    // SCOPED_TRACE tags any failure with the case name. Clearing the requests keeps the previous
    // case's traffic out of the comparison.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tracker.clear_requests();
        c.run(client);
        EXPECT_EQ(sent_with_bodies(tracker), c.expected);
    }
}

// The results come from the fake's answers ("ABC-7"/"made" and the echoed "ABC-9"/"changed"), not
// from the inputs.
TEST_F(IssuesWrite, CreateAndUpdateReturnTheIssueOfTheAnswer) {
    const auto created = vorn::tracker::api::create_issue(client, create("ABC", "S"));
    EXPECT_EQ(created.idReadable, "ABC-7");
    EXPECT_EQ(created.summary, "made");
    const auto updated = vorn::tracker::api::update_issue(client, "ABC-9", "x", std::nullopt);
    EXPECT_EQ(updated.idReadable, "ABC-9");
    EXPECT_EQ(updated.summary, "changed");
}

// The requests count shows where each failure stopped. 0 means refused before any request, 1 means
// after the project listing, and 2 means after the listing and the POST.
TEST_F(IssuesWrite, FailuresAndWhatTheySend) {
    struct Case {
        const char* name;
        std::function<void(const vorn::tracker::Client&)> run;
        std::string message;  // the error's text (a prefix for request errors)
        std::size_t requests;
    };
    // These scripted answers hold for the cases below: the update route refuses with 400, and the
    // create route answers a record without idReadable, which must fail to decode after two
    // requests.
    tracker.script("POST", "/api/issues/{id}", {Reply::text(400, "bad summary")});
    tracker.script("POST", "/api/issues", {Reply::json(R"({"summary":"no id"})")});
    const std::vector<Case> cases = {
        {"summary is checked first",
         [](const vorn::tracker::Client& c) { vorn::tracker::api::create_issue(c, create("", " ")); },
         "summary is required", 0},
        {"blank project",
         [](const vorn::tracker::Client& c) { vorn::tracker::api::create_issue(c, create(" \t", "S")); },
         "project short name is required", 0},
        {"project looked up untrimmed",
         [](const vorn::tracker::Client& c) { vorn::tracker::api::create_issue(c, create(" ABC", "S")); },
         "project ' ABC' not found", 1},
        {"created but the answer is no issue",
         [](const vorn::tracker::Client& c) { vorn::tracker::api::create_issue(c, create("ABC", "S")); },
         "decode response from ", 2},
        {"tracker refuses the update",
         [](const vorn::tracker::Client& c) { vorn::tracker::api::update_issue(c, "ABC-1", "", ""); }, "HTTP 400 from ",
         1},
        {"text that cannot travel as JSON is refused, not sent",
         [](const vorn::tracker::Client& c) { vorn::tracker::api::add_comment(c, "ABC-1", "caf\xe9"); },
         "the request holds text that is not valid UTF-8", 0},
        {"blank board, even with no ids",
         [](const vorn::tracker::Client& c) { vorn::tracker::api::set_issues_sprint(c, {}, "  ", ""); },
         "board name is required", 0},
        {"blank sprint", [](const vorn::tracker::Client& c) { vorn::tracker::api::set_issues_sprint(c, {}, "B", " "); },
         "sprint name is required", 0},
        {"no ids", [](const vorn::tracker::Client& c) { vorn::tracker::api::set_issues_sprint(c, {}, "B", "S"); },
         "at least one issue id is required", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tracker.clear_requests();
        // api_error_of runs the call and hands back the ApiError it throws. The message is
        // compared by prefix because request errors go on with the URL; debug() is printed on a
        // mismatch.
        const vorn::tracker::ApiError e = api_error_of([&] { c.run(client); });
        EXPECT_EQ(e.message().substr(0, c.message.size()), c.message) << e.debug();
        EXPECT_EQ(tracker.request_count(), c.requests);
    }
}

// Text that cannot be sent is refused before any lookup goes out, so a
// refused write sends nothing at all (article and sprint creation: their own
// error tables).
TEST_F(IssuesWrite, BodiesThatAreNotUtf8AreRefusedBeforeAnyRequest) {
    // A string the tests expect to be refused as not valid UTF-8.
    const std::string bad = "caf\xE9";
    const std::vector<std::function<void()>> writes = {
        [&] { vorn::tracker::api::create_issue(client, CreateIssueRequest{.project = "ABC", .summary = bad}); },
        [&] { vorn::tracker::api::update_sprint(client, "Main", "Sprint 1", bad, std::nullopt, std::nullopt); },
    };
    // Both writes must fail with the exact same message. A create would otherwise begin with the
    // project lookup, so the zero count below shows the check comes first.
    for (const auto& write : writes) {
        const ApiError e = api_error_of(write);
        EXPECT_EQ(e.message(), "the request holds text that is not valid UTF-8");
    }
    EXPECT_EQ(tracker.request_count(), 0u);
}

// A daily sync runs three steps in order: log work, add a comment, set the state. It returns the
// list of steps done, or throws a DailySyncError that carries that list.
TEST_F(IssuesWrite, DailySyncRunsItsStepsInOrderAndReportsHowFarItGot) {
    // Expected request prefixes; each case appends the JSON body.
    const std::string work =
        "POST /api/issues/ABC-1/timeTracking/workItems?fields=date,duration(minutes),author(login),text ";
    const std::string comment = "POST /api/issues/ABC-1/comments?fields=id,text ";
    const std::string state = "POST /api/issues/ABC-1?fields=idReadable,customFields(name,value(name)) ";
    struct Case {
        const char* name;
        std::uint32_t minutes;
        std::string comment, state, work;
        std::vector<Reply> comment_replies;  // scripted answers of the comment request
        Strings done;
        std::string error;  // empty: success; else a prefix of the error's text
        Strings sent;
    };
    // First case traced: minutes 30 with comment "Did it" and an empty work text gives a work item
    // of "30m" with text "Did it", then the comment, then State "Done". done then lists all three
    // steps.
    const std::vector<Case> cases = {
        {"all three, the comment doubling as the work text",
         30,
         "Did it",
         "Done",
         "",
         {},
         {"logged 30 minutes", "added comment", "set state to Done"},
         "",
         {work + R"({"duration":{"presentation":"30m"},"text":"Did it"})", comment + R"({"text":"Did it"})",
          state + R"({"customFields":[{"name":"State","$type":"StateIssueCustomField","value":{"name":"Done"}}]})"}},
        {"the work text wins over the comment for the work item",
         5,
         "note",
         "",
         "coding",
         {},
         {"logged 5 minutes", "added comment"},
         "",
         {work + R"({"duration":{"presentation":"5m"},"text":"coding"})", comment + R"({"text":"note"})"}},
        {"comment fails: the work item stays logged, the state is not tried",
         30,
         "Did it",
         "Done",
         "",
         {Reply::text(500, "down")},
         {"logged 30 minutes"},
         "HTTP 500 from ",
         {work + R"({"duration":{"presentation":"30m"},"text":"Did it"})", comment + R"({"text":"Did it"})"}},
        {"a work text alone does nothing",
         0,
         "",
         "",
         "coding",
         {},
         {},
         "nothing to do: provide --minutes, --comment, or --state",
         {}},
        {"minutes without any text fail before the state is set",
         15,
         "",
         "Done",
         "",
         {},
         {},
         "work log requires --work or --comment when --minutes is set",
         {}},
    };
    // Requests and faults are reset for every case, and only cases that carry comment_replies
    // script the comment route. The 500 of the third case therefore affects that case alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tracker.clear_requests();
        tracker.clear_faults();
        if (!c.comment_replies.empty()) tracker.script("POST", "/api/issues/{id}/comments", c.comment_replies);
        if (c.error.empty()) {
            // On success the returned list of steps done must match exactly.
            EXPECT_EQ(vorn::tracker::api::daily_sync(client, "ABC-1", c.minutes, c.comment, c.state, c.work), c.done);
        } else {
            // On failure the error must carry the steps that finished before it, a message with
            // the expected prefix, and a wrapped error whose message equals the sync's own.
            try {
                vorn::tracker::api::daily_sync(client, "ABC-1", c.minutes, c.comment, c.state, c.work);
                ADD_FAILURE() << "expected a daily-sync failure";
            } catch (const vorn::tracker::api::DailySyncError& e) {
                EXPECT_EQ(e.done(), c.done);
                EXPECT_EQ(e.message().substr(0, c.error.size()), c.error);
                EXPECT_EQ(e.error().message(), e.message());
            }
        }
        // Checked in both paths. For the failing comment case the state POST is missing, and for
        // the two validation failures nothing is sent.
        EXPECT_EQ(sent_with_bodies(tracker), c.sent);
    }
}

// The hint of the refused step's request travels with the sync's error, as
// with the operation's error it keeps.
TEST_F(IssuesWrite, AStoppedDailySyncKeepsTheHintOfTheStepThatFailed) {
    // Sets a hint for refused tokens and answers the comment step with 401. The sync error must
    // then carry that hint both directly and through the wrapped error, after the work item was
    // logged.
    vorn::tracker::ClientOptions options = vorn::testing::quick_client_options();
    options.hints.token_refused = "save a new token";
    const Client hinting(tracker.url(), "perm:token", options);
    tracker.script("POST", "/api/issues/{id}/comments", {Reply::text(401, "no")});
    try {
        vorn::tracker::api::daily_sync(hinting, "ABC-1", 30, "Did it", "Done", "");
        ADD_FAILURE() << "expected a daily-sync failure";
    } catch (const vorn::tracker::api::DailySyncError& e) {
        EXPECT_EQ(e.done(), Strings{"logged 30 minutes"});
        EXPECT_EQ(e.hint(), "save a new token");
        EXPECT_EQ(e.error().hint(), "save a new token");
    }
}

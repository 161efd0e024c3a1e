/*
 * Tests the custom field setters and how a refused update is retried with the type the project
 * declares. Each setter first POSTs a guessed issue-level type. Only a 400 starts a lookup, which
 * reads the project list and that project's field list, takes the first entry with the exact field
 * name and maps its project-level type to an issue-level one. A second POST goes out only when
 * that type differs from the one already tried, and never a third. The CustomFields fixture lets
 * each case swap the field list the tracker returns while the routes stay registered.
 */
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/api_test_support.hpp"
#include "tracker/api/custom_fields.hpp"

using vorn::testing::api_error_of;
using vorn::testing::kGetProjects;
using vorn::testing::Reply;
using vorn::testing::sent_with_bodies;
using vorn::testing::TrackerTest;
using vorn::tracker::ApiError;
using vorn::tracker::Client;
using Strings = std::vector<std::string>;

namespace {

// The target of every state update: the issue, followed by the fields asked back.
const std::string kStatePath = "/api/issues/ABC-12?fields=idReadable,customFields(name,value(name))";

// The request body of a state update to "Done", with the given type written into $type.
std::string state_body(const std::string& type) {
    return R"({"customFields":[{"name":"State","$type":")" + type + R"(","value":{"name":"Done"}}]})";
}

// Projects "ABC" (id 0-1) and "A-B" (id 0-2), both with the field list set
// per case.
struct CustomFields : TrackerTest {
    std::mutex mutex;  // the handlers run on the server's threads
    // Read by both project routes, so the same list answers for ABC and A-B.
    std::string fields = "[]";

    void set_fields(std::string list) {
        std::lock_guard lock(mutex);
        fields = std::move(list);
    }
    // Built while the lock is held, so a handler never reads the list mid-change.
    Reply field_list() {
        std::lock_guard lock(mutex);
        return Reply::json(fields);
    }

    CustomFields() {
        // Two visible projects; a short name resolves to its id here, and any other short name is
        // not found.
        tracker.on("GET", "/api/admin/projects", [](const auto&) {
            return Reply::json(R"([{"id":"0-1","shortName":"ABC"},{"id":"0-2","shortName":"A-B"}])");
        });
        tracker.on("GET", "/api/admin/projects/0-1/customFields", [this](const auto&) { return field_list(); });
        tracker.on("GET", "/api/admin/projects/0-2/customFields", [this](const auto&) { return field_list(); });
        // The default POST answer is success; cases that need refusals script replies over it.
        tracker.on("POST", "/api/issues/{id}", [](const auto&) { return Reply::json("{}"); });
    }
};

}  // namespace

TEST(CustomFieldsPure, ProjectShortNameIsTheTextBeforeTheLastDash) {
    // The short name is everything before the last dash: "A-B-3" gives "A-B" and "X--1" gives
    // "X-". No dash, or a dash at the very start, gives none, while a trailing dash still leaves
    // "ABC".
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"ABC-12", "ABC"},     {"A-B-3", "A-B"},   {"ABC-", "ABC"}, {"ABC", std::nullopt},
        {"-12", std::nullopt}, {"", std::nullopt}, {"X--1", "X-"},
    };
    for (const auto& [id, expected] : cases)
        EXPECT_EQ(vorn::tracker::api::project_short_from_issue_id(id), expected) << id;
}

TEST_F(CustomFields, TypeRetryRule) {
    // The field list request of project ABC, id 0-1.
    const std::string discovery = "GET /api/admin/projects/0-1/customFields?fields=$type,field(name)&$top=100&$skip=0";
    struct Case {
        const char* name;
        std::string issue_id;
        std::vector<Reply> posts;  // answers to the POSTs, in order
        std::string fields;        // the project's field list
        Strings expected;          // requests after the first POST
        std::string error;         // empty: success; else the error's text begins with it
    };
    const auto post = [](const std::string& id, const std::string& type) {
        return "POST /api/issues/" + id + "?fields=idReadable,customFields(name,value(name)) " + state_body(type);
    };
    // Only a 400 starts a lookup; a 404, a 500 or a transport failure ends at once, and an id
    // without a usable short name gets no lookup. Once the list is read, the first entry with the
    // exact name decides: a type that is not a project field type, such as "StateBundle", ends the
    // retry even when a later entry would serve. Entries that are not objects or lack a field are
    // skipped, and a bare "ProjectCustomField" becomes "IssueCustomField".
    const std::vector<Case> cases = {
        {"success costs one request", "ABC-12", {}, "", {}, ""},
        {"404 returned at once", "ABC-12", {Reply::text(404, "no")}, "", {}, "HTTP 404 from"},
        {"500 returned at once", "ABC-12", {Reply::text(500, "oops")}, "", {}, "HTTP 500 from"},
        {"transport failure returned at once", "ABC-12", {Reply::drop()}, "", {}, "transport error to"},
        {"400 and no dash: no lookup", "ABC", {Reply::text(400, "first")}, "", {}, "HTTP 400 from"},
        {"400 and a leading dash only: no lookup", "-12", {Reply::text(400, "first")}, "", {}, "HTTP 400 from"},
        {"400, declared type maps to the type sent: no second POST",
         "ABC-12",
         {Reply::text(400, "first")},
         R"([{"$type":"StateProjectCustomField","field":{"name":"State"}}])",
         {kGetProjects, discovery},
         "HTTP 400 from"},
        {"400, another declared type: one more POST with it succeeds",
         "ABC-12",
         {Reply::text(400, "first")},
         R"([{"$type":"EnumProjectCustomField","field":{"name":"Priority"}},)"
         R"({"$type":"OwnedStateProjectCustomField","field":{"name":"State"}}])",
         {kGetProjects, discovery, post("ABC-12", "OwnedStateIssueCustomField")},
         ""},
        {"second POST refused too: its error, never a third",
         "ABC-12",
         {Reply::text(400, "first"), Reply::text(400, "second")},
         R"([{"$type":"OwnedStateProjectCustomField","field":{"name":"State"}}])",
         {kGetProjects, discovery, post("ABC-12", "OwnedStateIssueCustomField")},
         "HTTP 400 from"},
        {"first match decides even when its type is unusable",
         "ABC-12",
         {Reply::text(400, "first")},
         R"([{"$type":"StateBundle","field":{"name":"State"}},{"$type":"XProjectCustomField","field":{"name":"State"}}])",
         {kGetProjects, discovery},
         "HTTP 400 from"},
        {"names differing in case do not match",
         "ABC-12",
         {Reply::text(400, "first")},
         R"([{"$type":"XProjectCustomField","field":{"name":"state"}}])",
         {kGetProjects, discovery},
         "HTTP 400 from"},
        {"odd entries are passed over",
         "ABC-12",
         {Reply::text(400, "first")},
         R"([7,{"field":null},{"field":{"name":"State"},"$type":"ProjectCustomField"}])",
         {kGetProjects, discovery, post("ABC-12", "IssueCustomField")},
         ""},
        {"field list that is no array: first error",
         "ABC-12",
         {Reply::text(400, "first")},
         R"({"a":1})",
         {kGetProjects, discovery},
         "HTTP 400 from"},
        {"project not visible: first error, not the lookup's",
         "ZZ-1",
         {Reply::text(400, "first")},
         "",
         {kGetProjects},
         "HTTP 400 from"},
        {"two dashes: the project is the text before the second",
         "A-B-3",
         {Reply::text(400, "first")},
         "",
         {kGetProjects, "GET /api/admin/projects/0-2/customFields?fields=$type,field(name)&$top=100&$skip=0"},
         "HTTP 400 from"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tracker.clear_requests();
        tracker.clear_faults();
        // Cases without refusals keep the fixture's default success answer.
        if (!c.posts.empty()) tracker.script("POST", "/api/issues/{id}", c.posts);
        set_fields(c.fields);
        // Every case starts with the same first POST, typed StateIssueCustomField, and lists only
        // what follows it.
        Strings expected = {post(c.issue_id, "StateIssueCustomField")};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        if (c.error.empty()) {
            EXPECT_NO_THROW(vorn::tracker::api::update_state(client, c.issue_id, "Done"));
        } else {
            const vorn::tracker::ApiError e = api_error_of(
                [&] { vorn::tracker::api::update_state(client, c.issue_id, "Done"); });
            // Only the start is compared, because request errors go on with the URL.
            EXPECT_EQ(e.message().substr(0, c.error.size()), c.error);
            // The error of the last POST sent.
            if (e.client_error() && e.client_error()->is_status()) {
                const auto& status = std::get<vorn::tracker::ClientError::Status>(e.client_error()->detail());
                // With two refusals the second body is reported; with one, the first.
                EXPECT_EQ(status.body, c.posts.size() == 2 ? "second" : c.posts.front().body);
            }
        }
        // The full sequence, bodies included, shows that no request beyond those listed was sent.
        EXPECT_EQ(sent_with_bodies(tracker), expected);
    }
}

TEST_F(CustomFields, EachSetterSendsItsFieldTypeAndValue) {
    struct Case {
        const char* name;
        std::function<void(const vorn::tracker::Client&)> run;
        std::string expected;
    };
    // The blank in "A B-1" is encoded in the path, while the dash is kept.
    const std::string enum_path = "POST /api/issues/A%20B-1?fields=idReadable,customFields(name,value(name)) ";
    const std::string estimate_path =
        "POST /api/issues/ABC-1?fields=idReadable,customFields(name,value(presentation)) ";
    // The estimation asks back value(presentation) and sends minutes as "<n>m" inside a
    // PeriodValue; zero is sent as "0m", not refused. Enum names and values keep their blanks.
    const std::vector<Case> cases = {
        {"state", [](const vorn::tracker::Client& c) { vorn::tracker::api::update_state(c, "ABC-12", "In Progress"); },
         "POST " + kStatePath +
             R"( {"customFields":[{"name":"State","$type":"StateIssueCustomField","value":{"name":"In Progress"}}]})"},
        {"enum field: name and value unchanged, id encoded",
         [](const vorn::tracker::Client& c) {
             vorn::tracker::api::update_enum_field(c, "A B-1", "Fix version ", " 2.0");
         },
         enum_path +
             R"({"customFields":[{"name":"Fix version ","$type":"SingleEnumIssueCustomField","value":{"name":" 2.0"}}]})"},
        {"estimation 90", [](const vorn::tracker::Client& c) { vorn::tracker::api::update_estimation(c, "ABC-1", 90); },
         estimate_path + R"({"customFields":[{"name":"Estimation","$type":"PeriodIssueCustomField",)"
                         R"("value":{"presentation":"90m","$type":"PeriodValue"}}]})"},
        {"estimation 0 is sent",
         [](const vorn::tracker::Client& c) { vorn::tracker::api::update_estimation(c, "ABC-1", 0); },
         estimate_path + R"({"customFields":[{"name":"Estimation","$type":"PeriodIssueCustomField",)"
                         R"("value":{"presentation":"0m","$type":"PeriodValue"}}]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tracker.clear_requests();
        c.run(client);
        EXPECT_EQ(sent_with_bodies(tracker), Strings{c.expected});
    }
}

TEST_F(CustomFields, RetryKeepsTheFieldNameExactAndChangesOnlyTheType) {
    // The trailing blank is part of the name, both in the body and in the lookup.
    tracker.script("POST", "/api/issues/{id}", {Reply::text(400, "first")});
    // The two fields differ only by a trailing blank, and the exact match is the second one, a
    // version field.
    set_fields(R"([{"$type":"UserProjectCustomField","field":{"name":"Fix version"}},)"
               R"({"$type":"VersionProjectCustomField","field":{"name":"Fix version "}}])");
    vorn::tracker::api::update_enum_field(client, "ABC-4", "Fix version ", "2.0");
    const auto requests = tracker.requests();
    // The first POST, the project list, the field list, then the retried POST.
    ASSERT_EQ(requests.size(), 4u);
    // The retry goes to the same target; only the $type in the body changes.
    EXPECT_EQ(requests[3].target, requests[0].target);
    EXPECT_EQ(
        requests[3].body,
        R"({"customFields":[{"name":"Fix version ","$type":"SingleVersionIssueCustomField","value":{"name":"2.0"}}]})");
}

// The tracker's project-level names: some kinds gain "Single" on the issue,
// the others keep their name. An enum field declares the type already sent,
// so its refusal is the answer.
TEST_F(CustomFields, DeclaredTypesBecomeTheIssueTypesTheTrackerKnows) {
    // Six kinds gain "Single" on the issue, while State, Period, Text and Simple only swap Project
    // for Issue.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"EnumProjectCustomField", "SingleEnumIssueCustomField"},
        {"UserProjectCustomField", "SingleUserIssueCustomField"},
        {"VersionProjectCustomField", "SingleVersionIssueCustomField"},
        {"BuildProjectCustomField", "SingleBuildIssueCustomField"},
        {"OwnedProjectCustomField", "SingleOwnedIssueCustomField"},
        {"GroupProjectCustomField", "SingleGroupIssueCustomField"},
        {"StateProjectCustomField", "StateIssueCustomField"},
        {"PeriodProjectCustomField", "PeriodIssueCustomField"},
        {"TextProjectCustomField", "TextIssueCustomField"},
        {"SimpleProjectCustomField", "SimpleIssueCustomField"},
    };
    for (const auto& [declared, expected] : cases) {
        SCOPED_TRACE(declared);
        set_fields(R"([{"$type":")" + declared + R"(","field":{"name":"Priority"}}])");
        // discover_issue_field_type does the lookup alone, with no POST, and returns the
        // issue-level type.
        EXPECT_EQ(vorn::tracker::api::discover_issue_field_type(client, "ABC-1", "Priority"), expected);
    }

    tracker.clear_requests();
    // An enum field declares the type that the first POST already used.
    set_fields(R"([{"$type":"EnumProjectCustomField","field":{"name":"Priority"}}])");
    tracker.script("POST", "/api/issues/{id}", {Reply::text(400, "Unknown value Urgent")});
    const ApiError e = api_error_of(
        [&] { vorn::tracker::api::update_enum_field(client, "ABC-1", "Priority", "Urgent"); });
    // The tracker's own refusal text is kept in the error.
    EXPECT_NE(e.message().find("Unknown value Urgent"), std::string::npos) << e.message();
    std::size_t posts = 0;
    for (const auto& r : tracker.requests()) posts += r.method == "POST";
    // No retry, so only one POST.
    EXPECT_EQ(posts, 1u);
}

// After the enum type is refused, the field's declared kind decides the value:
// a user is named by the login; a simple, text or period field takes no value
// name, so nothing more is sent and the refusal says what sets the field.
TEST_F(CustomFields, EnumUpdateSendsWhatTheDeclaredKindTakes) {
    struct Case {
        std::string declared;  // the project-level type of the field
        std::string field;
        std::string value;
        std::string second_post;  // the body of the second POST; empty: none is sent
        std::string cause;        // the line after the refusal; empty: success
    };
    // A user field is retried with the login as its value. Text, simple and period fields get no
    // second POST, and the cause suggests a command instead. The value is quoted for a shell: the
    // apostrophe in "won't fix" closes the quote, is escaped and reopens it. Estimation with a
    // whole number suggests set-estimation with that number; "1h 30m" is not a whole number, so
    // the placeholder <minutes> appears.
    const std::vector<Case> cases = {
        {"UserProjectCustomField", "Assignee", "jane.doe",
         R"({"customFields":[{"name":"Assignee","$type":"SingleUserIssueCustomField","value":{"login":"jane.doe"}}]})",
         ""},
        {"TextProjectCustomField", "Notes", "won't fix", "",
         "Notes is a text field and takes no named value; set it with vorn issue apply ABC-1 -c 'Notes won'\\''t fix'"},
        {"SimpleProjectCustomField", "Due", "2026-01-05", "",
         "Due is a simple field (number, date or string) and takes no named value; set it with vorn issue apply "
         "ABC-1 -c 'Due 2026-01-05'"},
        {"PeriodProjectCustomField", "Estimation", "90", "",
         "Estimation is a period field and takes no named value; set it with vorn issue set-estimation ABC-1 90"},
        {"PeriodProjectCustomField", "Estimation", "1h 30m", "",
         "Estimation is a period field and takes no named value; set it with vorn issue set-estimation ABC-1 "
         "<minutes>"},
        // Only the estimation has a command of its own.
        {"PeriodProjectCustomField", "Spent time", "2h", "",
         "Spent time is a period field and takes no named value; set it with vorn issue apply ABC-1 -c 'Spent time "
         "2h'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field + " " + c.value);
        tracker.clear_requests();
        tracker.clear_faults();
        // Every case starts with a refusal of the first, enum-typed POST, so the lookup always
        // runs.
        tracker.script("POST", "/api/issues/{id}", {Reply::text(400, "first")});
        // The field list holds one entry with this case's type and field name.
        set_fields(R"([{"$type":")" + c.declared + R"(","field":{"name":")" + c.field + R"("}}])");
        const auto update = [&] { vorn::tracker::api::update_enum_field(client, "ABC-1", c.field, c.value); };
        if (c.cause.empty()) {
            EXPECT_NO_THROW(update());
        } else {
            const ApiError e = api_error_of(update);
            // The tracker's refusal of the first POST, then the cause.
            ASSERT_EQ(e.chain().size(), 2u) << e.one_line();
            // The first link is the tracker's 400, which quotes its body "first".
            EXPECT_EQ(e.chain()[0].substr(0, 13), "HTTP 400 from") << e.one_line();
            EXPECT_NE(e.chain()[0].find("first"), std::string::npos) << e.one_line();
            // The second link is the cause built from the declared kind.
            EXPECT_EQ(e.chain()[1], c.cause);
        }
        Strings bodies;
        for (const auto& r : tracker.requests())
            if (r.method == "POST") bodies.push_back(r.body);
        // At least the first POST is sent in every case.
        ASSERT_FALSE(bodies.empty());
        bodies.erase(bodies.begin());  // the enum guess, the same for every kind
        // What remains is the POST the declared kind allowed, if any.
        EXPECT_EQ(bodies, c.second_post.empty() ? Strings{} : Strings{c.second_post});
    }
}

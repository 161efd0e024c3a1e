// Reading and writing of the tracker records: each case reads a body as one
// record type and shows either the record written back (compact) or the
// reading error without its position.
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tracker/json_codec.hpp"
#include "tracker/models/articles.hpp"
#include "tracker/models/boards_sprints.hpp"
#include "tracker/models/common.hpp"
#include "tracker/models/issues.hpp"
#include "tracker/models/projects_users.hpp"
#include "tracker/models/work_items.hpp"

namespace {

using namespace vorn;
using nlohmann::ordered_json;

std::string strip_position(std::string message) {
    // Static, so the pattern is compiled once for all cases.
    static const std::regex position(" at line \\d+ column \\d+$");
    return std::regex_replace(message, position, "");
}

// Text read straight from a body.
template <class T>
std::string from_text(std::string_view body) {
    // Success and failure both end as one string, so a single comparison covers the written record
    // and the error text.
    try {
        // decode reads the text and encode writes the record back compactly, in its members'
        // declared order.
        return vorn::tracker::json::encode(vorn::tracker::json::decode<T>(body));
    } catch (const vorn::tracker::json::DecodeError& e) {
        // Errors from text carry their position, as RecordReading.ErrorsFromTextNameThePosition
        // shows; it is dropped here so the cases compare the message alone.
        return "error: " + strip_position(e.what());
    }
}

// A record read from an already parsed JSON value.
template <class T>
std::string from_value(std::string_view body) {
    // The body is first parsed by nlohmann into an ordered_json; that parse throws its own
    // exception type, not DecodeError, so bodies given to this reader must be valid JSON.
    try {
        // ordered_json keeps the body's member order going into from_value.
        return vorn::tracker::json::encode(vorn::tracker::json::from_value<T>(ordered_json::parse(body)));
    } catch (const vorn::tracker::json::DecodeError& e) {
        return "error: " + std::string(e.what());
    }
}

// One row of the parameterised suites: the reader is a plain function pointer, so from_text and
// from_value instances for any record type share one parameter type.
struct Case {
    const char* what;
    std::string (*read)(std::string_view);
    const char* body;
    const char* expected;  // compact JSON written back, or "error: ..."
};

// GoogleTest calls this to show a parameter; printing only what keeps failure output to the case's
// name rather than the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

// Fixture for the suites below; each INSTANTIATE_TEST_SUITE_P adds its rows under its own prefix.
class RecordRoundTrip : public ::testing::TestWithParam<Case> {};

// Across the Words cases: a required member fails when absent or null; a null-tolerant one takes
// its default when absent or null; a defaulted one takes its default only when absent and fails on
// null; an optional one reads null as empty and writes it back as null; a raw one keeps any JSON
// value with its member order and is null when absent. The others fail on a value of another JSON
// kind.
TEST_P(RecordRoundTrip, ReadsAndWritesByTheMemberWords) {
    // In the Strictness cases an i64 takes only a JSON integer: 1.5 and 1e3 are read as floating
    // point and fail by type, 9223372036854775808 fails as out of range, and
    // -99999999999999999999, too long for 64 bits, is read as the floating point -1e+20 and fails
    // by type. A flag takes only true or false.
    const Case& c = GetParam();
    // In the Members cases a declared member given twice fails, even when its first value was
    // null, while an undeclared member may repeat and is skipped; one bad element or member ends
    // the whole read with that first error.
    EXPECT_EQ(c.read(c.body), c.expected) << c.body;
}

using vorn::tracker::models::Activity;
using vorn::tracker::models::AgileBoard;
using vorn::tracker::models::Article;
using vorn::tracker::models::Attachment;
using vorn::tracker::models::CustomField;
using vorn::tracker::models::Issue;
using vorn::tracker::models::IssueComment;
using vorn::tracker::models::IssueLink;
using vorn::tracker::models::IssueLinkType;
using vorn::tracker::models::Project;
using vorn::tracker::models::Sprint;
using vorn::tracker::models::User;
using vorn::tracker::models::WorkItem;
using vorn::tracker::models::WorkItemFull;

// An Issue holding only its id: summary and description written as empty texts, customFields as an
// empty list, resolved and sprints left out. In the array form values follow the members' declared
// order; an array may end once the required members are given, the rest taking their defaults, but
// an empty array for a record with a required member, or more elements than members, fails with
// the length and the member count, e.g. 7 against Issue's 6.
const char* const kBareIssue = R"({"idReadable":"A-1","summary":"","description":"","customFields":[]})";

// The reading words, each shown absent, null, of the right kind and of another kind.
INSTANTIATE_TEST_SUITE_P(
    Words, RecordRoundTrip,
    ::testing::Values(
        // required
        Case{"required absent", from_text<Issue>, R"({})", "error: missing field `idReadable`"},
        Case{"required matched by exact name only", from_text<Issue>, R"({"idreadable":"A-1"})",
             "error: missing field `idReadable`"},
        Case{"required null", from_text<Issue>, R"({"idReadable":null})",
             "error: invalid type: null, expected a string"},
        Case{"required of another kind", from_text<Issue>, R"({"idReadable":7})",
             "error: invalid type: integer `7`, expected a string"},
        Case{"first absent required member is named", from_text<Project>, R"({"name":"x"})",
             "error: missing field `id`"},
        // null_tolerant
        Case{"null-tolerant absent and null", from_text<Issue>, R"({"idReadable":"A-1","summary":null})", kBareIssue},
        Case{"null-tolerant of another kind", from_text<Issue>, R"({"idReadable":"A-1","summary":1})",
             "error: invalid type: integer `1`, expected a string"},
        Case{"null-tolerant flag", from_text<IssueLinkType>, R"({"name":null,"directed":null})",
             R"({"name":"","directed":false})"},
        // defaulted
        Case{"defaulted absent", from_text<Sprint>, R"({"id":"1","name":"S 1"})",
             R"({"id":"1","name":"S 1","isCurrent":false,"start":null,"finish":null,"archived":false})"},
        Case{"defaulted null", from_text<User>, R"({"banned":null})", "error: invalid type: null, expected a boolean"},
        Case{"defaulted list null", from_text<Issue>, R"({"idReadable":"A-1","customFields":null})",
             "error: invalid type: null, expected a sequence"},
        Case{"defaulted record absent", from_text<WorkItem>, R"({"date":5,"text":"t"})",
             R"({"date":5,"duration":{"minutes":0,"presentation":""},"author":{"login":"","fullName":""},"text":"t"})"},
        Case{"defaulted record null", from_text<IssueComment>, R"({"id":"c","author":null})",
             "error: invalid type: null, expected struct Author"},
        // optional
        Case{"optional null", from_text<Project>, R"({"id":"1","shortName":"P","leader":null})",
             R"({"id":"1","shortName":"P","name":"","description":"","archived":false,"leader":null})"},
        Case{"optional record of another kind", from_text<Project>, R"({"id":"1","shortName":"P","leader":"x"})",
             R"(error: invalid type: string "x", expected struct User)"},
        Case{
            "optional present", from_text<Project>, R"({"leader":{"login":"l"},"id":"1","shortName":"P"})",
            R"({"id":"1","shortName":"P","name":"","description":"","archived":false,"leader":{"id":"","login":"l","fullName":"","email":"","banned":false}})"},
        // raw
        Case{"raw absent", from_text<CustomField>, R"({"name":"State"})", R"({"name":"State","value":null})"},
        Case{"raw keeps member order", from_text<CustomField>,
             R"({"value":{"z":1,"a":[true,null,"s",-2,1.5,{"$type":"X"}]},"name":"F"})",
             R"({"name":"F","value":{"z":1,"a":[true,null,"s",-2,1.5,{"$type":"X"}]}})"},
        Case{"raw flag", from_text<CustomField>, R"({"name":"F","value":false})", R"({"name":"F","value":false})"}));

// Numbers and flags accept only their own JSON kind.
INSTANTIATE_TEST_SUITE_P(
    Strictness, RecordRoundTrip,
    ::testing::Values(
        Case{
            "i64 extremes", from_text<Sprint>,
            R"({"id":"1","name":"S","start":-9223372036854775808,"finish":9223372036854775807})",
            R"({"id":"1","name":"S","isCurrent":false,"start":-9223372036854775808,"finish":9223372036854775807,"archived":false})"},
        Case{"i64 fraction", from_text<Issue>, R"({"idReadable":"A-1","resolved":1.5})",
             "error: invalid type: floating point `1.5`, expected i64"},
        Case{"i64 exponent", from_text<Attachment>, R"({"id":"a","size":1e3})",
             "error: invalid type: floating point `1000`, expected i64"},
        Case{"i64 above range", from_text<Attachment>, R"({"id":"a","size":9223372036854775808})",
             "error: invalid value: integer `9223372036854775808`, expected i64"},
        Case{"i64 beyond 64 bits", from_text<Attachment>, R"({"id":"a","size":-99999999999999999999})",
             "error: invalid type: floating point `-1e+20`, expected i64"},
        Case{"i64 as text", from_text<Attachment>, R"({"id":"a","size":"12"})",
             R"(error: invalid type: string "12", expected i64)"},
        Case{"flag as number", from_text<Sprint>, R"({"id":"1","name":"S","isCurrent":1})",
             "error: invalid type: integer `1`, expected a boolean"},
        Case{"flag as text", from_text<Sprint>, R"({"id":"1","name":"S","archived":"true"})",
             R"(error: invalid type: string "true", expected a boolean)"}));

// Member matching: duplicates, undeclared members, the record's own kind.
INSTANTIATE_TEST_SUITE_P(
    Members, RecordRoundTrip,
    ::testing::Values(
        Case{"duplicate declared member", from_text<Issue>, R"({"idReadable":"A","idReadable":"A"})",
             "error: duplicate field `idReadable`"},
        Case{"duplicate after a null", from_text<Issue>, R"({"idReadable":"A","summary":null,"summary":"x"})",
             "error: duplicate field `summary`"},
        Case{"duplicate in a nested record", from_text<std::vector<WorkItem>>, R"([{"date":1},{"date":1,"date":2}])",
             "error: duplicate field `date`"},
        Case{"undeclared member repeated", from_text<Issue>,
             R"({"assignee":1,"idReadable":"A-1","assignee":{"x":[1,{"y":null}]}})", kBareIssue},
        Case{"record as null", from_text<Issue>, "null", "error: invalid type: null, expected struct Issue"},
        Case{"record as text", from_text<Article>, R"("a")",
             R"(error: invalid type: string "a", expected struct Article)"},
        Case{"list of records not an array", from_text<std::vector<Issue>>, R"({"idReadable":"A"})",
             "error: invalid type: map, expected a sequence"},
        Case{"a bad element fails the list", from_text<std::vector<Issue>>,
             R"([{"idReadable":"A"},{"idReadable":"B","customFields":[{"value":1}]}])", "error: missing field `name`"},
        Case{"a member failing stops the read", from_text<Issue>, R"({"summary":5})",
             "error: invalid type: integer `5`, expected a string"}));

// The array form: members' values in declaration order.
INSTANTIATE_TEST_SUITE_P(
    ArrayForm, RecordRoundTrip,
    ::testing::Values(
        Case{"issue with its id only", from_text<Issue>, R"(["A-1"])", kBareIssue},
        Case{"issue empty", from_text<Issue>, "[]", "error: invalid length 0, expected struct Issue with 6 elements"},
        Case{"issue surplus", from_text<Issue>, R"(["A",null,null,null,[],[],1])",
             "error: invalid length 7, expected struct Issue with 6 elements"},
        Case{"sprint without its name", from_text<Sprint>, R"(["1"])",
             "error: invalid length 1, expected struct Sprint with 6 elements"},
        Case{"elements read by their words", from_text<Sprint>, R"(["1","S",true,null,7])",
             R"({"id":"1","name":"S","isCurrent":true,"start":null,"finish":7,"archived":false})"},
        Case{"defaulted element null", from_text<Attachment>, R"(["a",null])",
             "error: invalid type: null, expected a string"},
        Case{"no required member", from_text<User>, "[]",
             R"({"id":"","login":"","fullName":"","email":"","banned":false})"},
        Case{
            "article empty", from_text<Article>, "[]",
            R"({"id":"","idReadable":"","summary":"","content":"","updated":0,"created":0,"hasChildren":false,"parentArticle":null,"project":null,"tags":[],"visibility":null,"reporter":null})"},
        Case{
            "attachment with its id only", from_text<Attachment>, R"(["a1"])",
            R"({"id":"a1","name":"","url":"","size":0,"mimeType":"","created":0,"author":{"login":"","fullName":""}})"},
        Case{"attachment empty", from_text<Attachment>, "[]",
             "error: invalid length 0, expected struct Attachment with 7 elements"},
        Case{"comment empty", from_text<IssueComment>, "[]",
             "error: invalid length 0, expected struct IssueComment with 5 elements"},
        Case{
            "activity with its id only", from_text<Activity>, R"(["a"])",
            R"({"id":"a","timestamp":0,"author":{"login":"","fullName":""},"category":{"id":""},"field":null,"added":null,"removed":null})"},
        Case{"activity empty", from_text<Activity>, "[]",
             "error: invalid length 0, expected struct Activity with 7 elements"}));

// What each record makes of the answers the tracker gives.
INSTANTIATE_TEST_SUITE_P(
    Records, RecordRoundTrip,
    ::testing::Values(
        Case{
            "issue written in member order", from_text<Issue>,
            R"({"sprints":[{"id":"s","name":"S"}],"resolved":1700000000000,"customFields":[{"name":"T","value":null}],"idReadable":"A-1"})",
            R"({"idReadable":"A-1","summary":"","description":"","resolved":1700000000000,"customFields":[{"name":"T","value":null}],"sprints":[{"id":"s","name":"S","isCurrent":false,"start":null,"finish":null,"archived":false}]})"},
        Case{"board name null", from_text<AgileBoard>, R"({"id":"1","name":null})",
             "error: invalid type: null, expected a string"},
        Case{
            "article from the listing", from_text<Article>,
            R"({"id":"1","idReadable":"KB-1","summary":"S","updated":9,"parentArticle":{"id":"0"},"project":{"id":"p","shortName":"KB","name":"Base"},"content":null,"tags":null})",
            R"({"id":"1","idReadable":"KB-1","summary":"S","content":"","updated":9,"created":0,"hasChildren":false,"parentArticle":{"id":"0","idReadable":"","summary":""},"project":{"id":"p","shortName":"KB","name":"Base"},"tags":[],"visibility":null,"reporter":null})"},
        Case{"article updated null", from_text<Article>, R"({"updated":null})",
             "error: invalid type: null, expected i64"},
        Case{"article tags not a list", from_text<Article>, R"({"tags":"x"})",
             R"(error: invalid type: string "x", expected a sequence)"},
        Case{
            "article visibility kept whole", from_text<Article>,
            R"(["1","K","S","c",1,2,true,null,null,[{"name":"t"}],{"$type":"Limited","permittedGroups":[{"name":"g"}]},{"login":"r"}])",
            R"({"id":"1","idReadable":"K","summary":"S","content":"c","updated":1,"created":2,"hasChildren":true,"parentArticle":null,"project":null,"tags":[{"id":"","name":"t"}],"visibility":{"$type":"Limited","permittedGroups":[{"name":"g"}]},"reporter":{"login":"r","fullName":""}})"},
        Case{"comment without times or author", from_text<IssueComment>, R"({"id":"c","text":null})",
             R"({"id":"c","created":null,"updated":null,"text":"","author":{"login":"","fullName":""}})"},
        Case{
            "attachment with an undeclared member", from_text<Attachment>,
            R"({"id":"a","size":0,"thumbnailURL":"/t","author":{"login":"u","fullName":null}})",
            R"({"id":"a","name":"","url":"","size":0,"mimeType":"","created":0,"author":{"login":"u","fullName":""}})"},
        Case{
            "link type optional texts", from_text<std::vector<IssueLinkType>>,
            R"([{"name":"Relates","localizedName":null,"sourceToTarget":"","directed":false},{"name":"Depend","targetToSource":"is required for","directed":true}])",
            R"([{"name":"Relates","sourceToTarget":"","directed":false},{"name":"Depend","targetToSource":"is required for","directed":true}])"},
        Case{"link entry empty", from_value<IssueLink>, "{}",
             R"({"linkType":{"name":"","directed":false},"issues":[]})"},
        Case{
            "link entry with issues", from_value<IssueLink>,
            R"({"issues":[{"idReadable":"A-2","resolved":5,"summary":null}],"linkType":{"name":"Relates","localizedName":"Bezug"}})",
            R"({"linkType":{"name":"Relates","localizedName":"Bezug","directed":false},"issues":[{"idReadable":"A-2","summary":"","description":"","resolved":5,"customFields":[]}]})"},
        Case{"link entry type null", from_value<IssueLink>, R"({"linkType":null})",
             "error: invalid type: null, expected struct IssueLinkType"},
        Case{
            "work item text and author null read as empty", from_text<std::vector<WorkItemFull>>,
            R"([{"id":"1","text":"a"},{"id":"2","text":null,"author":null}])",
            R"([{"id":"1","date":0,"duration":{"minutes":0,"presentation":""},"author":{"login":"","fullName":""},"text":"a"},)"
            R"({"id":"2","date":0,"duration":{"minutes":0,"presentation":""},"author":{"login":"","fullName":""},"text":""}])"},
        Case{
            "work item with duration", from_text<std::vector<WorkItemFull>>,
            R"([{"id":"1","duration":{"minutes":90,"presentation":"1h 30m","$type":"DurationValue"}}])",
            R"([{"id":"1","date":0,"duration":{"minutes":90,"presentation":"1h 30m"},"author":{"login":"","fullName":""},"text":""}])"},
        Case{
            "activity field null", from_text<Activity>,
            R"({"id":"a","field":null,"category":{"id":"CommentsCategory"},"added":[{"text":"x","id":"1"}]})",
            R"({"id":"a","timestamp":0,"author":{"login":"","fullName":""},"category":{"id":"CommentsCategory"},"field":null,"added":[{"text":"x","id":"1"}],"removed":null})"},
        Case{
            "activity custom field", from_text<Activity>,
            R"({"id":"a","field":{"name":"State","customField":{"name":"State"}},"removed":{"name":"Open"}})",
            R"({"id":"a","timestamp":0,"author":{"login":"","fullName":""},"category":{"id":""},"field":{"name":"State","customField":{"name":"State"}},"added":null,"removed":{"name":"Open"}})"},
        Case{"activity without id", from_text<Activity>, R"({"timestamp":1})", "error: missing field `id`"}));

// Write-only records: an empty first member of VcsProcessor leaves out the "$type" member, while a
// non-empty one is written first; the other texts are written even when empty.
TEST(RecordWriting, WriteOnlyRecordsKeepOrderAndOmissions) {
    // The members are, in order, the type, enabled, path and serverUrl, as the written text shows.
    vorn::tracker::models::VcsProcessor bare{"", true, "repo", "https://vcs"};
    EXPECT_EQ(vorn::tracker::json::encode(bare), R"({"enabled":true,"path":"repo","serverUrl":"https://vcs"})");
    vorn::tracker::models::VcsProcessor typed{"GitLabProcessor", false, "", ""};
    EXPECT_EQ(vorn::tracker::json::encode(typed),
              R"({"$type":"GitLabProcessor","enabled":false,"path":"","serverUrl":""})");

    // A default IssueInspect writes each of its lists as [] even when empty, unlike Issue, whose
    // sprints are left out when not given.
    vorn::tracker::models::IssueInspect inspect;
    inspect.issue.idReadable = "A-1";
    EXPECT_EQ(vorn::tracker::json::encode(inspect),
              R"({"issue":{"idReadable":"A-1","summary":"","description":"","customFields":[]},)"
              R"("comments":[],"workItems":[],"sprints":[],"links":[],"warnings":[]})");
}

// AssignedIssue needs idReadable in every element, so the second list fails on its second element,
// while a missing summary falls back to the empty text.
TEST(RecordReading, ReadOnlyShapes) {
    auto assigned = vorn::tracker::json::decode<std::vector<vorn::tracker::models::AssignedIssue>>(
        R"([{"idReadable":"A-1","updated":1},{"idReadable":"A-2","summary":"S"}])");
    ASSERT_EQ(assigned.size(), 2u);
    EXPECT_EQ(assigned[0].summary, "");
    EXPECT_EQ(assigned[1].summary, "S");
    EXPECT_THROW(vorn::tracker::json::decode<std::vector<vorn::tracker::models::AssignedIssue>>(
                     R"([{"idReadable":"A"},{"summary":"x"}])"),
                 vorn::tracker::json::DecodeError);
    // An empty array does not make an AssignedIssue either.
    EXPECT_THROW(vorn::tracker::json::decode<vorn::tracker::models::AssignedIssue>("[]"),
                 vorn::tracker::json::DecodeError);

    // The second element has no date and reads as 0.
    EXPECT_EQ(
        vorn::tracker::json::decode<std::vector<vorn::tracker::models::WorkItemDateOnly>>(R"([{"date":3},{}])")[1].date,
        0);

    // An absent customFields reads as an empty list, while null fails, as for any defaulted list.
    EXPECT_TRUE(vorn::tracker::json::decode<vorn::tracker::models::CustomFieldsOnly>("{}").customFields.empty());
    EXPECT_THROW(vorn::tracker::json::decode<vorn::tracker::models::CustomFieldsOnly>(R"({"customFields":null})"),
                 vorn::tracker::json::DecodeError);
}

// Positions count lines and columns from 1 and point into the text: a missing member is reported
// at the record's closing brace (column 18 of the line {"summary": "x"} indented by two spaces), a
// duplicate at the closing quote of its second name (column 13), and a wrong kind at the value's
// last character, column 20 for true in [{"idReadable": true}].
TEST(RecordReading, ErrorsFromTextNameThePosition) {
    auto message = [](std::string_view body) {
        try {
            vorn::tracker::json::decode<std::vector<Issue>>(body);
        } catch (const vorn::tracker::json::DecodeError& e) {
            return std::string(e.what());
        }
        // Reached only when nothing was thrown, so the comparison shows that no error came.
        return std::string("no error");
    };
    EXPECT_EQ(message("[\n  {\"summary\": \"x\"}\n]"), "missing field `idReadable` at line 2 column 18");
    EXPECT_EQ(message("[{\"idReadable\": \"A\",\n \"idReadable\": \"B\"}]"),
              "duplicate field `idReadable` at line 2 column 13");
    EXPECT_EQ(message("[{\"idReadable\": true}]"),
              "invalid type: boolean `true`, expected a string at line 1 column 20");
}

TEST(RecordWriting, RealisticIssueIsPrintedPrettyInMemberOrder) {
    // An answer of the issue listing: members in the tracker's own order, a
    // member the record does not declare, and custom field values of every shape.
    const char* body = R"({
      "$type": "Issue",
      "summary": "Crash on start",
      "assignee": {"login": "ann", "$type": "User"},
      "idReadable": "CORE-42",
      "customFields": [
        {"name": "State", "value": {"name": "In Progress", "isResolved": false, "$type": "StateBundleElement"},
         "$type": "StateIssueCustomField"},
        {"name": "Assignee", "value": [{"login": "ann", "fullName": "Ann"}]},
        {"name": "Estimation", "value": {"minutes": 480, "presentation": "1d"}},
        {"name": "Due", "value": null}
      ],
      "description": null
    })";
    // Undeclared members are skipped, description null reads as the empty text, and each custom
    // field value is kept as a raw JSON value.
    auto issue = vorn::tracker::json::decode<Issue>(body);
    EXPECT_EQ(issue.idReadable, "CORE-42");
    ASSERT_EQ(issue.customFields.size(), 4u);
    // A raw value answers to JSON indexing: the Estimation value's minutes reads as 480.
    EXPECT_EQ(issue.customFields[2].value["minutes"], 480);

    // Pretty output indents by two spaces and writes members in declared order, not the body's.
    // The issue's own $type and assignee and each field's $type such as StateIssueCustomField are
    // dropped as undeclared, while $type inside a raw value stays as read.
    EXPECT_EQ(vorn::tracker::json::to_pretty_json(issue), R"({
  "idReadable": "CORE-42",
  "summary": "Crash on start",
  "description": "",
  "customFields": [
    {
      "name": "State",
      "value": {
        "name": "In Progress",
        "isResolved": false,
        "$type": "StateBundleElement"
      }
    },
    {
      "name": "Assignee",
      "value": [
        {
          "login": "ann",
          "fullName": "Ann"
        }
      ]
    },
    {
      "name": "Estimation",
      "value": {
        "minutes": 480,
        "presentation": "1d"
      }
    },
    {
      "name": "Due",
      "value": null
    }
  ]
})");

    // Written into a JSON value, a record can be part of an object of the command's own.
    ordered_json envelope = {{"issue", issue.idReadable},
                             {"sprint", vorn::tracker::json::to_json_value(Sprint{"1", "S", true, 5, {}, false})}};
    // to_json_value gives an ordered_json that can sit inside another object;
    // Sprint{"1","S",true,5,{},false} writes start 5 and its empty finish as null.
    EXPECT_EQ(
        envelope.dump(),
        R"({"issue":"CORE-42","sprint":{"id":"1","name":"S","isCurrent":true,"start":5,"finish":null,"archived":false}})");
}

}  // namespace

// The pure parts of `vorn list`: id keys, ordering, the table with its count
// line and the flattened JSON objects; and the listing as printed, which is
// built page by page, against the whole document those parts make.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "commands/list/list.hpp"
#include "support/fake_tracker.hpp"
#include "support/growth.hpp"
#include "support/list_reference.hpp"
#include "support/tracker_data.hpp"
#include "support/tracker_routes.hpp"
#include "tracker/api/issues_read.hpp"
#include "tracker/json_codec.hpp"

using namespace vorn;
namespace list = vorn::commands::list;
namespace reference = vorn::testing::list_reference;

namespace {

// Decodes with the same codec the client uses, so fixtures take the shape of server responses.
std::vector<vorn::tracker::models::Issue> issues_from(std::string_view json_text) {
    return vorn::tracker::json::decode<std::vector<vorn::tracker::models::Issue>>(json_text);
}

// Issues with only the readable id set, enough for the ordering and count-line tests.
std::vector<vorn::tracker::models::Issue> with_ids(const std::vector<std::string>& ids) {
    std::vector<vorn::tracker::models::Issue> out;
    for (const auto& id : ids) {
        out.emplace_back();
        out.back().idReadable = id;
    }
    return out;
}

std::vector<std::string> ids_of(const std::vector<vorn::tracker::models::Issue>& issues) {
    std::vector<std::string> out;
    for (const auto& i : issues) out.push_back(i.idReadable);
    return out;
}

}  // namespace

// The cases show the number is read after the last "-": one optional leading "+" and leading zeros
// are accepted. Anything else yields 0, as do an empty part and values past 2^64-1. "X--5" has
// prefix "X-" and number 5, and "-3" has an empty prefix and number 3.
TEST(ListKeys, NumberOfAnId) {
    struct Case {
        std::string id;
        std::uint64_t number;
    };
    const std::vector<Case> cases = {
        {"ABC-12", 12},
        {"A-B-7", 7},  // the last "-" splits
        {"NODASH", 0},
        {"X-", 0},      // empty number part
        {"X-+", 0},     // a lone "+"
        {"X-+42", 42},  // one leading "+" is allowed
        {"X-++42", 0},
        {"X--5", 5},
        {"X-07", 7},
        {"X-4a", 0},
        {"X- 4", 0},
        {"X-18446744073709551615", 18446744073709551615ull},
        {"X-18446744073709551616", 0},  // beyond 64 bits
        {"", 0},
        {"-3", 3},
    };
    for (const auto& c : cases) EXPECT_EQ(list::issue_number(c.id), c.number) << c.id;
}

// Grouping by project sorts by prefix bytes and then by number, keeping server order among equal
// keys; `None` leaves server order as is. "ABC-x" and "ABC-y" have number 0 and so come before
// "ABC-1", while "ABC-07" and "ABC-7" are both 7 and keep their order.
TEST(ListOrdering, GroupsByPrefixThenNumberStably) {
    struct Case {
        std::vector<std::string> server_order;
        cli::ListGroupBy group_by;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {{"X-10", "X-9", "A-1"}, cli::ListGroupBy::Project, {"A-1", "X-9", "X-10"}},
        {{"X-10", "X-9", "A-1"}, cli::ListGroupBy::None, {"X-10", "X-9", "A-1"}},
        // a shorter prefix that begins the longer one comes first
        {{"ABC-1", "AB-9", "ABC-10", "ABC-2"}, cli::ListGroupBy::Project, {"AB-9", "ABC-1", "ABC-2", "ABC-10"}},
        // equal keys keep the server's order
        {{"ABC-07", "ABC-7", "ABC-x", "ABC-y", "ABC-1"},
         cli::ListGroupBy::Project,
         {"ABC-x", "ABC-y", "ABC-1", "ABC-07", "ABC-7"}},
        // bytes compare unsigned: a non-ASCII prefix sorts after ASCII ones
        {{"\xC3\x89T-1", "ZED-1", "NODASH"}, cli::ListGroupBy::Project, {"NODASH", "ZED-1", "\xC3\x89T-1"}},
        // the prefix ends at the last "-": "A-B" and "X-" follow "A" and "X"
        {{"A-B-7", "A-9"}, cli::ListGroupBy::Project, {"A-9", "A-B-7"}},
        {{"X--5", "X-9"}, cli::ListGroupBy::Project, {"X-9", "X--5"}},
        // an id without "-" is its own prefix; an empty prefix sorts first
        {{"ZED", "B-1"}, cli::ListGroupBy::Project, {"B-1", "ZED"}},
        {{"A-1", "-3", ""}, cli::ListGroupBy::Project, {"", "-3", "A-1"}},
        {{}, cli::ListGroupBy::Project, {}},
        {{"Q-1"}, cli::ListGroupBy::Project, {"Q-1"}},
    };
    for (const auto& c : cases) {
        auto issues = with_ids(c.server_order);
        reference::apply_grouping(issues, c.group_by);
        EXPECT_EQ(ids_of(issues), c.shown);
    }
}

// Missing or null fields show "N/A", and the Assignee column falls back to the names in
// "Assignee(s)" joined by ", ". With neither, the column shows "unassigned". "Spent Time" with a
// capital T on DEMO-2 is not read, so the match on the field name is case-sensitive.
TEST(ListTable, CellsFallBackAndTheCountLineFollows) {
    const auto issues = issues_from(R"J([
      {"idReadable":"DEMO-1","summary":"Fix login","customFields":[
        {"name":"Type","value":{"name":"Bug","$type":"EnumBundleElement"}},
        {"name":"State","value":{"name":"Open"}},
        {"name":"Estimation","value":{"presentation":"1d","$type":"PeriodValue"}},
        {"name":"Spent time","value":{"presentation":"2h"}},
        {"name":"Assignee","value":{"login":"jane","fullName":"Jane Doe"}}],
       "sprints":[{"id":"1","name":"S1"},{"id":"2","name":"S2"}]},
      {"idReadable":"DEMO-2","summary":"Crash","customFields":[
        {"name":"Type","value":null},
        {"name":"Spent Time","value":{"presentation":"9h"}},
        {"name":"Assignee","value":null},
        {"name":"Assignee(s)","value":[{"login":"sam","fullName":"Sam"}]}]},
      {"idReadable":"DEMO-3","summary":"Team task","customFields":[
        {"name":"Assignee(s)","value":[{"login":"a","fullName":"Ann"},{"login":"b","fullName":"Bo"}]}]}
    ])J");
    // No terminal width is given, so each column takes its widest cell.
    EXPECT_EQ(reference::issues_table_text(issues, std::nullopt),
              "+---+--------+------+--------+------------+------------+--------+------------+-----------+\n"
              "| # | ID     | Type | Status | Estimation | Spent Time | Sprint | Assignee   | Title     |\n"
              "+========================================================================================+\n"
              "| 1 | DEMO-1 | Bug  | Open   | 1d         | 2h         | S1, S2 | Jane Doe   | Fix login |\n"
              "|---+--------+------+--------+------------+------------+--------+------------+-----------|\n"
              "| 2 | DEMO-2 | N/A  | N/A    | N/A        | N/A        | N/A    | unassigned | Crash     |\n"
              "|---+--------+------+--------+------------+------------+--------+------------+-----------|\n"
              "| 3 | DEMO-3 | N/A  | N/A    | N/A        | N/A        | N/A    | Ann, Bo    | Team task |\n"
              "+---+--------+------+--------+------------+------------+--------+------------+-----------+\n"
              "3 issues\n");
}

// One issue gives the singular "1 issue"; no issues still print the header and closing border,
// with "0 issues".
TEST(ListTable, CountLineForOneAndNone) {
    const std::string one = reference::issues_table_text(with_ids({"A-1"}), std::nullopt);
    EXPECT_TRUE(one.ends_with("+\n1 issue\n")) << one;
    const std::string none = reference::issues_table_text({}, std::nullopt);
    EXPECT_EQ(none,
              "+---+----+------+--------+------------+------------+--------+----------+-------+\n"
              "| # | ID | Type | Status | Estimation | Spent Time | Sprint | Assignee | Title |\n"
              "+==============================================================================+\n"
              "+---+----+------+--------+------------+------------+--------+----------+-------+\n"
              "0 issues\n");
}

// Expected line counts per terminal width for the six sample issues; the table must wrap cells to
// fit and choose column widths that keep the total lowest.
TEST(ListTable, TheDemoIssuesShareTheTerminalForTheFewestLines) {
    // The six issues `vorn list` shows on the sample data. The lines printed,
    // the count line aside: what one column's spare width saves is lost when
    // a row's other cells stay tall, so the columns widen together.
    vorn::testing::FakeTracker tracker;
    auto store = std::make_shared<vorn::testing::TrackerStore>();
    store->data = vorn::testing::sample_data();
    vorn::testing::install_tracker_routes(tracker, store);
    const vorn::tracker::Client client{tracker.url(), "perm:token"};
    const cli::ListArgs args;
    // Fetched through the fake tracker in pages of 100 with the default list arguments and an
    // empty config, as `vorn list` would.
    auto issues = vorn::tracker::api::fetch_issues_all(client, list::search_text(args, vorn::config::Config{}), 100);
    reference::apply_grouping(issues, args.group_by);
    ASSERT_EQ(issues.size(), 6u);

    const std::pair<std::size_t, std::size_t> cases[] = {
        {80, 32},  {90, 24},  {100, 22},
        {110, 20}, {120, 17}, {126, 16},  // the header on one line: three columns widen while the title gives
    };
    for (const auto& [width, lines] : cases) {
        const std::string text = reference::issues_table_text(issues, width);
        // The count line is subtracted, since the expected numbers cover the table alone.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n') - 1, static_cast<std::ptrdiff_t>(lines))
            << width << " columns:\n"
            << text;
    }
}

// Custom fields become top-level keys with their display values. A repeated name keeps its first
// position but takes the last value: Priority is "Minor" yet sits before State. The name "summary"
// and an empty name are skipped. With `custom_fields`, the raw array is appended last with all six
// entries.
TEST(ListJson, FlattenedObjectsKeepFieldOrderAndSkipReservedNames) {
    const auto issues = issues_from(R"([
      {"idReadable":"DEMO-1","summary":"Fix login","customFields":[
        {"name":"Priority","value":{"name":"Major"}},
        {"name":"State","value":{"name":"Open"}},
        {"name":"summary","value":"sneaky"},
        {"name":"","value":"nameless"},
        {"name":"Priority","value":{"name":"Minor"}},
        {"name":"Assignee","value":{"login":"jane","fullName":"Jane Doe"}}],
       "sprints":[{"id":"7","name":"S7"}]}
    ])");
    const auto plain = reference::flatten_issues_for_json(issues, false);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].dump(),
              R"({"idReadable":"DEMO-1","summary":"Fix login","Priority":"Minor","State":"Open",)"
              R"("Assignee":"Jane Doe","sprints":[{"id":"7","name":"S7","isCurrent":false,"start":null,)"
              R"("finish":null,"archived":false}]})");

    const auto full = reference::flatten_issues_for_json(issues, true);
    const auto& raw = full[0].at("customFields");
    ASSERT_EQ(raw.size(), 6u);
    EXPECT_EQ(raw[0].dump(), R"({"name":"Priority","value":{"name":"Major"}})");
    EXPECT_EQ(raw[3].dump(), R"({"name":"","value":"nameless"})");
    EXPECT_EQ(std::prev(full[0].end()).key(), "customFields");
    EXPECT_TRUE(reference::flatten_issues_for_json({}, true).empty());
}

// Measures how the cost grows when the field count is multiplied by eight and requires it to stay
// within the helper's linear bound; the repeated "F0" forces the duplicate-name path.
TEST(ListJson, AnIssueWithManyFieldsFlattensInLinearTime) {
    // Fields F0..F{n-1}, the first name repeated last: looking each name up
    // among the members set so far would make eight times the fields cost
    // some sixty times more.
    auto issues_with_fields = [](int count) {
        std::vector<vorn::tracker::models::Issue> issues(1);
        issues[0].idReadable = "A-1";
        auto& fields = issues[0].customFields;
        for (int i = 0; i < count; ++i) fields.push_back({"F" + std::to_string(i), std::to_string(i)});
        fields.push_back({"F0", "last"});
        return issues;
    };
    const auto small = issues_with_fields(1'000), large = issues_with_fields(8'000);
    // Each timed run assigns into its own variable, so freeing the previous result costs each side
    // in proportion to its own size.
    nlohmann::ordered_json small_flat, flat;  // each step replaces a result of its own size
    const double ratio = vorn::testing::cost_ratio([&] { small_flat = list::flatten_issue(small[0]); },
                                                   [&] { flat = list::flatten_issue(large[0]); });
    // 8,003 = id + summary + 8,000 distinct fields + sprints; the final "F0" replaces a value
    // instead of adding a key.
    ASSERT_EQ(flat.size(), 8'003u);  // id, summary, the fields, sprints
    // Index 2, right after id and summary: the repeated name keeps its first position.
    EXPECT_EQ(std::next(flat.begin(), 2).key(), "F0");
    EXPECT_EQ(flat.at("F0"), "last");
    EXPECT_LT(ratio, vorn::testing::linear_growth_limit(8))
        << "eight times the fields cost " << ratio << " times as much";
}

// Checks `list::list`, which prints page by page, against the whole document built from all issues
// at once, for each data set, grouping and output form.
TEST(ListPrinted, PageByPageOutputIsTheWholeDocumentOfTheParts) {
    // Three pages whose issues the grouping reorders, and the sample issues
    // with their varied fields (nulls, lists of people, repeated names).
    const std::vector<vorn::testing::TrackerData> data_sets = {vorn::testing::generated_data(250),
                                                               vorn::testing::sample_data()};
    for (const auto& data : data_sets) {
        vorn::testing::FakeTracker tracker;
        auto store = std::make_shared<vorn::testing::TrackerStore>();
        store->data = data;
        vorn::testing::install_tracker_routes(tracker, store);
        const vorn::tracker::Client client{tracker.url(), "perm:token"};
        const vorn::config::Config cfg;
        for (const auto group_by : {cli::ListGroupBy::Project, cli::ListGroupBy::None}) {
            for (const auto form : {"table", "json", "json with custom fields"}) {
                SCOPED_TRACE(::testing::Message() << data.issues().size() << " issues, " << form << ", grouped "
                                                  << (group_by == cli::ListGroupBy::Project));
                cli::ListArgs args;
                args.group_by = group_by;
                args.json = std::string_view(form) != "table";
                args.custom_fields = std::string_view(form) == "json with custom fields";

                auto issues = vorn::tracker::api::fetch_issues_all(client, list::search_text(args, cfg), 100);
                ASSERT_GT(issues.size(), 1u);
                reference::apply_grouping(issues, group_by);
                std::string whole;
                // The JSON document is one array printed with two-space indentation and a trailing
                // newline.
                if (args.json) {
                    nlohmann::ordered_json array = nlohmann::ordered_json::array();
                    for (auto& object : reference::flatten_issues_for_json(issues, args.custom_fields))
                        array.push_back(std::move(object));
                    whole = array.dump(2) + "\n";
                } else {
                    whole = reference::issues_table_text(issues, std::nullopt);
                }

                std::istringstream in;
                std::ostringstream printed;
                // Input is empty, and both output and error go to `printed`, so any error text
                // also breaks the equality below.
                list::list(args, cfg, client, vorn::commands::Context{.in = in, .out = printed, .err = printed});
                EXPECT_EQ(printed.str(), whole);
            }
        }
    }
}

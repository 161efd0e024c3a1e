/*
 * Unit tests for the output helpers. They cover timestamps printed as UTC minutes, YYYY-MM-DD text
 * parsed back to milliseconds, and JSON values and custom fields turned into display text. They
 * also cover author fallbacks, list tails, whitespace-collapsing truncation and durations counted
 * in six-hour days. Each test walks a table of inputs and expected outputs and streams the input
 * into a failure, so a broken row names itself.
 */
#include <gtest/gtest.h>

#include <optional>

#include "util/error.hpp"
#include "output/duration.hpp"
#include "tracker/models/common.hpp"
#include "tracker/models/issues.hpp"
#include "output/output.hpp"

using nlohmann::ordered_json;
namespace output = vorn::output;

// Only 1 to 253402300799999 print as a date; 0, negatives and values from 253402300800000 up print
// "unknown-date". Example: 1709164800000 is 19782 × 86400000, so it is a midnight, 2024-02-29
// 00:00, and one millisecond less falls on the 28th at 23:59.
TEST(Output, FormatMillis) {
    const std::pair<std::int64_t, std::string> cases[] = {
        {1, "1970-01-01 00:00"},
        {86399999, "1970-01-01 23:59"},  // seconds and millis are dropped, not rounded
        {1709164799999, "2024-02-28 23:59"},
        {1709164800000, "2024-02-29 00:00"},
        {253402300799999, "9999-12-31 23:59"},
        {253402300800000, "unknown-date"},
        {0, "unknown-date"},
        {-1, "unknown-date"},
        {INT64_MIN, "unknown-date"},
        {INT64_MAX, "unknown-date"},
    };
    for (const auto& [millis, text] : cases) EXPECT_EQ(output::format_millis(millis), text) << millis;
}

// Dates parse to midnight UTC. Days before the epoch parse to negative values even though
// format_millis prints those as unknown. 9999-12-31 gives 253402214400000, exactly 86400000 below
// the first value format_millis rejects.
TEST(Output, ParseYmd) {
    const std::pair<std::string, std::int64_t> good[] = {
        {"1970-01-01", 0},
        {"2024-02-29", 1709164800000},
        {"1969-12-31", -86400000},
        {"9999-12-31", 253402214400000},
    };
    for (const auto& [text, millis] : good) EXPECT_EQ(output::parse_ymd_to_ms_utc(text), millis) << text;

    // The format is strict: a four-digit year, two-digit month and day, hyphens only, no sign,
    // surrounding space or time part. The day must exist in that month, so 2023-02-29 and
    // 2024-04-31 fail.
    const std::string bad[] = {"2023-02-29",  "2024-2-5",   " 2024-02-05", "2024-02-05 ", "2024-02-05T00:00",
                               "2024-13-01",  "2024-00-10", "2024-04-31",  "24-02-05",    "",
                               "+2024-02-05", "2024/02/05", "2024-02-0x"};
    for (const auto& text : bad) {
        try {
            output::parse_ymd_to_ms_utc(text);
            // This is reached only when nothing was thrown. An exception other than vorn::Error
            // escapes the catch and fails the test as well.
            ADD_FAILURE() << "accepted: " << text;
        } catch (const vorn::Error& e) {
            EXPECT_EQ(e.one_line(), "expected YYYY-MM-DD, got `" + text + "`");
        }
    }
}

// Null gives empty text. A non-empty string presentation wins, and an empty one falls back to
// name. A numeric presentation with an empty name gives empty text, not a dump. An object with
// neither a usable presentation nor a string name, and any array, comes back as compact JSON with
// escapes kept. Strings come back unquoted, and other scalars as their JSON text.
TEST(Output, Presentation) {
    const std::pair<const char*, std::string> cases[] = {
        {"null", ""},
        {R"({"presentation":"2h","name":"x"})", "2h"},
        {R"({"presentation":"","name":"Open"})", "Open"},
        {R"({"presentation":7,"name":""})", ""},
        {R"({"id":"1","$type":"X","text":"a\"b"})", R"({"id":"1","$type":"X","text":"a\"b"})"},
        {R"({"name":5})", R"({"name":5})"},
        {R"("plain text")", "plain text"},
        {"true", "true"},
        {"42", "42"},
        {"-1.5", "-1.5"},
        {R"([{"name":"A"},{"name":"B"}])", R"([{"name":"A"},{"name":"B"}])"},
        {"[]", "[]"},
    };
    // ordered_json keeps member order, so a dumped object matches the expected text key for key.
    for (const auto& [json, text] : cases) EXPECT_EQ(output::presentation(ordered_json::parse(json)), text) << json;
}

// A person shows fullName, or name when fullName is empty. An array joins the non-empty full names
// with ", " and drops entries that have none. When no entry has one, the array is dumped as JSON.
TEST(Output, CustomFieldValuePresentation) {
    const std::pair<const char*, std::string> cases[] = {
        {R"({"login":"jd","fullName":"Jane Doe","name":"jd"})", "Jane Doe"},
        {R"({"fullName":"","name":"jd"})", "jd"},
        {R"([{"fullName":"Jane Doe"},{"fullName":"Li Wei"}])", "Jane Doe, Li Wei"},
        {R"([{"fullName":"Jane Doe"},{"fullName":""},3,{"name":"x"}])", "Jane Doe"},
        {R"([{"name":"A"},{"name":"B"}])", R"([{"name":"A"},{"name":"B"}])"},
        {R"({"name":"Open","presentation":""})", "Open"},
        {R"({"presentation":"1d 2h","minutes":480})", "1d 2h"},
        {"3", "3"},
        {"null", ""},
    };
    for (const auto& [json, text] : cases)
        EXPECT_EQ(output::custom_field_value_presentation(ordered_json::parse(json)), text) << json;
    // The views hand in the issue's field record itself.
    const vorn::tracker::models::CustomField assignee{"Assignee", ordered_json::parse(R"({"fullName":"Jane Doe"})")};
    // The CustomField overload gives the same text as its value alone.
    EXPECT_EQ(output::custom_field_value_presentation(assignee), "Jane Doe");
}

// Wanted names are tried in their own order, and the first that some field matches exactly wins
// whatever the field order. So "Single" beats "Many" although "Many" comes first in the list.
// Matching is case-sensitive, and no fields or no wanted names give empty text.
TEST(Output, CustomFieldPresentationTakesTheFirstWantedName) {
    // A plain local struct with name and value members is accepted, not only the models type.
    struct Field {
        std::string name;
        ordered_json value;
    };
    const Field one{"Assignee(s)", ordered_json::parse(R"({"fullName":"Many"})")};
    const Field single{"Assignee", ordered_json::parse(R"({"fullName":"Single"})")};
    const Field lower{"assignee", "lower"};
    const std::vector<std::string> wanted = {"Assignee", "Assignee(s)"};
    EXPECT_EQ(output::custom_field_presentation(std::vector<Field>{one}, wanted), "Many");
    EXPECT_EQ(output::custom_field_presentation(std::vector<Field>{one, single}, wanted), "Single");
    EXPECT_EQ(output::custom_field_presentation(std::vector<Field>{lower}, wanted), "");
    EXPECT_EQ(output::custom_field_presentation(std::vector<Field>{}, wanted), "");
    EXPECT_EQ(output::custom_field_presentation(std::vector<Field>{one}, {}), "");
}

// The full name comes first, then the login, then "unknown" when both are empty.
TEST(Output, AuthorNameAndTail) {
    EXPECT_EQ(output::author_name("Jane Doe", "jd"), "Jane Doe");
    EXPECT_EQ(output::author_name("", "qa1"), "qa1");
    EXPECT_EQ(output::author_name("", ""), "unknown");
    // From the author record of a comment or work item (login is its first member).
    EXPECT_EQ(output::author_name(vorn::tracker::models::Author{"qa1", "Quinn Ash"}), "Quinn Ash");
    EXPECT_EQ(output::author_name(vorn::tracker::models::Author{"qa1", ""}), "qa1");

    // tail keeps the last n elements in order, the whole vector when it is shorter than n, and
    // nothing for n = 0.
    const std::vector<int> three = {1, 2, 3}, seven = {1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(output::tail(three, 5), three);
    EXPECT_EQ(output::tail(seven, 5), (std::vector<int>{3, 4, 5, 6, 7}));
    EXPECT_EQ(output::tail(seven, 0), std::vector<int>{});
}

// Whitespace runs collapse to one space and the ends are trimmed before the limit applies. From
// max 4 up, the limit counts bytes, the cut lands on a character boundary and "..." takes three
// bytes. Below 4, max counts characters and no ellipsis is added.
TEST(Output, CompactText) {
    const std::string ten_two_byte = "ééééééééé\xc3\xa9";  // ten characters, 20 bytes
    struct Case {
        std::string text;
        std::size_t max;
        std::string expected;
    };
    // Worked example: ten two-byte characters at max 8 leave 8 − 3 = 5 bytes, which hold two
    // characters, giving "éé..." in 7 bytes. At max 4 the single byte left holds none, giving just
    // "...".
    const Case cases[] = {
        {"a  b\nc", 80, "a b c"},
        {" \t\r\n lead and trail \n", 80, "lead and trail"},
        {"a\xc2\xa0"
         "b\xe3\x80\x80"
         "c",
         80, "a b c"},  // no-break space, ideographic space
        {"abcdefgh", 6, "abc..."},
        {"abcdef", 6, "abcdef"},  // exactly max after collapsing
        {"abc  def", 7, "abc def"},
        {ten_two_byte, 8, "éé..."},
        {ten_two_byte, 4, "..."},
        {"abcdef", 2, "ab"},
        {"éééé", 3, "ééé"},  // below 4: characters, not bytes
        {"abcdef", 0, ""},
        {" \n\t ", 10, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(output::compact_text(c.text, c.max), c.expected) << c.text << "/" << c.max;
}

// Seconds floor to whole minutes (59 gives 0m, 90 gives 1m), and parts that are zero are left out.
// Example: 27060 = 21600 + 3600 + 1860, giving "1d 1h 31m", and 86400 is four 21600-second days.
TEST(Output, HumanizeDurationUsesSixHourDays) {
    const std::pair<std::uint64_t, std::string> cases[] = {
        {0, "0m"},     {59, "0m"},       {90, "1m"},           {3600, "1h"},  {3660, "1h 1m"},       {21599, "5h 59m"},
        {21600, "1d"}, {25200, "1d 1h"}, {27060, "1d 1h 31m"}, {86400, "4d"}, {21600 + 60, "1d 1m"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(vorn::output::duration::humanize_duration(seconds), text) << seconds;
}

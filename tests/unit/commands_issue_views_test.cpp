// The pure pieces of the issue views: padding counted in characters and the
// display text of history changes.
#include <gtest/gtest.h>

#include <string>

#include "commands/issue/views.hpp"

using nlohmann::ordered_json;
using vorn::commands::issue::pad_right;
using vorn::commands::issue::summarize_change;

TEST(IssueViews, PadRightCountsCharactersNotBytesAndNeverCuts) {
    struct Case {
        std::string text;
        std::size_t width;
        std::string padded;
    };
    const Case cases[] = {
        {"Zoë", 5, "Zoë  "},
        {"東京", 3, "東京 "},
        {"", 2, "  "},
        {"longer", 3, "longer"},
    };
    for (const auto& c : cases) EXPECT_EQ(pad_right(c.text, c.width), c.padded) << c.text;
}

TEST(IssueViews, SummarizeChangeShowsNamesOrADash) {
    struct Case {
        ordered_json value;
        std::string shown;
    };
    const Case cases[] = {
        {nullptr, "-"},
        {ordered_json::array(), "-"},
        {ordered_json::array({ordered_json{{"name", ""}}}), "-"},
        {ordered_json::array({""}), "-"},
        {"  ", "-"},
        {ordered_json{{"shortName", "UI"}, {"name", "ui"}}, "UI"},
        {ordered_json{{"localizedName", ""}, {"name", "Open"}}, "Open"},
        {ordered_json::array({1, "two", false}), "1, two, false"},
        // Cut at 60 bytes on a character boundary, "..." included.
        {std::string(56, 'a') + "éé", std::string(56, 'a') + "éé"},
        {std::string(56, 'a') + "ééé", std::string(56, 'a') + "..."},
    };
    for (const auto& c : cases) EXPECT_EQ(summarize_change(c.value), c.shown) << c.value.dump();
}

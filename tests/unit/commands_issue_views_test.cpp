// The pure pieces of the issue views: padding counted in characters and the
// display text of history changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "commands/issue/views.hpp"
#include "commands/user/user.hpp"

using nlohmann::ordered_json;
using vorn::commands::issue::pad_right;
using vorn::commands::issue::summarize_change;

// Width counts characters, not display columns or bytes: "東京" counts as 2, so width 3 adds one
// space. Text longer than the width comes back whole.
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

// The cases show null, empty arrays, empty names and blank strings shown as "-". `shortName` wins
// over `name`, and an empty `localizedName` falls back to `name`. Array items, scalars included,
// are joined with ", ". An issue shows its readable id and a user its full name or else its login.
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
        // A linked issue and a user carry no name of their own; never their database id.
        {ordered_json::array({ordered_json{{"id", "2-16"}, {"idReadable", "X-16"}, {"$type", "Issue"}}}), "X-16"},
        {ordered_json{{"id", "1-2"}, {"fullName", "Sam Roe"}, {"login", "sam"}, {"$type", "User"}}, "Sam Roe"},
        {ordered_json{{"id", "1-2"}, {"fullName", ""}, {"login", "sam"}, {"$type", "User"}}, "sam"},
        {ordered_json{{"name", "Open"}, {"idReadable", "X-1"}}, "Open"},
        // Cut at 60 bytes on a character boundary, "..." included.
        {std::string(56, 'a') + "éé", std::string(56, 'a') + "éé"},
        {std::string(56, 'a') + "ééé", std::string(56, 'a') + "..."},
    };
    // On failure the case is identified by its JSON dump, since the values have no names of their
    // own.
    for (const auto& c : cases) EXPECT_EQ(summarize_change(c.value), c.shown) << c.value.dump();
}

// A line break in a field shown within a line is shown escaped: it must not
// start a line that passes for another activity, field or key. Each view is
// rendered with plain values and with forged ones; the line count stays.
TEST(IssueViews, ALineBreakInAOneLineFieldStartsNoLineOfItsOwn) {
    namespace models = vorn::tracker::models;
    // Counts line breaks, the measure that must not change when a field carries a forged break.
    const auto lines = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };
    // Text that, if printed raw after a break, would read as a further history row.
    const std::string forged_row = "\n  2026-01-01 00:00 root";

    // Renders one activity with `extra` appended to the author's name, the category id and the
    // field name.
    const auto history = [](const std::string& extra) {
        models::Activity a;
        a.timestamp = 1793610000000;
        a.author = {"eve", "Eve" + extra};
        a.category.id = "CustomFieldCategory" + extra;
        a.field = models::ActivityField{"State" + extra, std::nullopt};
        a.added = nullptr;
        a.removed = nullptr;
        std::ostringstream out;
        vorn::commands::issue::render_history("X-1", {a}, out);
        return out.str();
    };
    const std::string forged_history = history(forged_row);
    EXPECT_EQ(lines(forged_history), lines(history(""))) << forged_history;
    // The break appears as the two characters backslash and n, keeping the forged row on the
    // author's line.
    EXPECT_NE(forged_history.find("Eve\\n  2026-01-01 00:00 root"), std::string::npos) << forged_history;
    EXPECT_NE(forged_history.find("CustomFieldCategory\\n"), std::string::npos) << forged_history;

    // Puts `extra` into every one-line field of the inspect view: summary, a custom field value,
    // sprint, comment author, link type, linked issue summary and warning.
    const auto inspect = [](const std::string& extra) {
        models::IssueInspect view;
        view.issue.idReadable = "X-1";
        view.issue.summary = "Title" + extra;
        view.issue.customFields = {{"Type", ordered_json{{"name", "Bug" + extra}}}};
        models::Sprint sprint;
        sprint.name = "Sprint" + extra;
        view.sprints = {sprint};
        models::IssueComment comment;
        comment.author = {"eve", "Eve" + extra};
        comment.text = "hi";
        view.comments = {comment};
        models::IssueLink link;
        link.linkType.name = "relates" + extra;
        models::Issue other;
        other.idReadable = "X-2";
        other.summary = "Other" + extra;
        link.issues = {other};
        view.links = {link};
        view.warnings = {"fetch links: HTTP 500" + extra};
        std::ostringstream out;
        vorn::commands::issue::render_inspect(view, out);
        return out.str();
    };
    const std::string forged_inspect = inspect(forged_row);
    EXPECT_EQ(lines(forged_inspect), lines(inspect(""))) << forged_inspect;

    // Uses both the one-line user form and the details text; the forged value imitates a details
    // line claiming the user is banned.
    const auto user = [](const std::string& extra) {
        models::User u{"1-1", "jane" + extra, "Jane" + extra, "j@example.com" + extra, false};
        std::ostringstream out;
        vorn::commands::user::print_user_line(u, out);
        return out.str() + vorn::commands::user::user_details_text(u);
    };
    const std::string forged_user = user("\nbanned:    true");
    EXPECT_EQ(lines(forged_user), lines(user(""))) << forged_user;
}

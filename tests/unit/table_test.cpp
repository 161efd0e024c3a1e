#include <gtest/gtest.h>

#include <sstream>

#include "util/table.hpp"
#include "util/terminal.hpp"

using vorn::table::Table;

namespace {
Table sample() {
    Table t({"#", "ID", "Title"});
    t.add_row({"1", "DEMO-1", "Fix the login page"});
    t.add_row({"2", "DEMO-12", "Crash"});
    return t;
}
}  // namespace

TEST(Table, FrameUnwrapped) {
    const std::string expected =
        "+---+---------+--------------------+\n"
        "| # | ID      | Title              |\n"
        "+==================================+\n"
        "| 1 | DEMO-1  | Fix the login page |\n"
        "|---+---------+--------------------|\n"
        "| 2 | DEMO-12 | Crash              |\n"
        "+---+---------+--------------------+\n";
    EXPECT_EQ(sample().render(std::nullopt), expected);
    // A terminal at least as wide as the table changes nothing.
    EXPECT_EQ(sample().render(36), expected);
    EXPECT_EQ(sample().render(200), expected);
}

TEST(Table, FittedToANarrowTerminalByWrapping) {
    // Narrow columns keep their width; the long one takes what is left.
    EXPECT_EQ(sample().render(30),
              "+---+---------+------------+\n"
              "| # | ID      | Title      |\n"
              "+==========================+\n"
              "| 1 | DEMO-1  | Fix the    |\n"
              "|   |         | login page |\n"
              "|---+---------+------------|\n"
              "| 2 | DEMO-12 | Crash      |\n"
              "+---+---------+------------+\n");
    // A word longer than its column is split; every line stays within the width.
    Table t({"k", "v"});
    t.add_row({"a", "abcdefghijkl"});
    const std::string out = t.render(13);
    EXPECT_EQ(out,
              "+---+-------+\n"
              "| k | v     |\n"
              "+===========+\n"
              "| a | abcde |\n"
              "|   | fghij |\n"
              "|   | kl    |\n"
              "+---+-------+\n");
}

TEST(Table, FittedLinesAreAlignedAndWithinTheTerminal) {
    Table t({"ID", "Title", "Assignee"});
    t.add_row({"DEMO-1", "Überprüfung der 日本語 Eingabe mit sehr langen Wörtern", "Zoë Ångström"});
    t.add_row({"DEMO-22", "short\nsecond line of a note", ""});
    for (std::size_t width = 16; width <= 90; ++width) {
        std::istringstream lines(t.render(width));
        std::string line;
        std::size_t first = 0;
        while (std::getline(lines, line)) {
            const auto w = vorn::terminal::display_width(line);
            if (first == 0) first = w;
            EXPECT_EQ(w, first) << "width " << width << ": " << line;
            EXPECT_LE(w, width) << line;
        }
    }
}

TEST(Table, MultiLineCellsAndEmptyBody) {
    Table t({"Name", "Notes"});
    t.add_row({"x", "first\nsecond line"});
    t.add_row({"y"});  // missing cells are empty
    EXPECT_EQ(t.render(std::nullopt),
              "+------+-------------+\n"
              "| Name | Notes       |\n"
              "+====================+\n"
              "| x    | first       |\n"
              "|      | second line |\n"
              "|------+-------------|\n"
              "| y    |             |\n"
              "+------+-------------+\n");

    EXPECT_EQ(Table({"A", "Bb"}).render(std::nullopt),
              "+---+----+\n"
              "| A | Bb |\n"
              "+========+\n"
              "+---+----+\n");
}

TEST(Table, WidthCountsColumnsNotBytes) {
    Table t({"Name"});
    t.add_row({"Zoë"});
    t.add_row({"日本"});
    EXPECT_EQ(t.render(std::nullopt),
              "+------+\n"
              "| Name |\n"
              "+======+\n"
              "| Zoë  |\n"
              "|------|\n"
              "| 日本 |\n"
              "+------+\n");
}

TEST(Terminal, DisplayWidth) {
    const std::pair<std::string, std::size_t> cases[] = {
        {"", 0}, {"abc", 3}, {"Zoë", 3}, {"e\xcc\x81", 1} /* e + combining acute */,
        {"日本語", 6}, {"\xff", 1} /* stray byte */, {"\xe6\x97", 2} /* cut sequence */,
    };
    for (const auto& [text, width] : cases) EXPECT_EQ(vorn::terminal::display_width(text), width) << text;
}

namespace {
// The issue listing's columns with everyday values.
Table issue_listing() {
    Table t({"#", "ID", "Type", "Status", "Estimation", "Spent Time", "Sprint", "Assignee", "Title"});
    t.add_row({"1", "DEMO-101", "Bug", "In Progress", "1d 2h", "3h 30m", "Sprint 14", "Jane Doe",
               "Login page rejects passwords that contain a space at the end"});
    t.add_row({"2", "DEMO-1024", "Feature", "Open", "", "", "Sprint 14, Sprint 15", "Sam Lee",
               "Export the board as CSV"});
    return t;
}
}  // namespace

// How the columns share a terminal: the other columns wrap at their blanks
// first, ids keep their width, the title narrows last, and no word or id is
// split while it can fit.
TEST(Table, IssueListingAtEightyHundredAndHundredTwentyColumns) {
    const std::string at_120 =
        "+---+-----------+---------+----------+------------+-------+--------+----------+-----------------------------------+\n"
        "| # | ID        | Type    | Status   | Estimation | Spent | Sprint | Assignee | Title                             |\n"
        "|   |           |         |          |            | Time  |        |          |                                   |\n"
        "+=================================================================================================================+\n"
        "| 1 | DEMO-101  | Bug     | In       | 1d 2h      | 3h    | Sprint | Jane Doe | Login page rejects passwords that |\n"
        "|   |           |         | Progress |            | 30m   | 14     |          | contain a space at the end        |\n"
        "|---+-----------+---------+----------+------------+-------+--------+----------+-----------------------------------|\n"
        "| 2 | DEMO-1024 | Feature | Open     |            |       | Sprint | Sam Lee  | Export the board as CSV           |\n"
        "|   |           |         |          |            |       | 14,    |          |                                   |\n"
        "|   |           |         |          |            |       | Sprint |          |                                   |\n"
        "|   |           |         |          |            |       | 15     |          |                                   |\n"
        "+---+-----------+---------+----------+------------+-------+--------+----------+-----------------------------------+\n";
    const std::string at_100 =
        "+---+-----------+---------+----------+------------+-------+--------+----------+--------------------+\n"
        "| # | ID        | Type    | Status   | Estimation | Spent | Sprint | Assignee | Title              |\n"
        "|   |           |         |          |            | Time  |        |          |                    |\n"
        "+==================================================================================================+\n"
        "| 1 | DEMO-101  | Bug     | In       | 1d 2h      | 3h    | Sprint | Jane Doe | Login page rejects |\n"
        "|   |           |         | Progress |            | 30m   | 14     |          | passwords that     |\n"
        "|   |           |         |          |            |       |        |          | contain a space at |\n"
        "|   |           |         |          |            |       |        |          | the end            |\n"
        "|---+-----------+---------+----------+------------+-------+--------+----------+--------------------|\n"
        "| 2 | DEMO-1024 | Feature | Open     |            |       | Sprint | Sam Lee  | Export the board   |\n"
        "|   |           |         |          |            |       | 14,    |          | as CSV             |\n"
        "|   |           |         |          |            |       | Sprint |          |                    |\n"
        "|   |           |         |          |            |       | 15     |          |                    |\n"
        "+---+-----------+---------+----------+------------+-------+--------+----------+--------------------+\n";
    const std::string at_80 =
        "+---+-----------+---------+--------+--------+-------+--------+--------+--------+\n"
        "| # | ID        | Type    | Status | Estima | Spent | Sprint | Assign | Title  |\n"
        "|   |           |         |        | tion   | Time  |        | ee     |        |\n"
        "+==============================================================================+\n"
        "| 1 | DEMO-101  | Bug     | In     | 1d 2h  | 3h    | Sprint | Jane   | Login  |\n"
        "|   |           |         | Progre |        | 30m   | 14     | Doe    | page   |\n"
        "|   |           |         | ss     |        |       |        |        | reject |\n"
        "|   |           |         |        |        |       |        |        | s      |\n"
        "|   |           |         |        |        |       |        |        | passwo |\n"
        "|   |           |         |        |        |       |        |        | rds    |\n"
        "|   |           |         |        |        |       |        |        | that   |\n"
        "|   |           |         |        |        |       |        |        | contai |\n"
        "|   |           |         |        |        |       |        |        | n a    |\n"
        "|   |           |         |        |        |       |        |        | space  |\n"
        "|   |           |         |        |        |       |        |        | at the |\n"
        "|   |           |         |        |        |       |        |        | end    |\n"
        "|---+-----------+---------+--------+--------+-------+--------+--------+--------|\n"
        "| 2 | DEMO-1024 | Feature | Open   |        |       | Sprint | Sam    | Export |\n"
        "|   |           |         |        |        |       | 14,    | Lee    | the    |\n"
        "|   |           |         |        |        |       | Sprint |        | board  |\n"
        "|   |           |         |        |        |       | 15     |        | as CSV |\n"
        "+---+-----------+---------+--------+--------+-------+--------+--------+--------+\n";
    EXPECT_EQ(issue_listing().render(120), at_120);
    EXPECT_EQ(issue_listing().render(100), at_100);
    EXPECT_EQ(issue_listing().render(80), at_80);
}

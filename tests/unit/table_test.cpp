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

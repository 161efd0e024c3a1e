/*
 * Tests for the text table renderer. It draws a grid with a double rule under the header and a
 * single rule between rows. With no width every column takes its natural width; with a terminal
 * width the cells are wrapped to fit. Some tests compare exact rendered strings. Others read a
 * rendering back with cells_of and widest_line and check properties across many widths: line
 * widths, whole words, row counts. The last test checks that fitting time grows linearly with the
 * number of rows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "support/growth.hpp"
#include "util/table.hpp"
#include "util/terminal.hpp"

using vorn::table::Table;

namespace {
// Natural frame width is 36: content 1 + 7 + 18 = 26, plus three border columns per column and one
// closing bar (3 * 3 + 1 = 10).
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
    // std::nullopt means no terminal limit, so every column keeps its natural width.
    EXPECT_EQ(sample().render(std::nullopt), expected);
    // A terminal at least as wide as the table changes nothing.
    EXPECT_EQ(sample().render(36), expected);
    EXPECT_EQ(sample().render(200), expected);
}

// At 30 the frame must lose 6 columns. The one-character and ID columns are narrow and stay put,
// so Title drops from 18 to 12 and wraps at a blank into "Fix the" and "login page".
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
    // Width 13 leaves 13 - 7 border columns - 1 for "k" = 5 for the value.
    t.add_row({"a", "abcdefghijkl"});
    // Twelve letters in at most 5 columns need ceil(12 / 5) = 3 lines, and 12 / 3 = 4 letters per
    // line. The column therefore shrinks to 4 and the frame is 12 wide, not 13.
    const std::string out = t.render(13);
    // It is split into pieces of even width, not into full pieces and a stub.
    EXPECT_EQ(out,
              "+---+------+\n"
              "| k | v    |\n"
              "+==========+\n"
              "| a | abcd |\n"
              "|   | efgh |\n"
              "|   | ijkl |\n"
              "+---+------+\n");
}

// Property check over every width from 16 to 90. Each line of one rendering must have the same
// display width as the first line, and none may exceed the terminal width.
TEST(Table, FittedLinesAreAlignedAndWithinTheTerminal) {
    Table t({"ID", "Title", "Assignee"});
    // Long words and the two-column-wide CJK characters force splits at narrow widths, and
    // accented letters take several bytes each.
    t.add_row({"DEMO-1", "Überprüfung der 日本語 Eingabe mit sehr langen Wörtern", "Zoë Ångström"});
    // An embedded line break and an empty cell must still produce aligned lines.
    t.add_row({"DEMO-22", "short\nsecond line of a note", ""});
    for (std::size_t width = 16; width <= 90; ++width) {
        std::istringstream lines(t.render(width));
        std::string line;
        std::size_t first = 0;
        while (std::getline(lines, line)) {
            // display_width counts terminal columns, so a CJK character counts as two and ë as
            // one. That is why the equality check holds for multibyte text.
            const auto w = vorn::terminal::display_width(line);
            // Every rendered line has at least its border bars, so a width of 0 never appears and
            // works as the "not yet set" mark.
            if (first == 0) first = w;
            EXPECT_EQ(w, first) << "width " << width << ": " << line;
            EXPECT_LE(w, width) << line;
        }
    }
}

// A row with fewer values than headers is padded with empty cells. A line break inside a cell
// gives a second physical line in that row.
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

    // With no rows, the header's double rule is followed directly by the bottom rule.
    EXPECT_EQ(Table({"A", "Bb"}).render(std::nullopt),
              "+---+----+\n"
              "| A | Bb |\n"
              "+========+\n"
              "+---+----+\n");
}

// "Zoë" is 4 bytes but 3 columns, and "日本" is 6 bytes but 4 columns. The column width is 4, set by
// "Name" and "日本", not by byte counts.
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

namespace {
// The issue listing of six everyday issues, the title named as its summary.
const std::vector<std::vector<std::string>> kIssueRows = {
    {"1", "DEMO-2", "Bug", "Open", "4h", "30m", "Sprint 11, Sprint 12", "Jane Doe",
     "Crash when the config folder is missing"},
    {"2", "DEMO-7", "Task", "Submitted", "N/A", "N/A", "N/A", "Jane Doe", "Retry reads after a 503 answer"},
    {"3", "DEMO-10", "Feature", "In Progress", "1w", "1d 7h", "Sprint 12", "Jane Doe", "Import issues from a CSV file"},
    {"4", "DEMO-12", "Bug", "Open", "30m", "15m", "Sprint 12", "Jane Doe", "Unicode titles: naïve café — 東京"},
    {"5", "WEB-2", "Feature", "Open", "2d", "N/A", "N/A", "Jane Doe", "Add a dark theme"},
    {"6", "WEB-3", "Bug", "Open", "1h", "N/A", "Backlog", "Jane Doe", "Broken link on the pricing page"},
};

// Also serves as the expected read-back of the header row when headers keep their words whole.
std::vector<std::string> issue_listing_header() {
    return {"#", "ID", "Type", "Status", "Estimation", "Spent Time", "Sprint", "Assignee", "Title"};
}

// Column 8, Title, is marked as the summary column.
Table issue_listing() {
    Table t(issue_listing_header());
    t.set_summary_column(8);
    for (const auto& row : kIssueRows) t.add_row(row);
    return t;
}

// The rendered table read back: per row (header first) per column, the
// lines of the cell joined by blanks.
std::vector<std::vector<std::string>> cells_of(const std::string& rendered) {
    // One entry per table row, header first. Each entry holds one string per column.
    std::vector<std::vector<std::string>> rows;
    bool open = false;
    std::istringstream lines(rendered);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("| ", 0) != 0) {  // a rule ends the row above it
            open = false;
            continue;
        }
        std::vector<std::string> parts;
        // Starts after the leading bar and cuts at each following bar. After the last bar, at
        // equals the line size and the loop ends.
        for (std::size_t at = 1; at < line.size();) {
            const auto bar = line.find('|', at);
            std::string part = line.substr(at, bar - at);
            // For an all-blank part, find_first_not_of returns npos, and erase(0, npos) empties
            // the part. The next erase then removes nothing because npos + 1 is 0.
            part.erase(0, part.find_first_not_of(' '));
            part.erase(part.find_last_not_of(' ') + 1);
            parts.push_back(part);
            at = bar + 1;
        }
        // The first content line after a rule starts a new row with one empty cell per column.
        if (!open) rows.emplace_back(parts.size());
        open = true;
        for (std::size_t c = 0; c < parts.size(); ++c) {
            auto& cell = rows.back()[c];
            // Continuation lines are joined with a blank, so "Fix the" and "login page" read back
            // as "Fix the login page". A word split inside, such as "Est", "ima", "tio", "n",
            // reads back as separate pieces and no longer matches the header.
            if (!parts[c].empty()) cell += (cell.empty() ? "" : " ") + parts[c];
        }
    }
    return rows;
}

// Widest line of a rendering in display columns, used both as the natural width and as the bound
// check.
std::size_t widest_line(const std::string& rendered) {
    std::size_t widest = 0;
    std::istringstream lines(rendered);
    for (std::string line; std::getline(lines, line);) widest = std::max(widest, vorn::terminal::display_width(line));
    return widest;
}
}  // namespace

// How the columns share a narrow terminal: as few lines as can be, the
// header's included, and no value's word split while wrapping at blanks can
// still make room. Here that breaks one-word headers and wraps the title most.
TEST(Table, IssueListingAtEighty) {
    // Nine columns cost 3 * 9 + 1 = 28 border columns, leaving 52 for content: 1 + 7 + 7 + 9 + 3 +
    // 3 + 7 + 4 + 11 = 52.
    EXPECT_EQ(issue_listing().render(80),
              "+---+---------+---------+-----------+-----+-----+---------+------+-------------+\n"
              "| # | ID      | Type    | Status    | Est | Spe | Sprint  | Assi | Title       |\n"
              "|   |         |         |           | ima | nt  |         | gnee |             |\n"
              "|   |         |         |           | tio | Ti  |         |      |             |\n"
              "|   |         |         |           | n   | me  |         |      |             |\n"
              "+==============================================================================+\n"
              "| 1 | DEMO-2  | Bug     | Open      | 4h  | 30m | Sprint  | Jane | Crash when  |\n"
              "|   |         |         |           |     |     | 11,     | Doe  | the config  |\n"
              "|   |         |         |           |     |     | Sprint  |      | folder is   |\n"
              "|   |         |         |           |     |     | 12      |      | missing     |\n"
              "|---+---------+---------+-----------+-----+-----+---------+------+-------------|\n"
              "| 2 | DEMO-7  | Task    | Submitted | N/A | N/A | N/A     | Jane | Retry reads |\n"
              "|   |         |         |           |     |     |         | Doe  | after a 503 |\n"
              "|   |         |         |           |     |     |         |      | answer      |\n"
              "|---+---------+---------+-----------+-----+-----+---------+------+-------------|\n"
              "| 3 | DEMO-10 | Feature | In        | 1w  | 1d  | Sprint  | Jane | Import      |\n"
              "|   |         |         | Progress  |     | 7h  | 12      | Doe  | issues from |\n"
              "|   |         |         |           |     |     |         |      | a CSV file  |\n"
              "|---+---------+---------+-----------+-----+-----+---------+------+-------------|\n"
              "| 4 | DEMO-12 | Bug     | Open      | 30m | 15m | Sprint  | Jane | Unicode     |\n"
              "|   |         |         |           |     |     | 12      | Doe  | titles:     |\n"
              "|   |         |         |           |     |     |         |      | naïve café  |\n"
              "|   |         |         |           |     |     |         |      | — 東京      |\n"
              "|---+---------+---------+-----------+-----+-----+---------+------+-------------|\n"
              "| 5 | WEB-2   | Feature | Open      | 2d  | N/A | N/A     | Jane | Add a dark  |\n"
              "|   |         |         |           |     |     |         | Doe  | theme       |\n"
              "|---+---------+---------+-----------+-----+-----+---------+------+-------------|\n"
              "| 6 | WEB-3   | Bug     | Open      | 1h  | N/A | Backlog | Jane | Broken link |\n"
              "|   |         |         |           |     |     |         | Doe  | on the      |\n"
              "|   |         |         |           |     |     |         |      | pricing     |\n"
              "|   |         |         |           |     |     |         |      | page        |\n"
              "+---+---------+---------+-----------+-----+-----+---------+------+-------------+\n");
}

TEST(Table, IssueListingAtOtherWidths) {
    // Unconstrained rendering; its widest line is the smallest width at which nothing needs to
    // wrap.
    const std::string whole = issue_listing().render(std::nullopt);
    const std::size_t natural = widest_line(whole);
    struct Case {
        std::size_t width;
        bool values_whole;  // every value keeps its words whole
        bool header_only;   // only headers wrap: every value stays on one line
        bool header_whole;  // the header keeps its words whole: it breaks at a blank where it breaks
    };
    // At natural - 4 only headers wrap, at a blank. At 120 some values wrap but keep their words.
    // From 100 down, header words are split. At 60 value words are split too.
    const Case cases[] = {
        {natural, true, true, true}, {natural - 4, true, true, true}, {120, true, false, true},
        {100, true, false, false},   {80, true, false, false},        {60, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const std::string out = issue_listing().render(c.width);
        // Only widths at or above the natural width must reproduce the unconstrained rendering
        // exactly.
        if (c.width >= natural) {
            EXPECT_EQ(out, whole);
        }
        EXPECT_LE(widest_line(out), c.width);
        const auto rows = cells_of(out);
        // A header row plus six issue rows. A stray content line read as a new row would change
        // this count.
        ASSERT_EQ(rows.size(), kIssueRows.size() + 1);
        if (c.header_whole) {
            EXPECT_EQ(rows[0], issue_listing_header()) << out;
        }
        for (std::size_t r = 0; r < kIssueRows.size(); ++r) {
            const auto& row = rows[r + 1];
            // At every case width, including 60, the ID column still shows each full ID.
            EXPECT_EQ(row[1], kIssueRows[r][1]) << "ids keep their width longest";
            if (c.values_whole) {
                // Compares the whole read-back row. This works because wrapped lines are rejoined
                // with the same single blank they were broken at.
                EXPECT_EQ(row, kIssueRows[r]);
            }
        }
        if (c.header_only) {  // below the header rule: a line per row and a rule after each
            // The body starts at the double header rule: one newline for that rule, then a line
            // and a rule for each of the six rows, giving 2 * 6 + 1.
            const std::string body = out.substr(out.find("+="));
            EXPECT_EQ(std::count(body.begin(), body.end(), '\n'), 2 * kIssueRows.size() + 1) << out;
        }
    }
}

TEST(Table, OneWrapOfTheSummaryBeatsAWrapInEveryRow) {
    // Wrapping each date at its blank and breaking a header would keep the
    // text, the summary, on one line, but print two lines more.
    Table t({"ID", "DATE", "DURATION", "AUTHOR", "TEXT"});
    t.set_summary_column(4);
    t.add_row({"8-3", "2026-10-30 09:00", "30m", "Jane Doe", "Reproduced the crash"});
    t.add_row({"8-4", "2026-12-15 04:37", "45m", "Jane Doe", "Wrote the fix for the missing folder"});
    // Natural width is 87: content 3 + 16 + 8 + 8 + 36, plus 16 border columns. Removing 7 from
    // TEXT (36 to 29) costs one extra line, in the second row only.
    EXPECT_EQ(t.render(80),
              "+-----+------------------+----------+----------+-------------------------------+\n"
              "| ID  | DATE             | DURATION | AUTHOR   | TEXT                          |\n"
              "+==============================================================================+\n"
              "| 8-3 | 2026-10-30 09:00 | 30m      | Jane Doe | Reproduced the crash          |\n"
              "|-----+------------------+----------+----------+-------------------------------|\n"
              "| 8-4 | 2026-12-15 04:37 | 45m      | Jane Doe | Wrote the fix for the missing |\n"
              "|     |                  |          |          | folder                        |\n"
              "+-----+------------------+----------+----------+-------------------------------+\n");
}

TEST(Table, FittingCostGrowsWithTheRowsLinearly) {
    // The widths are searched over every row: eight times the rows may cost
    // about eight times as much, not the square of it. Fifty columns hold
    // every word whole (but not every cell on one line), so the search runs.
    auto listing = [](std::size_t rows) {
        // Sprint and assignee values cycle with i % 3 and titles alternate with i % 2, so rows
        // differ in both length and wrapping.
        static const char* const sprints[] = {"Sprint 3", "Sprint 3, Sprint 4", "N/A"};
        static const char* const people[] = {"Jane Doe", "Sam Lee", "Priya K"};
        Table t({"ID", "Sprint", "Assignee", "Title"});
        t.set_summary_column(3);
        for (std::size_t i = 0; i < rows; ++i)
            t.add_row({"A-" + std::to_string(i), sprints[i % 3], people[i % 3],
                       "Issue " + std::to_string(i) + (i % 2 ? " needs work on large inputs" : " fails on reports")});
        return t;
    };
    // 800 rows is eight times 100 rows, matching the factor passed to linear_growth_limit.
    const Table small = listing(100), large = listing(800);
    std::string small_out, large_out;
    // Each render writes into an outer string, so the rendered text is kept. cost_ratio compares
    // the cost of the second callable against the first.
    const double ratio = vorn::testing::cost_ratio([&] { small_out = small.render(50); },
                                                   [&] { large_out = large.render(50); });
    EXPECT_LT(ratio, vorn::testing::linear_growth_limit(8))
        << "eight times the rows cost " << ratio << " times as much";
}

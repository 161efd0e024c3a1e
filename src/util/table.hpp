#pragma once
// Text tables with a header row and a plain ASCII frame:
//
//   +-----+-------+
//   | #   | Title |
//   +=============+
//   | 1   | One   |
//   |-----+-------|
//   | 2   | Two   |
//   +-----+-------+
//
// Cells are left-aligned with one blank either side; a cell holding line
// breaks spans several lines; other control characters are shown escaped.
// Widths are counted in terminal columns.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vorn::table {

class Table {
public:
    explicit Table(std::vector<std::string> header);

    // Rows shorter than the header are padded with empty cells; extra cells
    // are dropped.
    void add_row(std::vector<std::string> row);
    bool empty() const { return rows_.empty(); }

    // Names the column that holds each row's summary (a title, a text): when
    // the table must narrow, it is favoured (see `render`).
    void set_summary_column(std::size_t column) { summary_ = column; }

    // The table with a line break after every line. With a terminal width,
    // a table wider than it is fitted. When every column can hold its longest
    // value word, the column widths are those that print the fewest lines,
    // the header's included: headers break and cell text wraps at blanks
    // wherever that saves the most lines, and no value's word is split. Of
    // widths that print as many lines, those that split the fewest header
    // words win, then those that give the header more of the lines, then
    // those that give the summary column the most width, then the first
    // column, the second, and so on; the room left goes to the summary. When
    // not even the longest words fit, headers break first, then cell text
    // wraps at blanks (the summary column last), and words are split where
    // nothing else is left. Without a terminal width, cells are never wrapped.
    std::string render(std::optional<std::size_t> terminal_width) const;

private:
    std::vector<std::string> header_;
    std::vector<std::vector<std::string>> rows_;
    std::optional<std::size_t> summary_;
};

}  // namespace vorn::table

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
    // the table must narrow, it keeps its width longest.
    void set_summary_column(std::size_t column) { summary_ = column; }

    // The table with a line break after every line. With a terminal width,
    // a table wider than it is fitted: headers wider than their values break
    // first, then cell text wraps at blanks (the summary column last), and
    // words are split only when nothing else is left. Without one, cells are
    // never wrapped.
    std::string render(std::optional<std::size_t> terminal_width) const;

private:
    std::vector<std::string> header_;
    std::vector<std::vector<std::string>> rows_;
    std::optional<std::size_t> summary_;
};

}  // namespace vorn::table

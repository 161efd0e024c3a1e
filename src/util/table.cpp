#include "util/table.hpp"

#include <algorithm>
#include <numeric>
#include <string_view>

#include "util/terminal.hpp"
#include "util/text.hpp"

namespace vorn::table {

namespace {

using Lines = std::vector<std::string>;

Lines split_lines(const std::string& cell) {
    Lines lines;
    std::size_t start = 0;
    while (true) {
        const auto nl = cell.find('\n', start);
        std::string line = cell.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Escaped before measuring, so that the frame stays straight.
        lines.push_back(terminal::escape(line, terminal::Breaks::Escape));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

// Splits `word` into as few pieces of at most `width` columns as it needs,
// of even width ("Estim|ation", not "Estimati|on"); a piece always holds at
// least one character, so a character wider than the column still goes.
void split_long_word(const std::string& word, std::size_t width, Lines& out) {
    const std::size_t total = terminal::display_width(word);
    const std::size_t pieces = (total + width - 1) / std::max<std::size_t>(width, 1);
    const std::size_t even = std::max<std::size_t>((total + pieces - 1) / std::max<std::size_t>(pieces, 1), 1);
    std::string piece;
    std::size_t piece_width = 0;
    for (std::size_t pos = 0; pos < word.size();) {
        const auto ch = text::char_at(word, pos);
        const auto w = terminal::char_width(ch.value);
        if (!piece.empty() && piece_width + w > even) {
            out.push_back(std::move(piece));
            piece.clear();
            piece_width = 0;
        }
        piece.append(word, pos, ch.length);
        piece_width += w;
        pos += ch.length;
    }
    if (!piece.empty()) out.push_back(std::move(piece));
}

// Greedy word wrap of one line to `width` columns. Lines that fit are kept
// exactly as they are.
void wrap_line(const std::string& line, std::size_t width, Lines& out) {
    if (terminal::display_width(line) <= width) {
        out.push_back(line);
        return;
    }
    std::string current;
    std::size_t current_width = 0;
    std::size_t pos = 0;
    while (pos < line.size()) {
        const auto space = line.find(' ', pos);
        const std::string word = line.substr(pos, space == std::string::npos ? std::string::npos : space - pos);
        pos = space == std::string::npos ? line.size() : space + 1;
        if (word.empty()) continue;
        const auto w = terminal::display_width(word);
        if (!current.empty() && current_width + 1 + w <= width) {
            current += ' ';
            current += word;
            current_width += 1 + w;
            continue;
        }
        if (!current.empty()) {
            out.push_back(std::move(current));
            current.clear();
            current_width = 0;
        }
        if (w <= width) {
            current = word;
            current_width = w;
        } else {
            split_long_word(word, width, out);
            current = std::move(out.back());
            out.pop_back();
            current_width = terminal::display_width(current);
        }
    }
    if (!current.empty() || out.empty()) out.push_back(std::move(current));
}

// One column as the width sharing sees it.
struct ColumnText {
    std::vector<std::pair<std::size_t, const std::string*>> lines;  // every line with its width, widest first
    std::size_t natural = 0;       // its widest line, the header's included
    std::size_t value = 0;         // its widest value line: narrower, the header breaks
    std::size_t longest_word = 0;  // its widest value word: narrower, a word is split
    std::size_t widest_char = 1;   // narrower than this, nothing fits
    bool prose = false;            // some value has a blank to wrap at

    // The width the column ends up with when its text is wrapped to `width`:
    // wrapping at blanks often leaves less than was allowed.
    std::size_t wrapped(std::size_t width) const {
        std::size_t widest = 0;
        Lines pieces;
        for (const auto& [line_width, line] : lines) {
            if (line_width <= width) return std::max(widest, line_width);
            pieces.clear();
            wrap_line(*line, width, pieces);
            for (const auto& piece : pieces) widest = std::max(widest, terminal::display_width(piece));
        }
        return widest;
    }
};

// Narrows the columns `in` while `excess` is left, one step at a time from the
// widest, none below its floor. A step wraps the column one column narrower
// and takes all that this frees; what it frees beyond the excess is added to
// `spare`.
template <class In, class Floor>
void narrow(const std::vector<ColumnText>& columns, std::vector<std::size_t>& widths, std::size_t& excess,
            std::size_t& spare, In in, Floor floor) {
    while (excess > 0) {
        std::size_t widest = widths.size();
        for (std::size_t c = 0; c < widths.size(); ++c)
            if (in(c) && widths[c] > floor(c) && (widest == widths.size() || widths[c] > widths[widest])) widest = c;
        if (widest == widths.size()) return;
        const std::size_t now = std::min(columns[widest].wrapped(widths[widest] - 1), widths[widest] - 1);
        const std::size_t freed = widths[widest] - now;
        widths[widest] = now;
        if (freed > excess) spare += freed - excess;
        excess -= std::min(freed, excess);
    }
}

// Column content widths that fit `available` columns in total. In turn, as
// long as the table is too wide: a header wider than every value of its
// column breaks; the other columns wrap at their blanks, down to their longest
// word; then the summary column does the same; only then are words split,
// columns with blanks first, so a column of ids keeps its width for as long as
// anything else can give. Width that a wrap freed beyond the need goes back,
// the summary column first.
std::vector<std::size_t> fit_widths(const std::vector<ColumnText>& columns, std::size_t available,
                                    std::optional<std::size_t> summary) {
    const std::size_t n = columns.size();
    std::vector<std::size_t> widths(n);
    std::size_t total = 0;
    for (std::size_t c = 0; c < n; ++c) total += widths[c] = columns[c].natural;
    if (total <= available) return widths;
    const auto value_floor = [&](std::size_t c) { return std::max(columns[c].value, columns[c].widest_char); };
    const auto word_floor = [&](std::size_t c) { return std::max(columns[c].longest_word, columns[c].widest_char); };
    const auto char_floor = [&](std::size_t c) { return columns[c].widest_char; };
    const auto any = [](std::size_t) { return true; };
    std::size_t excess = total - available;
    std::size_t spare = 0;
    narrow(columns, widths, excess, spare, any, value_floor);
    narrow(columns, widths, excess, spare, [&](std::size_t c) { return c != summary; }, word_floor);
    narrow(columns, widths, excess, spare, [&](std::size_t c) { return c == summary; }, word_floor);
    narrow(columns, widths, excess, spare, [&](std::size_t c) { return columns[c].prose; }, char_floor);
    narrow(columns, widths, excess, spare, any, char_floor);

    std::vector<std::size_t> order;
    if (summary && *summary < n) order.push_back(*summary);
    for (std::size_t c = 0; c < n; ++c)
        if (c != summary) order.push_back(c);
    for (bool gave = true; gave && spare > 0;) {
        gave = false;
        for (const auto c : order) {
            if (widths[c] >= columns[c].natural || spare == 0) continue;
            const std::size_t now = columns[c].wrapped(std::min(widths[c] + spare, columns[c].natural));
            if (now <= widths[c] || now - widths[c] > spare) continue;
            spare -= now - widths[c];
            widths[c] = now;
            gave = true;
        }
    }
    return widths;
}

std::string pad(const std::string& text, std::size_t width) {
    const auto w = terminal::display_width(text);
    return w >= width ? text : text + std::string(width - w, ' ');
}

}  // namespace

Table::Table(std::vector<std::string> header) : header_(std::move(header)) {}

void Table::add_row(std::vector<std::string> row) {
    row.resize(header_.size());
    rows_.push_back(std::move(row));
}

std::string Table::render(std::optional<std::size_t> terminal_width) const {
    const std::size_t n = header_.size();
    if (n == 0) return {};

    // Every cell as its lines.
    std::vector<std::vector<Lines>> grid;
    grid.reserve(rows_.size() + 1);
    auto add = [&grid](const std::vector<std::string>& row) {
        std::vector<Lines> cells;
        cells.reserve(row.size());
        for (const auto& cell : row) cells.push_back(split_lines(cell));
        grid.push_back(std::move(cells));
    };
    add(header_);
    for (const auto& row : rows_) add(row);

    std::vector<std::size_t> widths(n, 0);
    for (const auto& row : grid)
        for (std::size_t c = 0; c < n; ++c)
            for (const auto& line : row[c]) widths[c] = std::max(widths[c], terminal::display_width(line));

    // Each column costs its content, a blank either side and one border.
    const std::size_t frame = 3 * n + 1;
    const std::size_t natural_total = std::accumulate(widths.begin(), widths.end(), frame);
    if (terminal_width && natural_total > *terminal_width) {
        std::vector<ColumnText> columns(n);
        for (std::size_t r = 0; r < grid.size(); ++r)
            for (std::size_t c = 0; c < n; ++c)
                for (const auto& line : grid[r][c]) {
                    auto& column = columns[c];
                    const auto line_width = terminal::display_width(line);
                    column.lines.emplace_back(line_width, &line);
                    column.natural = std::max(column.natural, line_width);
                    for (std::size_t at = 0; at < line.size();) {
                        const auto ch = text::char_at(line, at);
                        column.widest_char = std::max(column.widest_char, terminal::char_width(ch.value));
                        at += ch.length;
                    }
                    if (r == 0) continue;  // the header's words may break
                    column.value = std::max(column.value, line_width);
                    for (std::size_t pos = 0; pos <= line.size();) {
                        const auto space = std::min(line.find(' ', pos), line.size());
                        column.longest_word = std::max(
                            column.longest_word, terminal::display_width(std::string_view(line).substr(pos, space - pos)));
                        if (space < line.size()) column.prose = true;
                        pos = space + 1;
                    }
                }
        for (auto& column : columns)
            std::stable_sort(column.lines.begin(), column.lines.end(),
                             [](const auto& a, const auto& b) { return a.first > b.first; });

        const std::size_t available = *terminal_width > frame ? *terminal_width - frame : 0;
        const auto fitted = fit_widths(columns, available, summary_);
        columns.clear();  // it points into the grid, which now changes
        // The widths of the lines as they are wrapped now.
        std::fill(widths.begin(), widths.end(), 0);
        for (auto& row : grid)
            for (std::size_t c = 0; c < n; ++c) {
                Lines wrapped;
                for (const auto& line : row[c]) wrap_line(line, fitted[c], wrapped);
                for (const auto& line : wrapped) widths[c] = std::max(widths[c], terminal::display_width(line));
                row[c] = std::move(wrapped);
            }
    }

    auto rule = [&](char end, char fill, char cross) {
        std::string line(1, end);
        for (std::size_t c = 0; c < n; ++c) {
            line.append(widths[c] + 2, fill);
            line += c + 1 < n ? cross : end;
        }
        line += '\n';
        return line;
    };
    std::string out;
    auto emit_row = [&](const std::vector<Lines>& cells) {
        std::size_t height = 0;
        for (const auto& cell : cells) height = std::max(height, cell.size());
        for (std::size_t l = 0; l < height; ++l) {
            out += '|';
            for (std::size_t c = 0; c < n; ++c) {
                out += ' ';
                out += pad(l < cells[c].size() ? cells[c][l] : std::string(), widths[c]);
                out += " |";
            }
            out += '\n';
        }
    };

    const std::string border = rule('+', '-', '+');
    const std::string header_rule = rule('+', '=', '=');

    out += border;
    emit_row(grid[0]);
    out += header_rule;
    for (std::size_t r = 1; r < grid.size(); ++r) {
        if (r > 1) out += rule('|', '-', '+');
        emit_row(grid[r]);
    }
    out += border;
    return out;
}

}  // namespace vorn::table

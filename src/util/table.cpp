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

// Splits `word` into pieces of at most `width` columns (a piece always holds
// at least one character, so a character wider than the column still goes).
void split_long_word(const std::string& word, std::size_t width, Lines& out) {
    std::string piece;
    std::size_t piece_width = 0;
    for (std::size_t pos = 0; pos < word.size();) {
        const auto ch = text::char_at(word, pos);
        const auto w = terminal::char_width(ch.value);
        if (!piece.empty() && piece_width + w > width) {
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

// What the width sharing needs to know of one column.
struct ColumnText {
    std::size_t natural = 0;       // its widest line
    std::size_t longest_word = 0;  // its widest word: narrower, a word is split
    std::size_t widest_char = 1;   // narrower than this, nothing fits
    bool prose = false;            // some line has a blank to wrap at
};

// Takes `excess` columns away from the columns `in`, one at a time from the
// widest, none below its floor. Returns what could not be taken.
template <class In, class Floor>
std::size_t narrow(std::vector<std::size_t>& widths, std::size_t excess, In in, Floor floor) {
    while (excess > 0) {
        std::size_t widest = widths.size();
        for (std::size_t c = 0; c < widths.size(); ++c)
            if (in(c) && widths[c] > floor(c) && (widest == widths.size() || widths[c] > widths[widest])) widest = c;
        if (widest == widths.size()) break;
        --widths[widest];
        --excess;
    }
    return excess;
}

// Column content widths that fit `available` columns in total. In turn, as
// long as the table is too wide: the other columns wrap at their blanks, down
// to their longest word; then the widest prose column (a summary, a title)
// does the same; only then are words split, prose columns first, so a column
// of ids keeps its width for as long as anything else can give.
std::vector<std::size_t> fit_widths(const std::vector<ColumnText>& columns, std::size_t available) {
    const std::size_t n = columns.size();
    std::vector<std::size_t> widths(n);
    std::size_t total = 0;
    for (std::size_t c = 0; c < n; ++c) total += widths[c] = columns[c].natural;
    if (total <= available) return widths;
    std::size_t main = n;
    for (std::size_t c = 0; c < n; ++c)
        if (columns[c].prose && (main == n || columns[c].natural > columns[main].natural)) main = c;
    const auto word = [&](std::size_t c) { return columns[c].longest_word; };
    const auto char_floor = [&](std::size_t c) { return columns[c].widest_char; };
    std::size_t excess = total - available;
    excess = narrow(widths, excess, [&](std::size_t c) { return c != main; }, word);
    excess = narrow(widths, excess, [&](std::size_t c) { return c == main; }, word);
    excess = narrow(widths, excess, [&](std::size_t c) { return columns[c].prose; }, char_floor);
    narrow(widths, excess, [](std::size_t) { return true; }, char_floor);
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
    std::vector<ColumnText> columns(n);
    for (const auto& row : grid)
        for (std::size_t c = 0; c < n; ++c)
            for (const auto& line : row[c]) {
                widths[c] = std::max(widths[c], terminal::display_width(line));
                for (std::size_t pos = 0; pos <= line.size();) {
                    const auto space = std::min(line.find(' ', pos), line.size());
                    columns[c].longest_word = std::max(
                        columns[c].longest_word, terminal::display_width(std::string_view(line).substr(pos, space - pos)));
                    if (space < line.size()) columns[c].prose = true;
                    for (std::size_t at = pos; at < space;) {
                        const auto ch = text::char_at(line, at);
                        columns[c].widest_char = std::max(columns[c].widest_char, terminal::char_width(ch.value));
                        at += ch.length;
                    }
                    pos = space + 1;
                }
            }
    for (std::size_t c = 0; c < n; ++c) columns[c].natural = widths[c];

    // Each column costs its content, a blank either side and one border.
    const std::size_t frame = 3 * n + 1;
    const std::size_t natural_total = std::accumulate(widths.begin(), widths.end(), frame);
    if (terminal_width && natural_total > *terminal_width) {
        const std::size_t available = *terminal_width > frame ? *terminal_width - frame : 0;
        const auto fitted = fit_widths(columns, available);
        // Wrapping at blanks may leave a column narrower than its share.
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

#include "util/table.hpp"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <numeric>
#include <string_view>
#include <utility>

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
    std::size_t natural = 0;                                        // its widest line, the header's included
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
    narrow(
        columns, widths, excess, spare, [&](std::size_t c) { return c != summary; }, word_floor);
    narrow(
        columns, widths, excess, spare, [&](std::size_t c) { return c == summary; }, word_floor);
    narrow(
        columns, widths, excess, spare, [&](std::size_t c) { return columns[c].prose; }, char_floor);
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

// ---- the widths that print the fewest lines ----
//
// Once every column can hold its longest value word, the table is as narrow
// as it can be without splitting a value's word. What room is left above that
// is shared so that the table prints the fewest lines, its header rows
// included. A row is as tall as its tallest cell, so widening one column
// often saves nothing until another one widens too: the columns are searched
// together, over the widths at which one of their cells changes its number of
// lines.

// A value line as its words, wrapped as `wrap_line` does while no word is
// wider than the column.
struct WordLine {
    std::size_t width = 0;           // the whole line
    std::vector<std::size_t> words;  // each word's width; runs of blanks are dropped

    // The lines it takes at `at` columns, and the least wider width at which
    // it breaks elsewhere.
    std::pair<std::size_t, std::size_t> wrap(std::size_t at) const {
        if (width <= at) return {1, std::numeric_limits<std::size_t>::max()};
        std::size_t lines = 0, current = 0, next = width;  // as it stands, the line fits once `width` is allowed
        for (const auto w : words) {
            if (lines > 0 && current + 1 + w <= at) {
                current += 1 + w;
                continue;
            }
            if (lines > 0) next = std::min(next, current + 1 + w);  // this break goes once that much is allowed
            ++lines;
            current = w;
        }
        return {std::max<std::size_t>(lines, 1), next};
    }

    void read(std::string_view line) {
        width = terminal::display_width(line);
        words.clear();
        for (std::size_t pos = 0; pos < line.size();) {
            const auto space = std::min(line.find(' ', pos), line.size());
            if (space > pos) words.push_back(terminal::display_width(line.substr(pos, space - pos)));
            pos = space + 1;
        }
    }
};

// The number of lines each cell of one column takes, at each width worth
// trying: every width at which one of its cells changes its number of lines.
class ColumnLines {
public:
    // Ascending, from the column's floor; between two of them, every cell
    // takes as many lines as at the narrower one.
    std::vector<std::size_t> widths;

    // Lines of the cells of one row from the floor up: (width, lines), the
    // widths ascending, the lines falling.
    void add_row(const std::vector<std::pair<std::size_t, std::size_t>>& steps) {
        for (const auto& [width, lines] : steps) steps_.push_back({width, lines});
        first_.push_back(steps_.size());
    }

    // After the last row: the widths worth trying, and every step counted
    // by its index among them.
    void finish() {
        for (const auto& step : steps_) widths.push_back(step.from);
        std::sort(widths.begin(), widths.end());
        widths.erase(std::unique(widths.begin(), widths.end()), widths.end());
        for (auto& step : steps_)
            step.from = static_cast<std::size_t>(std::lower_bound(widths.begin(), widths.end(), step.from) -
                                                 widths.begin());
    }

    std::size_t lines(std::size_t row, std::size_t k) const {
        std::size_t i = first_[row];
        std::size_t count = steps_[i].lines;
        while (++i < first_[row + 1] && steps_[i].from <= k) count = steps_[i].lines;
        return count;
    }

    // Header words split at the width of index `k`.
    std::size_t split_words(std::size_t k) const {
        return static_cast<std::size_t>(
            std::count_if(header_words.begin(), header_words.end(), [&](std::size_t w) { return w > widths[k]; }));
    }

    std::vector<std::size_t> header_words;  // the widths of the header's words

    // The widest width worth trying that is at most `room`; -1 when none is.
    std::ptrdiff_t fit(std::size_t room) const {
        return std::upper_bound(widths.begin(), widths.end(), room) - widths.begin() - 1;
    }

private:
    struct Step {
        std::size_t from;  // a width, then its index in `widths`
        std::size_t lines;
    };
    std::vector<Step> steps_;
    std::vector<std::size_t> first_{0};  // each row's first step; one more for the end
};

// One column's cells from `floor` up to `most`, the widest it can be. A value
// cell wraps at blanks only (no value word is wider than the floor); the
// header's words may be split.
ColumnLines column_lines(const std::vector<std::vector<Lines>>& grid, std::size_t c, std::size_t floor,
                         std::size_t most) {
    ColumnLines column;
    std::vector<std::pair<std::size_t, std::size_t>> steps;
    std::vector<WordLine> words;  // kept from cell to cell, so that their storage is too
    Lines pieces;
    for (std::size_t r = 0; r < grid.size(); ++r) {
        const Lines& cell = grid[r][c];
        steps.clear();
        std::size_t widest = 0;
        for (const auto& line : cell) widest = std::max(widest, terminal::display_width(line));
        if (r == 0)
            for (const auto& line : cell) {
                WordLine header;
                header.read(line);
                column.header_words.insert(column.header_words.end(), header.words.begin(), header.words.end());
            }
        // A long text costs no more than the terminal's width.
        const std::size_t up_to = std::min(widest, most);
        if (widest <= floor) {
            steps.emplace_back(floor, cell.size());
        } else if (r == 0) {  // a few widths of one cell: wrapped as it will be shown
            for (std::size_t width = floor; width <= up_to; ++width) {
                pieces.clear();
                for (const auto& line : cell) wrap_line(line, width, pieces);
                if (steps.empty() || pieces.size() != steps.back().second) steps.emplace_back(width, pieces.size());
            }
        } else {  // from one way of breaking its lines to the next
            if (words.size() < cell.size()) words.resize(cell.size());
            for (std::size_t i = 0; i < cell.size(); ++i) words[i].read(cell[i]);
            for (std::size_t width = floor; width <= up_to;) {
                std::size_t lines = 0, next = std::numeric_limits<std::size_t>::max();
                for (std::size_t i = 0; i < cell.size(); ++i) {
                    const auto& line = words[i];
                    const auto [count, wider] = line.wrap(width);
                    lines += count;
                    next = std::min(next, wider);
                }
                if (steps.empty() || lines != steps.back().second) steps.emplace_back(width, lines);
                width = next;
            }
        }
        column.add_row(steps);
    }
    column.finish();
    return column;
}

// Searches the widths of the columns, within `available` columns in total,
// for the fewest lines. Of choices that print as many lines, the one that
// splits the fewest header words wins, then the one whose header takes the
// most of the lines (headers break first, so that the rows stay short), then
// the one that gives the summary column the most width, then the one that
// gives the first column the most, then the second, and so on. The search
// starts from `seed`, a choice already made, and takes another only if it is
// better; it stops looking after a fixed amount of work, so that a table of
// many rows costs a bounded number of passes over them.
class FewestLines {
public:
    FewestLines(std::vector<ColumnLines> columns, std::size_t rows, std::optional<std::size_t> summary)
        : columns_(std::move(columns)), rows_(rows), summary_(summary) {}

    std::vector<std::size_t> search(std::size_t available, const std::vector<std::size_t>& seed) {
        const std::size_t n = columns_.size();
        best_.ks.resize(n);
        for (std::size_t c = 0; c < n; ++c)
            best_.ks[c] = static_cast<std::size_t>(std::max<std::ptrdiff_t>(columns_[c].fit(seed[c]), 0));
        score(best_);
        chosen_.ks.assign(n, 0);

        // Columns with one width are settled; the others are searched, the one
        // with the most widths (the summary if it has more than one) taking
        // whatever the others leave.
        std::vector<std::size_t> settled(rows_, 0);
        std::size_t used = 0, splits = 0;
        std::vector<std::size_t> open;
        for (std::size_t c = 0; c < n; ++c) {
            if (columns_[c].widths.size() > 1) {
                open.push_back(c);
                continue;
            }
            used += columns_[c].widths[0];
            splits += columns_[c].split_words(0);
            for (std::size_t r = 0; r < rows_; ++r) settled[r] = std::max(settled[r], columns_[c].lines(r, 0));
        }
        if (open.empty() || available < used) return with_room_to_the_summary(widths_of(best_.ks), available);
        std::stable_sort(open.begin(), open.end(), [&](std::size_t a, std::size_t b) {
            return columns_[a].widths.size() < columns_[b].widths.size();
        });
        if (summary_ && columns_[*summary_].widths.size() > 1)
            std::stable_partition(open.begin(), open.end(), [&](std::size_t c) { return c != *summary_; });
        last_ = open.back();
        open.pop_back();
        order_ = std::move(open);

        // From each depth on, over the columns still open: the room their
        // floors need, the least lines each row can come to, the most lines
        // the header can take.
        const std::size_t depths = order_.size() + 1;
        floors_after_.assign(depths, columns_[last_].widths[0]);
        least_after_.assign(depths, std::vector<std::size_t>(rows_, 1));
        header_after_.assign(depths, 0);
        for (std::size_t d = order_.size(); d-- > 0;) {
            const auto& column = columns_[order_[d]];
            floors_after_[d] = floors_after_[d + 1] + column.widths[0];
            header_after_[d] = std::max(header_after_[d + 1], column.lines(0, 0));
            for (std::size_t r = 0; r < rows_; ++r)
                least_after_[d][r] = std::max(least_after_[d + 1][r], column.lines(r, column.widths.size() - 1));
        }
        partial_.assign(depths, std::vector<std::size_t>(rows_));
        partial_[0] = std::move(settled);
        work_ = 0;
        descend(0, available - used, splits);
        return with_room_to_the_summary(widths_of(best_.ks), available);
    }

private:
    static constexpr std::size_t kWorkLimit = std::size_t{1} << 24;  // rows visited

    struct Choice {
        std::vector<std::size_t> ks;  // each column's index among its widths
        std::size_t lines = 0;
        std::size_t splits = 0;  // header words split
        std::size_t header = 0;  // the header's lines
    };

    // The room the widths leave goes to the summary column. Its cells take
    // as many lines as before (the room stays short of its next width worth
    // trying, or no fewer lines were to be had), but break later.
    std::vector<std::size_t> with_room_to_the_summary(std::vector<std::size_t> widths, std::size_t available) const {
        const std::size_t total = std::accumulate(widths.begin(), widths.end(), std::size_t{0});
        if (summary_ && total < available) widths[*summary_] += available - total;
        return widths;
    }

    std::vector<std::size_t> widths_of(const std::vector<std::size_t>& ks) const {
        std::vector<std::size_t> out(ks.size());
        for (std::size_t c = 0; c < ks.size(); ++c) out[c] = columns_[c].widths[ks[c]];
        return out;
    }

    void score(Choice& choice) const {
        choice.lines = choice.splits = choice.header = 0;
        for (std::size_t r = 0; r < rows_; ++r) {
            std::size_t height = 0;
            for (std::size_t c = 0; c < choice.ks.size(); ++c)
                height = std::max(height, columns_[c].lines(r, choice.ks[c]));
            choice.lines += height;
            if (r == 0) choice.header = height;
        }
        for (std::size_t c = 0; c < choice.ks.size(); ++c) choice.splits += columns_[c].split_words(choice.ks[c]);
    }

    bool better(const Choice& a) const {
        const Choice& b = best_;
        if (a.lines != b.lines) return a.lines < b.lines;
        if (a.splits != b.splits) return a.splits < b.splits;
        if (a.header != b.header) return a.header > b.header;
        if (summary_ && a.ks[*summary_] != b.ks[*summary_]) return a.ks[*summary_] > b.ks[*summary_];
        return a.ks > b.ks;  // the indices rise with the widths
    }

    // Tries the widths of the open column at `depth` and those after it within
    // `room`; `splits` header words are split in the columns chosen so far.
    void descend(std::size_t depth, std::size_t room, std::size_t splits) {
        const auto& above = partial_[depth];
        const auto& last = columns_[last_];
        if (depth == order_.size()) {
            const auto k = static_cast<std::size_t>(last.fit(room));
            chosen_.ks[last_] = k;
            chosen_.lines = 0;
            for (std::size_t r = 0; r < rows_; ++r) chosen_.lines += std::max(above[r], last.lines(r, k));
            chosen_.splits = splits + last.split_words(k);
            chosen_.header = std::max(above[0], last.lines(0, k));
            work_ += rows_;
            if (better(chosen_)) best_ = chosen_;
            return;
        }
        const std::size_t c = order_[depth];
        const auto& column = columns_[c];
        auto& below = partial_[depth + 1];
        for (std::size_t k = column.widths.size(); k-- > 0;) {
            if (work_ > kWorkLimit) return;
            const std::size_t width = column.widths[k];
            if (width + floors_after_[depth + 1] > room) continue;
            // The last column at the most it could then have.
            const auto last_most = static_cast<std::size_t>(
                last.fit(room - width - (floors_after_[depth + 1] - last.widths[0])));
            std::size_t least = 0;  // no choice below prints fewer lines
            for (std::size_t r = 0; r < rows_; ++r) {
                below[r] = std::max(above[r], column.lines(r, k));
                least += std::max({below[r], least_after_[depth + 1][r], last.lines(r, last_most)});
            }
            work_ += rows_;
            const std::size_t now_split = splits + column.split_words(k);
            if (least > best_.lines) continue;
            if (least == best_.lines) {  // as good at best: can the ties that follow still win?
                const std::size_t fewest_splits = now_split + last.split_words(last_most);
                const std::size_t header_most = std::max({below[0], header_after_[depth + 1], last.lines(0, 0)});
                if (fewest_splits != best_.splits) {
                    if (fewest_splits > best_.splits) continue;
                } else if (header_most != best_.header) {
                    if (header_most < best_.header) continue;
                } else if (summary_ == last_ && last_most < best_.ks[last_]) {
                    continue;
                }
            }
            chosen_.ks[c] = k;
            descend(depth + 1, room - width, now_split);
        }
    }

    std::vector<ColumnLines> columns_;
    std::size_t rows_;
    std::optional<std::size_t> summary_;
    std::size_t last_ = 0;
    std::vector<std::size_t> order_;
    std::vector<std::size_t> floors_after_;
    std::vector<std::vector<std::size_t>> least_after_;
    std::vector<std::size_t> header_after_;
    std::vector<std::vector<std::size_t>> partial_;  // per depth: each row's lines in the columns chosen so far
    Choice chosen_, best_;
    std::size_t work_ = 0;
};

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
                        column.longest_word = std::max(column.longest_word,
                                                       terminal::display_width(
                                                           std::string_view(line).substr(pos, space - pos)));
                        if (space < line.size()) column.prose = true;
                        pos = space + 1;
                    }
                }
        for (auto& column : columns)
            std::stable_sort(column.lines.begin(), column.lines.end(),
                             [](const auto& a, const auto& b) { return a.first > b.first; });

        const std::size_t available = *terminal_width > frame ? *terminal_width - frame : 0;
        auto fitted = fit_widths(columns, available, summary_);
        // With room for every value word whole, the fewest lines decide,
        // starting from the narrowing's widths so as never to print more
        // lines than they do; with less room, the narrowing stands, words
        // split where it says.
        std::vector<std::size_t> floors(n);
        for (std::size_t c = 0; c < n; ++c) floors[c] = std::max(columns[c].longest_word, columns[c].widest_char);
        const std::size_t floor_total = std::accumulate(floors.begin(), floors.end(), std::size_t{0});
        if (floor_total <= available) {
            std::vector<ColumnLines> lines;
            lines.reserve(n);
            for (std::size_t c = 0; c < n; ++c)
                lines.push_back(column_lines(grid, c, floors[c], available - (floor_total - floors[c])));
            fitted = FewestLines(std::move(lines), grid.size(), summary_).search(available, fitted);
        }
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

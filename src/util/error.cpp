/*
 * Builds and renders Error chains, with levels kept outermost first by the constructors and
 * context(), one_line joining them, and render_report laying them out for the user.
 */
#include "util/error.hpp"

#include "util/terminal.hpp"

namespace vorn {

Error::Error(std::string message) { chain_.push_back(std::move(message)); }

Error Error::from_chain(std::vector<std::string> levels) {
    Error e;
    e.chain_ = std::move(levels);
    // An empty list still gets one empty level, so message(), what() and render_report's front()
    // always have an element.
    if (e.chain_.empty()) e.chain_.emplace_back();
    return e;
}

Error Error::context(std::string message) const {
    Error e;
    e.chain_.reserve(chain_.size() + 1);
    e.chain_.push_back(std::move(message));
    // The old levels go after the new message, which keeps the chain outermost first.
    e.chain_.insert(e.chain_.end(), chain_.begin(), chain_.end());
    e.hint_ = hint_;
    return e;
}

std::string Error::one_line() const {
    std::string out;
    for (size_t i = 0; i < chain_.size(); ++i) {
        if (i) out += ": ";
        out += chain_[i];
    }
    return out;
}

namespace {
// Appends `text` with every line after the first indented by `indent` blanks.
void append_indented(std::string& out, const std::string& text, size_t indent) {
    for (char c : text) {
        out += c;
        if (c == '\n') out.append(indent, ' ');
    }
}
}  // namespace

std::string render_report(const Error& error) {
    const auto& levels = error.chain();
    std::string out = "Error: ";
    out += levels.front();
    out += '\n';
    if (levels.size() > 1) {
        out += "\nCaused by:\n";
        // A single cause is indented four blanks without a number; with two or more, each is
        // numbered from 0 and right-aligned in five columns, as in "    0: ", and its continuation
        // lines get seven blanks so they line up under its text.
        if (levels.size() == 2) {
            out += "    ";
            append_indented(out, levels[1], 4);
            out += '\n';
        } else {
            for (size_t i = 1; i < levels.size(); ++i) {
                out += fmt::format("{:>5}: ", i - 1);
                append_indented(out, levels[i], 7);
                out += '\n';
            }
        }
    }
    if (!error.hint().empty()) {
        out += "hint: ";
        out += terminal::one_line(error.hint());
        out += '\n';
    }
    return out;
}

}  // namespace vorn

// Help, usage and usage-error texts, all derived from the declared tree.
#include <algorithm>

#include "cli/grammar.hpp"

namespace vorn::cli {

namespace {

// Also caps the column: write_rows sizes the left column from cells of at most this length only,
// so one long option does not push every text to the right.
constexpr std::size_t kMaxLeft = 30;  // longer left cells put the text on the next line

// Joins the names root first with single blanks: "vorn", "issue", "link" give "vorn issue link".
std::string command_words(const std::vector<const Command*>& path) {
    std::string s;
    for (const auto* c : path) s += (s.empty() ? "" : " ") + c->name;
    return s;
}

// Splits `text` into lines of at most `width` characters at blanks.
std::vector<std::string> wrap(const std::string& text, std::size_t width) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t i = 0;
    while (i < text.size()) {
        // A word runs to the next blank or to the end. A word longer than `width` is never split
        // and gets a line of its own that exceeds `width`.
        std::size_t j = text.find(' ', i);
        if (j == std::string::npos) j = text.size();
        const std::string w = text.substr(i, j - i);
        // With width 10, "aaa bbb" (7) plus " ccc" would reach 11, so "aaa bbb" is pushed and
        // "ccc" starts a new line. Doubled blanks yield empty words that each add one blank, so
        // such runs survive within a line.
        if (!line.empty() && line.size() + 1 + w.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + w;
        i = j + 1;
    }
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return lines;
}

// `text` wrapped to `width`, each of its paragraphs (lines) on its own.
std::vector<std::string> wrap_paragraphs(const std::string& text, std::size_t width) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // `<=` also takes the piece after the last line break: "a\n" gives "a" and an empty line, and
    // an empty text gives one empty line.
    while (start <= text.size()) {
        std::size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        for (auto& l : wrap(text.substr(start, nl - start), width)) lines.push_back(std::move(l));
        start = nl + 1;
    }
    return lines;
}

struct Row {
    std::string left;
    std::string text;
};

// The text column starts at 2 + the widest left cell (up to kMaxLeft) + 2 and wraps to the rest,
// never narrower than 20. For example, a total of 100 and a widest cell of 20 give indent 24 and
// width 76.
void write_rows(std::string& out, const std::vector<Row>& rows, std::size_t total_width) {
    std::size_t left = 0;
    for (const auto& r : rows)
        if (r.left.size() <= kMaxLeft) left = std::max(left, r.left.size());
    const std::size_t indent = 2 + left + 2;
    const std::size_t width = total_width > indent + 20 ? total_width - indent : 20;
    for (const auto& r : rows) {
        out += "  " + r.left;
        if (r.text.empty()) {
            out += "\n";
            continue;
        }
        std::vector<std::string> lines = wrap_paragraphs(r.text, width);
        // Only cells longer than kMaxLeft exceed the column; their text starts on the next line at
        // the common indent.
        if (r.left.size() > left) {
            out += "\n";
        } else {
            out += std::string(left - r.left.size() + 2, ' ');
            out += lines.front() + "\n";
            lines.erase(lines.begin());
        }
        for (const auto& l : lines) out += std::string(indent, ' ') + l + "\n";
    }
}

std::string option_left(const VisibleOption& v) {
    const Arg& a = *v.arg;
    // Four blanks take the place of "-x, " so long names line up whether or not the short name is
    // usable.
    std::string s = v.short_usable ? std::string("-") + a.short_name + ", " : "    ";
    s += "--" + a.long_name;
    // Only options show a value name; flags and counts are written bare.
    if (a.kind == ArgKind::Option) s += " <" + a.value_name + ">" + (a.multiple ? "..." : "");
    return s;
}

// Pieces follow in order: help, default, fallback variable, repeatable mark, choices. If any
// choice has help, the choices go on lines of their own, which wrap_paragraphs keeps apart.
std::string arg_text(const Arg& a) {
    std::string t = a.help;
    auto add = [&](const std::string& s) { t += (t.empty() ? "" : " ") + s; };
    if (a.default_text) add("[default: " + *a.default_text + "]");
    // The fallback's current value is shown too, so the user sees what applies when the option is left out.
    if (!a.env.empty()) {
        // Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict)
        // about a literal prepended to a temporary string.
        std::string env = "[env: ";
        env += a.env;
        if (a.env_value) {
            env += '=';
            env += printable(*a.env_value);
        }
        env += ']';
        add(env);
    }
    if (a.multiple && a.kind == ArgKind::Option) add("[repeatable]");
    if (!a.choices.empty()) {
        const bool described = std::any_of(a.choices.begin(), a.choices.end(),
                                           [](const PossibleValue& pv) { return !pv.help.empty(); });
        std::string names;
        for (const auto& pv : a.choices) names += (names.empty() ? "" : ", ") + pv.name;
        if (!described) {
            add("[possible values: " + names + "]");
        } else {
            t += "\nPossible values:";
            for (const auto& pv : a.choices) t += "\n- " + pv.name + (pv.help.empty() ? "" : ": " + pv.help);
        }
    }
    return t;
}

}  // namespace

// Required visible options follow [OPTIONS] in declaration order. Then comes each positional,
// required ones in angle brackets and optional ones in square brackets, with "..." marking lists.
std::string render_usage(const std::vector<const Command*>& path) {
    const Command& cmd = *path.back();
    std::string s = "Usage: ";
    s += command_words(path);
    s += " [OPTIONS]";
    for (const auto& a : cmd.args) {
        if (a.hidden || !a.required) continue;
        if (a.kind == ArgKind::Option) {
            s += ' ';
            s += display_arg(a);
        }
    }
    for (const auto& a : cmd.args) {
        if (a.kind != ArgKind::Positional) continue;
        s += a.required ? " <" : " [";
        s += a.value_name;
        s += a.required ? ">" : "]";
        if (a.multiple) s += "...";
    }
    if (!cmd.subcommands.empty()) s += cmd.subcommand_required ? " <COMMAND>" : " [COMMAND]";
    return s;
}

// Sections come as about, usage, Commands, Arguments, Options, Global options; usage and Options
// always appear, the others only when they have content.
std::string render_help(const std::vector<const Command*>& path, std::size_t width) {
    const Command& cmd = *path.back();
    std::string out;
    if (!cmd.about.empty()) {
        for (const auto& line : wrap_paragraphs(cmd.about, width)) out += line + "\n";
        out += "\n";
    }
    out += render_usage(path) + "\n";

    if (!cmd.subcommands.empty()) {
        std::vector<Row> rows;
        for (const auto& c : cmd.subcommands) rows.push_back({c.name, c.about});
        rows.push_back({"help", "Print this message or the help of the given subcommand(s)"});
        out += "\nCommands:\n";
        write_rows(out, rows, width);
    }

    std::vector<Row> positionals;
    for (const auto& a : cmd.args)
        if (a.kind == ArgKind::Positional && !a.hidden)
            positionals.push_back(
                {(a.required ? "<" + a.value_name + ">" : "[" + a.value_name + "]") + (a.multiple ? "..." : ""),
                 arg_text(a)});
    if (!positionals.empty()) {
        out += "\nArguments:\n";
        write_rows(out, positionals, width);
    }

    std::vector<Row> own, globals;
    // options_in_scope has already dropped the shadowed globals; hidden ones are skipped here, and
    // the rest are split by whether the command declares them itself.
    for (const auto& v : options_in_scope(path)) {
        if (v.arg->hidden) continue;
        (v.own ? own : globals).push_back({option_left(v), arg_text(*v.arg)});
    }
    own.push_back({"-h, --help", "Print help"});
    // Only the root's help (a path of one) lists version, and only when one is declared.
    if (path.size() == 1 && !cmd.version.empty()) own.push_back({"-V, --version", "Print version"});
    out += "\nOptions:\n";
    write_rows(out, own, width);
    if (!globals.empty()) {
        out += "\nGlobal options:\n";
        write_rows(out, globals, width);
    }
    return out;
}

// For example: "vorn: msg", a blank line, the usage line, a blank line, then "For more
// information, try 'vorn issue link --help'.". The prefix is always the root's name and the hint
// names the full path.
ParseExit usage_error(const std::vector<const Command*>& path, const std::string& message) {
    std::string text = path.front()->name + ": " + message + "\n\n" + render_usage(path) + "\n\n" +
                       "For more information, try '" + command_words(path) + " --help'.\n";
    return ParseExit{2, true, std::move(text)};
}

}  // namespace vorn::cli

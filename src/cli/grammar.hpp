#pragma once
// A small declarative command-line parser.
//
// A tree of `Command`s with their `Arg`s is declared once (the root in
// tree.cpp, each family in args/); the same tree drives matching, the checks
// of values, conflicts and required arguments, help and usage texts, the error
// messages and the completion scripts. Matching yields `Matches`, which the
// readers turn into records.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace vorn::cli {

enum class ArgKind {
    Flag,        // no value; true when given
    Count,       // no value; counts its occurrences (saturating at 255)
    Option,      // --name VALUE
    Positional,  // a word in its place
};

enum class ValueType {
    Text,    // any valid UTF-8, stored unchanged (possibly empty)
    Path,    // any non-empty argument, stored unchanged
    U32,     // decimal digits, 0..4294967295
    USize,   // decimal digits, 0..SIZE_MAX
    Choice,  // one of `choices`, compared exactly
};

struct PossibleValue {
    std::string name;
    std::string help;
};

struct Arg {
    std::string id;
    ArgKind kind = ArgKind::Flag;
    std::string long_name;  // without the leading "--"
    char short_name = 0;
    std::string value_name;
    ValueType type = ValueType::Text;
    std::vector<PossibleValue> choices;
    std::optional<std::string> default_text;
    std::string env;                       // fallback variable, "" for none
    std::optional<std::string> env_value;  // its value when the tree was built (set, non-empty)
    std::string help;
    bool required = false;
    bool hidden = false;
    bool global = false;
    bool multiple = false;  // a positional list, or an option that may be repeated
    std::vector<std::string> conflicts;

    bool takes_value() const { return kind == ArgKind::Option || kind == ArgKind::Positional; }
};

struct Command {
    std::string name;
    std::string about;
    std::vector<Arg> args;
    std::vector<Command> subcommands;
    bool subcommand_required = false;  // also shows its help when given bare
    std::string version;               // root only: "-V/--version" prints "name version"

    const Command* find_subcommand(std::string_view word) const;
    const Arg* find_arg(std::string_view id) const;
};

// A value already converted to its declared type: flags are bool, counts and
// numbers uint64, everything else (text, path, choice names) string.
using Value = std::variant<bool, std::uint64_t, std::string>;

// What one command level of a command line matched.
struct Matches {
    std::map<std::string, std::vector<Value>> values;  // by argument id
    std::map<std::string, bool> explicit_ids;          // given on the command line
    std::string subcommand;                            // chosen word, "" when none
    std::unique_ptr<Matches> sub;
};

// How a parse ends when it does not yield a command to run.
struct ParseExit {
    int status = 0;          // 0 for help and version, 2 for usage errors and bare groups
    bool to_stderr = false;  // help and version go to standard output
    std::string text;        // complete, ending in a line break
};

// Result of matching: the root's matches, or an exit.
using MatchOutcome = std::variant<Matches, ParseExit>;

// The column that help text wraps before: the terminal's width when it is
// narrower, this where there is no terminal to fit.
inline constexpr std::size_t kHelpWidth = 100;

// The columns help text is wrapped to, for each stream it may go to: help
// asked for goes to standard output, a bare group's help to standard error,
// and each may be a terminal of its own width.
struct HelpWidths {
    std::size_t out = kHelpWidth;
    std::size_t err = kHelpWidth;
};

// Matches `args` (without the program name) against `root`; help text is
// wrapped to the width of the stream it goes to.
MatchOutcome match(const Command& root, const std::vector<std::string>& args, HelpWidths help_widths = {});

// Help of the command at `path` (root first), as `-h` prints it, wrapped to
// `width` columns where blanks allow.
std::string render_help(const std::vector<const Command*>& path, std::size_t width = kHelpWidth);
// "Usage: vorn issue link [OPTIONS] <ISSUE_ID> <TARGET_ID>"
std::string render_usage(const std::vector<const Command*>& path);
// A usage error against the command at `path`: message, usage line and hint.
ParseExit usage_error(const std::vector<const Command*>& path, const std::string& message);

// A user's word or value as shown in help and messages: unchanged when it is
// valid UTF-8, else with every non-ASCII byte as '?'.
std::string printable(std::string_view s);

// How an argument is written in messages and usage: "--top <TOP>", "<ISSUE_ID>...".
std::string display_arg(const Arg& arg);

// The visible options of a command at `path`: its own, then the inherited
// global ones that it does not shadow (same id, or same short or long name).
struct VisibleOption {
    const Arg* arg;
    bool own;
    bool short_usable;  // false where the command's own arg took the short name
};
std::vector<VisibleOption> options_in_scope(const std::vector<const Command*>& path);

// Error raised by a reader when the matches disagree with a record.
class ReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace vorn::cli

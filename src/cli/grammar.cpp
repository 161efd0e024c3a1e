#include "cli/grammar.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>
#include <string_view>

#include "util/text.hpp"

namespace vorn::cli {

const Command* Command::find_subcommand(std::string_view word) const {
    for (const auto& c : subcommands)
        if (c.name == word) return &c;
    return nullptr;
}

const Arg* Command::find_arg(std::string_view id) const {
    for (const auto& a : args)
        if (a.id == id) return &a;
    return nullptr;
}

std::string display_arg(const Arg& arg) {
    switch (arg.kind) {
        case ArgKind::Positional: return "<" + arg.value_name + ">" + (arg.multiple ? "..." : "");
        case ArgKind::Option: return "--" + arg.long_name + " <" + arg.value_name + ">";
        default: return "--" + arg.long_name;
    }
}

std::vector<VisibleOption> options_in_scope(const std::vector<const Command*>& path) {
    std::vector<VisibleOption> out;
    const Command& cur = *path.back();
    for (const auto& a : cur.args)
        if (a.kind != ArgKind::Positional) out.push_back({&a, true, a.short_name != 0});
    // Globals of the ancestors, nearest first; a name already taken hides them.
    for (std::size_t i = path.size() - 1; i-- > 0;) {
        for (const auto& g : path[i]->args) {
            if (!g.global) continue;
            bool shadowed = false;
            bool short_usable = g.short_name != 0;
            for (const auto& v : out) {
                if (v.arg->id == g.id || v.arg->long_name == g.long_name) shadowed = true;
                if (g.short_name && v.arg->short_name == g.short_name && v.short_usable) short_usable = false;
            }
            if (!shadowed) out.push_back({&g, false, short_usable});
        }
    }
    return out;
}

std::string printable(std::string_view s) {
    if (text::is_valid_utf8(s)) return std::string(s);
    std::string out;
    for (unsigned char c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

namespace {

// Converts one value to the argument's type, or returns the reason it is refused.
std::variant<Value, std::string> convert(const Arg& arg, const std::string& text) {
    switch (arg.type) {
        case ValueType::Text:
            if (!text::is_valid_utf8(text)) return std::string("invalid UTF-8");
            return Value{text};
        case ValueType::Path:
            if (text.empty()) return std::string("a path must not be empty");
            return Value{text};
        case ValueType::U32:
        case ValueType::USize: {
            const std::uint64_t max = arg.type == ValueType::U32
                                          ? std::uint64_t{std::numeric_limits<std::uint32_t>::max()}
                                          : std::uint64_t{std::numeric_limits<std::size_t>::max()};
            if (text.empty()) return std::string("a number is required");
            std::uint64_t v = 0;
            for (char c : text) {
                if (c < '0' || c > '9') return std::string("not a plain decimal number");
                const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
                if (v > (max - d) / 10) return "number is out of range 0.." + std::to_string(max);
                v = v * 10 + d;
            }
            return Value{v};
        }
        case ValueType::Choice: {
            for (const auto& pv : arg.choices)
                if (pv.name == text) return Value{text};
            std::string names;
            for (const auto& pv : arg.choices) names += (names.empty() ? "" : ", ") + pv.name;
            return "possible values: " + names;
        }
    }
    return std::string("unsupported value");
}

// Edits (insert, delete, replace, swap of neighbours) between two words.
std::size_t edit_distance(std::string_view a, std::string_view b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

// The names nearest to `word` in spelling, in their given order: a slip of
// one edit in a short word, two in a longer one; none when no name is that near.
std::vector<std::string_view> nearest(std::string_view word, const std::vector<std::string_view>& names) {
    std::vector<std::string_view> found;
    std::size_t best = word.size() <= 4 ? 1 : 2;
    for (const std::string_view name : names) {
        const std::size_t d = edit_distance(word, name);
        if (d > best) continue;
        if (d < best) found.clear();
        best = d;
        found.push_back(name);
    }
    return found;
}

// "\n\n  tip: did you mean 'a' or 'b'?" naming `found`; "" when it is empty.
std::string tip(const std::vector<std::string>& found) {
    if (found.empty()) return {};
    std::string text = "\n\n  tip: did you mean ";
    for (std::size_t i = 0; i < found.size(); ++i)
        text += (i == 0 ? "'" : i + 1 == found.size() ? "' or '" : "', '") + found[i];
    return text + "'?";
}

// Words that users bring from elsewhere and that no spelling slip explains:
// the commands that do that job. Keyed by the command words before the word.
struct KnownMistake {
    std::string_view under;
    std::string_view word;
    std::vector<std::string_view> instead;
};
const std::vector<KnownMistake>& known_mistakes() {
    static const std::vector<KnownMistake> table = {
        {"vorn", "browse", {"vorn open"}},
        {"vorn auth", "status", {"vorn auth verify"}},
        {"vorn auth", "switch", {"vorn auth use"}},
        {"vorn config", "get", {"vorn config show"}},
        {"vorn issue", "list", {"vorn list", "vorn search"}},
        {"vorn issue", "edit", {"vorn issue update"}},
        {"vorn issue", "assign", {"vorn issue update --assignee"}},
        {"vorn issue", "close", {"vorn issue set-state"}},
        {"vorn issue", "reopen", {"vorn issue set-state"}},
        {"vorn issue", "move", {"vorn issue set-state"}},
        {"vorn issue", "transition", {"vorn issue set-state"}},
    };
    return table;
}

// The same for words that mean one of our words in any family: named
// wherever the family has ours.
struct KnownWordMistake {
    std::string_view word;
    std::string_view instead;
};
constexpr KnownWordMistake kKnownWordMistakes[] = {
    {"ls", "list"},
    {"view", "inspect"},
    {"show", "inspect"},
};

// "\n\n  tip: did you mean 'vorn list'?" for a word that is not a command at
// `path`: the known mistakes' commands, or the sibling commands nearest to it
// in spelling; "" when none is near.
std::string suggestion(const std::vector<const Command*>& path, std::string_view word) {
    std::string under;
    for (const Command* c : path) under += (under.empty() ? "" : " ") + c->name;
    std::vector<std::string> found;
    for (const auto& m : known_mistakes())
        if (m.under == under && m.word == word)
            for (const auto& instead : m.instead) found.emplace_back(instead);
    if (found.empty())
        for (const auto& m : kKnownWordMistakes)
            if (m.word == word && path.back()->find_subcommand(m.instead))
                found.push_back(under + " " + std::string(m.instead));
    if (found.empty()) {
        std::vector<std::string_view> names;
        for (const auto& sub : path.back()->subcommands) names.push_back(sub.name);
        for (const std::string_view name : nearest(word, names)) found.push_back(under + " " + std::string(name));
    }
    return tip(found);
}

// Flags that users bring from elsewhere (as typed: "--title", "-n"), with
// what does their job here: one of our flags ("--summary"), named wherever
// the command has it, or a command, named under the commands in `where`.
struct KnownFlagMistake {
    std::string_view word;
    std::string_view instead;
    std::vector<std::string_view> where;
};
const std::vector<KnownFlagMistake>& known_flag_mistakes() {
    static const std::vector<KnownFlagMistake> table = {
        {"--title", "--summary", {}},
        {"--body", "--description", {}},
        {"--limit", "--top", {}},
        {"-n", "--top", {}},
        // Labels are tags here, and a tag is added by a command of its own.
        {"--label", "vorn issue tag add", {"vorn issue create", "vorn issue update"}},
    };
    return table;
}

// The known flag mistakes that apply at `under` (the command words) with the
// long names in `names` in scope: their flag is among those names, or their
// command is named here; and no flag of ours is spelled like them.
std::vector<const KnownFlagMistake*> flag_mistakes_here(std::string_view under,
                                                        const std::vector<std::string_view>& names) {
    const auto in_scope = [&](std::string_view name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    std::vector<const KnownFlagMistake*> out;
    for (const auto& m : known_flag_mistakes()) {
        if (m.word.starts_with("--") && in_scope(m.word.substr(2))) continue;
        const bool applies = m.instead.starts_with("--")
                                 ? in_scope(m.instead.substr(2))
                                 : std::find(m.where.begin(), m.where.end(), under) != m.where.end();
        if (applies) out.push_back(&m);
    }
    return out;
}

// The long names of the flags in `scope` that are not hidden, "help" and
// (`with_version`) "version".
std::vector<std::string_view> flag_names(const std::vector<VisibleOption>& scope, bool with_version) {
    std::vector<std::string_view> names;
    for (const auto& v : scope)
        if (!v.arg->hidden) names.push_back(v.arg->long_name);
    names.push_back("help");
    if (with_version) names.push_back("version");
    return names;
}

// "\n\n  tip: did you mean '--assignee'?" for a long option name (without
// "--") that is none of the flags in `scope` at `under`: the flags (or the
// command) nearest to it in spelling, a flag from elsewhere counting as what
// does its job here, so that "--titel" is taken for "--title" and named
// "--summary"; "" when none is near.
std::string flag_suggestion(std::string_view under, const std::vector<VisibleOption>& scope, bool with_version,
                            std::string_view name) {
    const std::vector<std::string_view> ours = flag_names(scope, with_version);
    const std::vector<const KnownFlagMistake*> mistakes = flag_mistakes_here(under, ours);
    std::vector<std::string_view> names = ours;
    for (const KnownFlagMistake* m : mistakes)
        if (m->word.starts_with("--")) names.push_back(m->word.substr(2));
    std::vector<std::string> found;
    for (const std::string_view near : nearest(name, names)) {
        std::string instead = "--" + std::string(near);
        for (const KnownFlagMistake* m : mistakes)
            if (m->word == instead) instead = std::string(m->instead);
        if (std::find(found.begin(), found.end(), instead) == found.end()) found.push_back(std::move(instead));
    }
    return tip(found);
}

// The same for a short flag (`letter`): only a flag from elsewhere, since a
// single letter is near every other one.
std::string short_flag_suggestion(std::string_view under, const std::vector<VisibleOption>& scope, char letter) {
    const std::string typed = std::string("-") + letter;
    std::vector<std::string> found;
    for (const KnownFlagMistake* m : flag_mistakes_here(under, flag_names(scope, false)))
        if (m->word == typed) found.emplace_back(m->instead);
    return tip(found);
}

struct Level {
    const Command* cmd;
    Matches* m;
    std::set<std::string> seen;                // ids given at this level
    std::map<std::string, std::size_t> order;  // first position of each id given here
    std::size_t next_positional = 0;
    bool any_tokens = false;
};

class Matcher {
public:
    Matcher(const Command& root, const std::vector<std::string>& args, HelpWidths help_widths)
        : args_(args), help_widths_(help_widths) {
        levels_.push_back(Level{&root, &root_, {}, {}, 0, false});
    }

    MatchOutcome run() {
        bool options_done = false;
        for (pos_ = 0; pos_ < args_.size(); ++pos_) {
            const std::string& tok = args_[pos_];
            Level& lv = levels_.back();
            lv.any_tokens = true;
            if (!options_done && tok == "--") {
                options_done = true;
                continue;
            }
            if (!options_done && tok.size() > 2 && tok.compare(0, 2, "--") == 0) {
                if (auto exit = long_option(tok)) return std::move(*exit);
                continue;
            }
            if (!options_done && tok.size() > 1 && tok[0] == '-') {
                if (auto exit = short_cluster(tok)) return std::move(*exit);
                continue;
            }
            if (auto exit = word(tok, options_done)) return std::move(*exit);
        }
        return finish();
    }

private:
    std::vector<const Command*> path() const {
        std::vector<const Command*> p;
        for (const auto& l : levels_) p.push_back(l.cmd);
        return p;
    }

    ParseExit error(const std::string& message) const { return usage_error(path(), message); }

    ParseExit help_exit() const { return ParseExit{0, false, render_help(path(), help_widths_.out)}; }

    // Finds an option by long name (or short char) in scope of the current level.
    const VisibleOption* lookup(std::string_view long_name, char short_name) {
        scope_ = options_in_scope(path());
        for (const auto& v : scope_) {
            if (!long_name.empty() && v.arg->long_name == long_name) return &v;
            if (short_name && v.short_usable && v.arg->short_name == short_name) return &v;
        }
        return nullptr;
    }

    // The matches that receive a value: the level itself for its own
    // arguments, the declaring ancestor for globals.
    Matches& target_of(const VisibleOption& v) {
        if (v.own) return *levels_.back().m;
        for (auto& l : levels_)
            for (const auto& a : l.cmd->args)
                if (&a == v.arg) return *l.m;
        return *levels_.back().m;
    }

    bool is_value_word(std::size_t at) const {
        if (at >= args_.size()) return false;
        const std::string& t = args_[at];
        return t == "-" || t.empty() || t[0] != '-';
    }

    std::optional<ParseExit> store(const VisibleOption& v, std::optional<std::string> value) {
        const Arg& a = *v.arg;
        Level& lv = levels_.back();
        Matches& m = target_of(v);
        const bool repeat = lv.seen.count(a.id) > 0;
        if (repeat && !(a.kind == ArgKind::Count || a.multiple))
            return error("the argument '" + display_arg(a) + "' cannot be used more than once");
        lv.seen.insert(a.id);
        lv.order.emplace(a.id, pos_);
        auto& slot = m.values[a.id];
        m.explicit_ids[a.id] = true;
        switch (a.kind) {
            case ArgKind::Flag: slot = {Value{true}}; break;
            case ArgKind::Count: {
                std::uint64_t n = slot.empty() ? 0 : std::get<std::uint64_t>(slot.front());
                slot = {Value{std::min<std::uint64_t>(n + 1, 255)}};
                break;
            }
            default: {
                auto conv = convert(a, *value);
                if (auto* why = std::get_if<std::string>(&conv))
                    return error("invalid value '" + printable(*value) + "' for '" + display_arg(a) + "': " + *why);
                // An option given again at another level replaces the earlier
                // value; a repeatable one appends.
                if (!a.multiple) slot.clear();
                slot.push_back(std::get<Value>(std::move(conv)));
                break;
            }
        }
        return std::nullopt;
    }

    std::optional<ParseExit> long_option(const std::string& tok) {
        std::string name = tok.substr(2);
        std::optional<std::string> inline_value;
        if (auto eq = name.find('='); eq != std::string::npos) {
            inline_value = name.substr(eq + 1);
            name.resize(eq);
        }
        const VisibleOption* v = lookup(name, 0);
        if (!v) {
            if (name == "help") return help_exit();
            const bool with_version = levels_.size() == 1 && !levels_.front().cmd->version.empty();
            if (name == "version" && with_version) return version_exit();
            return error("unexpected argument '" + printable(tok) + "'" +
                         flag_suggestion(command_words(), scope_, with_version, name));
        }
        if (!v->arg->takes_value()) {
            if (inline_value)
                return error("unexpected value '" + printable(*inline_value) + "' for '" + display_arg(*v->arg) +
                             "': it takes no value");
            return store(*v, std::nullopt);
        }
        if (!inline_value) {
            if (!is_value_word(pos_ + 1))
                return error("a value is required for '" + display_arg(*v->arg) + "' but none was supplied");
            inline_value = args_[++pos_];
        }
        return store(*v, inline_value);
    }

    std::optional<ParseExit> short_cluster(const std::string& tok) {
        for (std::size_t j = 1; j < tok.size(); ++j) {
            const char c = tok[j];
            const VisibleOption* v = lookup({}, c);
            if (!v) {
                if (c == 'h') return help_exit();
                if (c == 'V' && levels_.size() == 1 && !levels_.front().cmd->version.empty()) return version_exit();
                return error("unexpected argument '-" + printable(std::string(1, c)) + "'" +
                             (j > 1 ? " in '" + printable(tok) + "'" : "") +
                             short_flag_suggestion(command_words(), scope_, c));
            }
            if (!v->arg->takes_value()) {
                if (auto exit = store(*v, std::nullopt)) return exit;
                continue;
            }
            std::string rest = tok.substr(j + 1);
            if (!rest.empty() && rest[0] == '=') rest.erase(0, 1);
            if (j + 1 < tok.size()) return store(*v, rest);
            if (!is_value_word(pos_ + 1))
                return error("a value is required for '" + display_arg(*v->arg) + "' but none was supplied");
            const std::string value = args_[++pos_];
            return store(*v, value);
        }
        return std::nullopt;
    }

    ParseExit version_exit() const {
        const Command& root = *levels_.front().cmd;
        return ParseExit{0, false, root.name + " " + root.version + "\n"};
    }

    std::optional<ParseExit> word(const std::string& tok, bool options_done) {
        Level& lv = levels_.back();
        const Command& cmd = *lv.cmd;
        if (!cmd.subcommands.empty() && !options_done) {
            if (tok == "help") return help_subcommand();
            const Command* sub = cmd.find_subcommand(tok);
            if (!sub) return error("unrecognized subcommand '" + printable(tok) + "'" + suggestion(path(), tok));
            lv.m->subcommand = tok;
            lv.m->sub = std::make_unique<Matches>();
            levels_.push_back(Level{sub, lv.m->sub.get(), {}, {}, 0, false});
            return std::nullopt;
        }
        // The next positional of this level takes the word; a list takes every one left.
        std::size_t index = 0;
        for (const auto& a : cmd.args) {
            if (a.kind != ArgKind::Positional) continue;
            if (index++ < lv.next_positional) continue;
            if (!a.multiple) ++lv.next_positional;
            auto conv = convert(a, tok);
            if (auto* why = std::get_if<std::string>(&conv))
                return error("invalid value '" + printable(tok) + "' for '" + display_arg(a) + "': " + *why);
            lv.m->values[a.id].push_back(std::get<Value>(std::move(conv)));
            lv.m->explicit_ids[a.id] = true;
            lv.seen.insert(a.id);
            lv.order.emplace(a.id, pos_);
            return std::nullopt;
        }
        return error("unexpected argument '" + printable(tok) + "'");
    }

    // "help [COMMAND]...": the help of the named command, on standard output.
    std::optional<ParseExit> help_subcommand() {
        auto p = path();
        for (std::size_t i = pos_ + 1; i < args_.size(); ++i) {
            const Command* sub = p.back()->find_subcommand(args_[i]);
            if (!sub)
                return usage_error(p,
                                   "unrecognized subcommand '" + printable(args_[i]) + "'" + suggestion(p, args_[i]));
            p.push_back(sub);
        }
        return ParseExit{0, false, render_help(p, help_widths_.out)};
    }

    MatchOutcome finish() {
        const Level& leaf = levels_.back();
        if (leaf.cmd->subcommand_required && leaf.m->subcommand.empty()) {
            if (!leaf.any_tokens) return ParseExit{2, true, render_help(path(), help_widths_.err)};
            return error("'" + command_words() + "' requires a subcommand");
        }
        share_same_ids();
        for (auto& l : levels_)
            if (auto exit = complete_level(l)) return std::move(*exit);
        return std::move(root_);
    }

    std::string command_words() const {
        std::string s;
        for (const auto& l : levels_) s += (s.empty() ? "" : " ") + l.cmd->name;
        return s;
    }

    // A subcommand argument with the id of an inherited global is one value
    // with it: whichever was written on the command line sets both.
    void share_same_ids() {
        for (std::size_t i = 1; i < levels_.size(); ++i) {
            for (const auto& a : levels_[i].cmd->args) {
                for (std::size_t j = 0; j < i; ++j) {
                    const Arg* g = levels_[j].cmd->find_arg(a.id);
                    if (!g || !g->global) continue;
                    Matches& own = *levels_[i].m;
                    Matches& anc = *levels_[j].m;
                    if (own.explicit_ids.count(a.id)) {
                        anc.values[a.id] = own.values[a.id];
                        anc.explicit_ids[a.id] = true;
                    } else if (anc.explicit_ids.count(a.id)) {
                        own.values[a.id] = anc.values[a.id];
                        own.explicit_ids[a.id] = true;
                    }
                }
            }
        }
    }

    // Conflicts, environment fallbacks, defaults and required arguments of one level.
    std::optional<ParseExit> complete_level(Level& l) {
        Matches& m = *l.m;
        auto given_at_level = [&](const std::string& id) { return l.order.count(id) > 0; };
        // Conflicts: report the later of the two against the earlier.
        for (const auto& a : l.cmd->args) {
            if (!given_at_level(a.id)) continue;
            for (const auto& other_id : a.conflicts) {
                if (!given_at_level(other_id)) continue;
                const Arg* other = l.cmd->find_arg(other_id);
                if (!other) continue;
                const bool a_first = l.order[a.id] < l.order[other_id];
                const Arg& later = a_first ? *other : a;
                const Arg& earlier = a_first ? a : *other;
                return usage_error(path_to(l), "the argument '" + display_arg(later) + "' cannot be used with '" +
                                                   display_arg(earlier) + "'");
            }
        }
        std::vector<std::string> missing;
        for (const auto& a : l.cmd->args) {
            auto& slot = m.values[a.id];
            if (m.explicit_ids.count(a.id)) continue;
            if (a.env_value) {
                auto conv = convert(a, *a.env_value);
                if (auto* why = std::get_if<std::string>(&conv))
                    return usage_error(path_to(l), "invalid value '" + printable(*a.env_value) + "' for '" +
                                                       display_arg(a) + "' from " + a.env + ": " + *why);
                slot = {std::get<Value>(std::move(conv))};
                continue;
            }
            if (a.default_text) {
                auto conv = convert(a, *a.default_text);
                if (auto* why = std::get_if<std::string>(&conv))
                    throw std::logic_error("default of " + a.id + " does not parse: " + *why);
                slot = {std::get<Value>(std::move(conv))};
                continue;
            }
            if (a.kind == ArgKind::Flag) {
                slot = {Value{false}};
                continue;
            }
            if (a.kind == ArgKind::Count) {
                slot = {Value{std::uint64_t{0}}};
                continue;
            }
            m.values.erase(a.id);
            if (a.required) missing.push_back(display_arg(a));
        }
        if (!missing.empty()) {
            std::string msg = missing.size() == 1 ? "the following required argument was not provided:"
                                                  : "the following required arguments were not provided:";
            for (const auto& s : missing) msg += "\n  " + s;
            return usage_error(path_to(l), msg);
        }
        return std::nullopt;
    }

    std::vector<const Command*> path_to(const Level& l) const {
        std::vector<const Command*> p;
        for (const auto& x : levels_) {
            p.push_back(x.cmd);
            if (&x == &l) break;
        }
        return p;
    }

    const std::vector<std::string>& args_;
    HelpWidths help_widths_;
    std::size_t pos_ = 0;
    Matches root_;
    std::vector<Level> levels_;
    std::vector<VisibleOption> scope_;
};

}  // namespace

MatchOutcome match(const Command& root, const std::vector<std::string>& args, HelpWidths help_widths) {
    return Matcher(root, args, help_widths).run();
}

}  // namespace vorn::cli

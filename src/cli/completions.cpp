// Shell completion scripts generated from the declared tree.
//
// Every script walks the words before the cursor the same way: a word that
// names a subcommand of the current command descends into it, a word that is
// an option taking a value skips the next word. It then offers what fits the
// cursor: the value list or file names after such an option, options after a
// "-", otherwise subcommands and the values of a positional. Hidden options
// are never offered.
//
// Help texts are data, never code: each shell gets them in its own literal
// quoting (bash shows none), and completion words themselves must be plain
// names, which the generator checks.
#include <ostream>
#include <stdexcept>

#include "cli/cli.hpp"

namespace vorn::cli {

namespace {

// Describes one visible option as offered at one node, flattened from a declared argument.
struct OptionInfo {
    // Holds the long form first, then the short form only when it is usable at that node.
    std::vector<std::string> forms;  // "--sprint", "-s"
    std::string long_name;           // "sprint"
    char short_name = 0;
    std::string help;
    bool takes_value = false;
    // This is set when the value is a path, so scripts offer file names after the option.
    bool path = false;
    std::vector<PossibleValue> choices;
};

// Describes one command of the tree, with everything the scripts need to complete after it.
struct Node {
    // The key is the root name and the words to this node joined by "__". It is unique per path
    // and serves as the case label and map key in every script.
    std::string key;                                               // "vorn__issue__link"
    std::vector<std::string> words;                                // "issue", "link"
    // These are the names offered, including the added "help". `children` drives descent, and
    // "help" has no entry there, so typing it does not change the node.
    std::vector<std::pair<std::string, std::string>> subcommands;  // name, about
    std::vector<std::pair<std::string, std::string>> children;     // name, child key
    std::vector<OptionInfo> options;
    // Holds the choices of all visible positionals of this command merged together.
    std::vector<PossibleValue> positional_choices;
    bool positional_path = false;
};

// Completion words end up in word lists and patterns; only plain names may.
const std::string& plain(const std::string& word) {
    // An empty word, or a character outside letters, digits and "-_.", throws std::logic_error, so
    // no script is produced at all. The same reference is returned so calls can wrap a name
    // inline.
    if (word.empty()) throw std::logic_error("empty completion word");
    for (char c : word) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_' || c == '.';
        if (!ok) throw std::logic_error("completion word '" + word + "' is not a plain name");
    }
    return word;
}

// Walks the tree depth first and appends nodes in pre-order: the root first, then each subtree in
// declaration order. `path` and `words` are used as stacks, pushed and popped around each
// recursion, so they are unchanged when a call returns.
void collect(std::vector<const Command*>& path, std::vector<std::string>& words, std::vector<Node>& out) {
    const Command& cmd = *path.back();
    Node n;
    // For root "vorn" and words {"issue", "link"}, the key becomes "vorn__issue__link".
    n.key = plain(path.front()->name);
    for (const auto& w : words) n.key += "__" + plain(w);
    n.words = words;
    for (const auto& s : cmd.subcommands) {
        n.subcommands.emplace_back(plain(s.name), s.about);
        // The child key is built exactly as the recursive call will build that child's own key, so
        // the word walk lands on a case the scripts define.
        n.children.emplace_back(s.name, n.key + "__" + s.name);
    }
    // A "help" word is offered only where subcommands exist.
    if (!cmd.subcommands.empty())
        n.subcommands.emplace_back("help", "Print this message or the help of the given subcommand(s)");
    // options_in_scope(path) yields the options that apply at this node along the whole path, each
    // with whether its short form is usable here.
    for (const auto& v : options_in_scope(path)) {
        if (v.arg->hidden) continue;
        OptionInfo o;
        o.long_name = plain(v.arg->long_name);
        o.forms.push_back("--" + o.long_name);
        if (v.short_usable) {
            o.short_name = v.arg->short_name;
            o.forms.push_back(std::string("-") + plain(std::string(1, v.arg->short_name)));
        }
        o.help = v.arg->help;
        o.takes_value = v.arg->takes_value();
        o.path = v.arg->type == ValueType::Path;
        o.choices = v.arg->choices;
        // The result is discarded; the call only makes a choice name that is not plain abort
        // generation.
        for (const auto& c : o.choices) plain(c.name);
        n.options.push_back(std::move(o));
    }
    // Every node gets `--help`/`-h`; only the root gets `--version`/`-V`, and only when it
    // declares a version.
    n.options.push_back({{"--help", "-h"}, "help", 'h', "Print help", false, false, {}});
    if (path.size() == 1 && !cmd.version.empty())
        n.options.push_back({{"--version", "-V"}, "version", 'V', "Print version", false, false, {}});
    // Only this command's own positionals are read, not those of its ancestors.
    for (const auto& a : cmd.args) {
        if (a.kind != ArgKind::Positional || a.hidden) continue;
        for (const auto& c : a.choices) n.positional_choices.push_back({plain(c.name), c.help});
        if (a.type == ValueType::Path) n.positional_path = true;
    }
    out.push_back(std::move(n));
    for (const auto& s : cmd.subcommands) {
        path.push_back(&s);
        words.push_back(s.name);
        collect(path, words, out);
        words.pop_back();
        path.pop_back();
    }
}

std::vector<Node> flatten(const Command& root) {
    std::vector<const Command*> path{&root};
    std::vector<std::string> words;
    std::vector<Node> out;
    collect(path, words, out);
    return out;
}

std::string join(const std::vector<std::string>& parts, const std::string& sep) {
    std::string s;
    for (const auto& p : parts) s += (s.empty() ? "" : sep) + p;
    return s;
}

// ---- quoting, one literal form per shell

// POSIX-style single quotes (bash, zsh): nothing inside is special.
std::string sh_quote(const std::string& s) {
    std::string out = "'";
    // A quote closes the string, adds an escaped quote and reopens, so it's becomes 'it'\''s'.
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// fish single quotes: only \\ and \' are escapes.
std::string fish_quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        // For example, a\b becomes 'a\\b' and it's becomes 'it\'s'.
        if (c == '\\' || c == '\'') out += '\\';
        out += c;
    }
    return out + "'";
}

// elvish single quotes: a quote is doubled, nothing else is special.
std::string elvish_quote(const std::string& s) {
    std::string out = "'";
    // For example, it's becomes 'it''s'.
    for (char c : s) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// PowerShell single quotes: a quote is doubled, and the typographic single
// quotes count as quotes too.
std::string ps_quote(const std::string& s) {
    std::string out = "'";
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\'') {
            out += "''";
            continue;
        }
        // U+2018..U+201B are E2 80 98..9B in UTF-8.
        if (i + 2 < s.size() && s[i] == '\xE2' && s[i + 1] == '\x80' && s[i + 2] >= '\x98' && s[i + 2] <= '\x9B') {
            out += s.substr(i, 3) + s.substr(i, 3);
            i += 2;
            continue;
        }
        out += s[i];
    }
    return out + "'";
}

// A zsh _describe item "name:description", single-quoted; a colon in the
// name would end it, so names are plain and only the description varies.
std::string zsh_item(const std::string& name, const std::string& help) {
    std::string h;
    // Newlines become spaces so each item stays on one line. An empty help gives the bare name
    // with no colon.
    for (char c : help) h += (c == '\n' ? ' ' : c);
    return sh_quote(name + (h.empty() ? "" : ":" + h));
}

// Collects every form of the options that take a value. The word walks use it to skip the word
// that follows such an option.
std::vector<std::string> value_option_forms(const Node& n) {
    std::vector<std::string> forms;
    for (const auto& o : n.options)
        if (o.takes_value)
            for (const auto& f : o.forms) forms.push_back(f);
    return forms;
}

// A case pattern matching any of `forms`, each quoted for bash and zsh.
std::string sh_alternatives(const std::vector<std::string>& forms) {
    std::vector<std::string> quoted;
    for (const auto& f : forms) quoted.push_back(sh_quote(f));
    return join(quoted, "|");
}

// The walk over the typed words shared by bash and zsh: a subcommand word
// descends into it, an option that takes a value skips that value. zsh writes
// its case patterns with an opening parenthesis.
void write_sh_word_walk(const std::vector<Node>& nodes, std::ostream& out, bool zsh) {
    // The first case arms map "key:word" to the child's key, for example 'vorn:work')
    // node=vorn__work.
    for (const auto& n : nodes)
        for (const auto& [name, key] : n.children)
            out << "            " << sh_quote(n.key + ":" + name) << ") node=" << key << " ;;\n";
    // A word that is not a subcommand here is looked up among the current node's value options;
    // skip=1 makes the next iteration ignore its value.
    out << "            *)\n"
           "                case \"${node}\" in\n";
    for (const auto& n : nodes) {
        auto forms = value_option_forms(n);
        if (forms.empty()) continue;
        // Nodes without value options get no arm, so every word there falls through unchanged.
        out << "                    " << n.key << ") case \"${w}\" in " << (zsh ? "(" : "") << sh_alternatives(forms)
            << ") skip=1 ;; esac ;;\n";
    }
    out << "                esac ;;\n"
           "        esac\n"
           "    done\n";
}

// ---- bash

void write_bash(const std::vector<Node>& nodes, std::ostream& out) {
    // The loop covers only the words before the cursor, starting after the command name.
    out << "# bash completion for vorn; generated by 'vorn completions bash'\n"
           "_vorn() {\n"
           "    local cur=\"${COMP_WORDS[COMP_CWORD]}\" prev=\"\"\n"
           "    (( COMP_CWORD > 0 )) && prev=\"${COMP_WORDS[COMP_CWORD-1]}\"\n"
           "    local node=vorn skip=0 i w\n"
           "    for (( i = 1; i < COMP_CWORD; i++ )); do\n"
           "        w=\"${COMP_WORDS[i]}\"\n"
           "        if (( skip )); then skip=0; continue; fi\n"
           "        case \"${node}:${w}\" in\n";
    write_sh_word_walk(nodes, out, false);
    out << "    local words=\"\" opts=\"\" files=0\n"
           "    COMPREPLY=()\n"
           "    case \"${node}\" in\n";
    for (const auto& n : nodes) {
        out << "        " << n.key << ")\n";
        // When the previous word is a value option, the case arm completes its choices or file
        // names and returns. A free value returns with COMPREPLY empty, offering nothing.
        out << "            case \"${prev}\" in\n";
        for (const auto& o : n.options) {
            if (!o.takes_value) continue;
            out << "                " << sh_alternatives(o.forms) << ")\n";
            if (!o.choices.empty()) {
                std::vector<std::string> names;
                for (const auto& c : o.choices) names.push_back(c.name);
                out << "                    mapfile -t COMPREPLY < <(compgen -W " << sh_quote(join(names, " "))
                    << " -- \"${cur}\")\n";
            } else if (o.path) {
                out << "                    compopt -o filenames 2>/dev/null\n"
                       "                    mapfile -t COMPREPLY < <(compgen -f -- \"${cur}\")\n";
            }
            out << "                    return 0 ;;\n";
        }
        out << "            esac\n";
        // Each node only sets `opts`, `words` and `files`. The choice between them happens after
        // the case, by whether the cursor word starts with "-".
        std::vector<std::string> opts, words;
        for (const auto& o : n.options)
            for (const auto& f : o.forms) opts.push_back(f);
        for (const auto& s : n.subcommands) words.push_back(s.first);
        for (const auto& c : n.positional_choices) words.push_back(c.name);
        out << "            opts=" << sh_quote(join(opts, " ")) << "\n";
        out << "            words=" << sh_quote(join(words, " ")) << "\n";
        if (n.positional_path) out << "            files=1\n";
        out << "            ;;\n";
    }
    // File names are appended after the word matches rather than replacing them.
    out << "    esac\n"
           "    if [[ \"${cur}\" == -* ]]; then\n"
           "        mapfile -t COMPREPLY < <(compgen -W \"${opts}\" -- \"${cur}\")\n"
           "        return 0\n"
           "    fi\n"
           "    mapfile -t COMPREPLY < <(compgen -W \"${words}\" -- \"${cur}\")\n"
           "    if (( files )); then\n"
           "        compopt -o filenames 2>/dev/null\n"
           "        local f\n"
           "        while IFS= read -r f; do COMPREPLY+=(\"${f}\"); done < <(compgen -f -- \"${cur}\")\n"
           "    fi\n"
           "    return 0\n"
           "}\n"
           "complete -F _vorn vorn\n";
}

// ---- zsh

void write_zsh(const std::vector<Node>& nodes, std::ostream& out) {
    // In zsh, words[1] is the command and CURRENT is the cursor's index, so the loop starts at 2
    // and stops before the cursor word.
    out << "#compdef vorn\n"
           "# zsh completion for vorn; generated by 'vorn completions zsh'\n"
           "_vorn() {\n"
           "    local node=vorn w cur prev\n"
           "    integer i skip=0\n"
           "    for (( i = 2; i < CURRENT; i++ )); do\n"
           "        w=${words[i]}\n"
           "        if (( skip )); then skip=0; continue; fi\n"
           "        case \"${node}:${w}\" in\n";
    write_sh_word_walk(nodes, out, true);
    out << "    cur=${words[CURRENT]}\n"
           "    prev=${words[CURRENT-1]}\n"
           "    local -a items values\n"
           "    case \"${node}\" in\n";
    for (const auto& n : nodes) {
        out << "        " << n.key << ")\n";
        out << "            case \"${prev}\" in\n";
        for (const auto& o : n.options) {
            if (!o.takes_value) continue;
            out << "                (" << sh_alternatives(o.forms) << ")\n";
            if (!o.choices.empty()) {
                out << "                    values=(";
                for (const auto& c : o.choices) out << " " << zsh_item(c.name, c.help);
                out << " )\n                    _describe -t values 'value' values\n";
            } else if (o.path) {
                out << "                    _files\n";
            } else {
                // A free value only shows a hint and offers no candidates.
                out << "                    _message -r " << sh_quote("value") << "\n";
            }
            out << "                    return ;;\n";
        }
        out << "            esac\n";
        out << "            if [[ \"${cur}\" == -* ]]; then\n";
        out << "                items=(";
        for (const auto& o : n.options)
            for (const auto& f : o.forms) out << " " << zsh_item(f, o.help);
        out << " )\n                _describe -t options 'option' items\n";
        out << "            else\n";
        out << "                items=(";
        for (const auto& [name, about] : n.subcommands) out << " " << zsh_item(name, about);
        for (const auto& c : n.positional_choices) out << " " << zsh_item(c.name, c.help);
        out << " )\n";
        // _describe runs only when the node has something to offer.
        out << "                (( ${#items} )) && _describe -t commands 'command' items\n";
        if (n.positional_path) out << "                _files\n";
        out << "            fi ;;\n";
    }
    // When the file is autoloaded as the _vorn function, it completes right away; when it is
    // sourced, it registers itself with compdef.
    out << "    esac\n"
           "}\n"
           "if [[ \"${funcstack[1]}\" == _vorn ]]; then\n"
           "    _vorn \"$@\"\n"
           "else\n"
           "    compdef _vorn vorn\n"
           "fi\n";
}

// ---- fish

void write_fish(const std::vector<Node>& nodes, std::ostream& out) {
    // __vorn_node recomputes the node on every completion from the tokens before the cursor,
    // skipping the command name.
    out << "# fish completion for vorn; generated by 'vorn completions fish'\n"
           "function __vorn_node\n"
           "    set -l node vorn\n"
           "    set -l skip 0\n"
           "    for w in (commandline -opc)[2..-1]\n"
           "        if test $skip = 1\n"
           "            set skip 0\n"
           "            continue\n"
           "        end\n"
           "        switch \"$node:$w\"\n";
    for (const auto& n : nodes)
        for (const auto& [name, key] : n.children)
            out << "            case " << fish_quote(n.key + ":" + name) << "\n                set node " << key
                << "\n";
    out << "            case '*'\n"
           "                switch $node\n";
    for (const auto& n : nodes) {
        auto forms = value_option_forms(n);
        if (forms.empty()) continue;
        std::vector<std::string> quoted;
        for (const auto& f : forms) quoted.push_back(fish_quote(f));
        out << "                    case " << n.key << "\n"
            << "                        contains -- $w " << join(quoted, " ") << "; and set skip 1\n";
    }
    out << "                end\n"
           "        end\n"
           "    end\n"
           "    echo $node\n"
           "end\n"
           "complete -c vorn -f\n";
    for (const auto& n : nodes) {
        // Each line applies only while the walk ends at this node.
        const std::string cond = " -n " + fish_quote("test (__vorn_node) = " + n.key);
        for (const auto& [name, about] : n.subcommands)
            out << "complete -c vorn" << cond << " -a " << fish_quote(name) << " -d " << fish_quote(about) << "\n";
        for (const auto& o : n.options) {
            out << "complete -c vorn" << cond << " -l " << fish_quote(o.long_name);
            if (o.short_name) out << " -s " << fish_quote(std::string(1, o.short_name));
            // -x: a value without file names; -r -F: a path.
            if (o.takes_value) out << (o.path ? " -r -F" : " -x");
            if (!o.choices.empty()) {
                std::vector<std::string> names;
                for (const auto& c : o.choices) names.push_back(c.name);
                out << " -a " << fish_quote(join(names, " "));
            }
            if (!o.help.empty()) out << " -d " << fish_quote(o.help);
            out << "\n";
        }
        if (!n.positional_choices.empty()) {
            std::vector<std::string> names;
            for (const auto& c : n.positional_choices) names.push_back(c.name);
            out << "complete -c vorn" << cond << " -a " << fish_quote(join(names, " ")) << "\n";
        }
        if (n.positional_path) out << "complete -c vorn" << cond << " -F\n";
    }
}

// ---- elvish

void write_elvish(const std::vector<Node>& nodes, std::ostream& out) {
    // The script builds a child map, a value-option map, per-node value closures and per-node
    // completion closures as data. It then walks the words and calls either the closure for the
    // previous option's value or the node's completion closure.
    out << "# elvish completion for vorn; generated by 'vorn completions elvish'\n"
           "use builtin\n"
           "use str\n"
           "\n"
           "set edit:completion:arg-completer[vorn] = {|@words|\n"
           "    fn cand {|text desc|\n"
           "        edit:complex-candidate $text &display=$text' '$desc\n"
           "    }\n"
           "    var children = [\n";
    for (const auto& n : nodes) {
        // Leaf nodes are left out, which is why the walk checks has-key before indexing children.
        if (n.children.empty()) continue;
        out << "        &" << elvish_quote(n.key) << "=[";
        for (const auto& [name, key] : n.children) out << " &" << elvish_quote(name) << "=" << elvish_quote(key);
        out << " ]\n";
    }
    out << "    ]\n"
           "    var value-options = [\n";
    // Every node gets an entry, even an empty one, because the walk indexes $value-options[$node]
    // without a has-key check.
    for (const auto& n : nodes) {
        out << "        &" << elvish_quote(n.key) << "=[";
        for (const auto& f : value_option_forms(n)) out << " " << elvish_quote(f);
        out << " ]\n";
    }
    out << "    ]\n"
           "    var node = 'vorn'\n"
           "    var skip = $false\n"
           "    var n = (count $words)\n"
           "    for i [(range 1 (- $n 1))] {\n"
           "        var w = $words[$i]\n"
           "        if $skip {\n"
           "            set skip = $false\n"
           "        } elif (and (has-key $children $node) (has-key $children[$node] $w)) {\n"
           "            set node = $children[$node][$w]\n"
           "        } elif (has-value $value-options[$node] $w) {\n"
           "            set skip = $true\n"
           "        }\n"
           "    }\n"
           "    var cur = $words[-1]\n"
           "    var prev = ''\n"
           "    if (> $n 1) { set prev = $words[-2] }\n"
           "    var values = [\n";
    for (const auto& n : nodes) {
        std::string entries;
        for (const auto& o : n.options) {
            if (!o.takes_value) continue;
            for (const auto& f : o.forms) {
                entries += " &" + elvish_quote(f) + "={";
                if (!o.choices.empty()) {
                    for (const auto& c : o.choices)
                        entries += " cand " + elvish_quote(c.name) + " " + elvish_quote(c.help) + ";";
                } else if (o.path) {
                    entries += " edit:complete-filename $cur;";
                }
                // A free value gets an empty closure, so nothing is offered after it.
                entries += " }";
            }
        }
        out << "        &" << elvish_quote(n.key) << "=[" << entries << " ]\n";
    }
    out << "    ]\n"
           "    var completions = [\n";
    for (const auto& n : nodes) {
        out << "        &" << elvish_quote(n.key) << "={\n";
        out << "            if (str:has-prefix $cur '-') {\n";
        for (const auto& o : n.options)
            for (const auto& f : o.forms)
                out << "                cand " << elvish_quote(f) << " " << elvish_quote(o.help) << "\n";
        out << "            } else {\n";
        for (const auto& [name, about] : n.subcommands)
            out << "                cand " << elvish_quote(name) << " " << elvish_quote(about) << "\n";
        for (const auto& c : n.positional_choices)
            out << "                cand " << elvish_quote(c.name) << " " << elvish_quote(c.help) << "\n";
        if (n.positional_path) out << "                edit:complete-filename $cur\n";
        out << "            }\n";
        out << "        }\n";
    }
    out << "    ]\n"
           "    if (has-key $values[$node] $prev) {\n"
           "        $values[$node][$prev]\n"
           "    } else {\n"
           "        $completions[$node]\n"
           "    }\n"
           "}\n";
}

// ---- PowerShell

std::string ps_result(const std::string& text, const std::string& kind, const std::string& help) {
    // The text is used both as the inserted text and as the list text. An empty help is replaced
    // by the text itself as the tooltip.
    return "[CompletionResult]::new(" + ps_quote(text) + ", " + ps_quote(text) + ", [CompletionResultType]::" + kind +
           ", " + ps_quote(help.empty() ? text : help) + ")";
}

void write_powershell(const std::vector<Node>& nodes, std::ostream& out) {
    out << "# PowerShell completion for vorn; generated by 'vorn completions powershell'\n"
           "using namespace System.Management.Automation\n"
           "using namespace System.Management.Automation.Language\n"
           "\n"
           "Register-ArgumentCompleter -Native -CommandName 'vorn' -ScriptBlock {\n"
           "    param($wordToComplete, $commandAst, $cursorPosition)\n"
           "    $children = @{\n";
    // Keys are "node:word", matching the `$node + ':' + $w` lookup in the walk.
    for (const auto& n : nodes)
        for (const auto& [name, key] : n.children)
            out << "        " << ps_quote(n.key + ":" + name) << " = " << ps_quote(key) << "\n";
    out << "    }\n"
           "    $valueOptions = @{\n";
    // Every node gets an entry, possibly an empty array, so the -ccontains test always has a list.
    for (const auto& n : nodes) {
        std::vector<std::string> quoted;
        for (const auto& f : value_option_forms(n)) quoted.push_back(ps_quote(f));
        out << "        " << ps_quote(n.key) << " = @(" << join(quoted, ", ") << ")\n";
    }
    // The walk stops at the element whose end reaches the cursor. $prev ends as the last word
    // before it, and $skip still true means that word was a value option.
    out << "    }\n"
           "    $node = 'vorn'\n"
           "    $skip = $false\n"
           "    $prev = ''\n"
           "    $elements = $commandAst.CommandElements\n"
           "    for ($i = 1; $i -lt $elements.Count; $i++) {\n"
           "        $element = $elements[$i]\n"
           "        if ($element.Extent.EndOffset -ge $cursorPosition) { break }\n"
           "        $w = $element.Extent.Text\n"
           "        $prev = $w\n"
           "        if ($skip) { $skip = $false; continue }\n"
           "        $key = $node + ':' + $w\n"
           "        if ($children.ContainsKey($key)) { $node = $children[$key] }\n"
           "        elseif ($valueOptions[$node] -ccontains $w) { $skip = $true }\n"
           "    }\n"
           "    if ($skip) {\n"
           "        # The word being completed is an option's value.\n"
           "        $completions = @(switch -CaseSensitive ($node + ' ' + $prev) {\n";
    for (const auto& n : nodes)
        for (const auto& o : n.options) {
            // Only options with choices get an arm here; other value options leave the list empty.
            if (!o.takes_value || o.choices.empty()) continue;
            for (const auto& f : o.forms) {
                out << "            " << ps_quote(n.key + " " + f) << " {\n";
                for (const auto& c : o.choices)
                    out << "                " << ps_result(c.name, "ParameterValue", c.help) << "\n";
                out << "                break\n            }\n";
            }
        }
    out << "        })\n"
           "        # Free values and paths fall back to file-name completion.\n"
           "        if ($completions.Count -eq 0) { return }\n"
           "    } else {\n"
           "        $completions = @(switch -CaseSensitive ($node) {\n";
    for (const auto& n : nodes) {
        out << "            " << ps_quote(n.key) << " {\n";
        for (const auto& [name, about] : n.subcommands)
            out << "                " << ps_result(name, "ParameterValue", about) << "\n";
        for (const auto& c : n.positional_choices)
            out << "                " << ps_result(c.name, "ParameterValue", c.help) << "\n";
        for (const auto& o : n.options)
            for (const auto& f : o.forms) out << "                " << ps_result(f, "ParameterName", o.help) << "\n";
        out << "                break\n            }\n";
    }
    out << "        })\n"
           "    }\n"
           "    $completions.Where{ $_.CompletionText -like \"$wordToComplete*\" } |\n"
           "        Sort-Object -Property ListItemText\n"
           "}\n";
}

}  // namespace

// The tree is flattened once and handed to the writer for the chosen shell; the switch covers all
// five Shell values.
void write_completions(const Command& root, Shell shell, std::ostream& out) {
    const auto nodes = flatten(root);
    switch (shell) {
        case Shell::Bash: write_bash(nodes, out); break;
        case Shell::Zsh: write_zsh(nodes, out); break;
        case Shell::Fish: write_fish(nodes, out); break;
        case Shell::Elvish: write_elvish(nodes, out); break;
        case Shell::Powershell: write_powershell(nodes, out); break;
    }
}

// Builds the tree with an Env for which every name is unset, so the script comes out the same in
// any environment.
void write_completions(Shell shell, std::ostream& out) {
    // Fallback variables play no part in a script.
    write_completions(Cli::command([](const std::string&) { return std::optional<std::string>{}; }), shell, out);
}

}  // namespace vorn::cli

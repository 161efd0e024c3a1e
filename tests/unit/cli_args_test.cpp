// The families' declarations against their readers, over the whole tree.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cli/cli.hpp"

using namespace vorn::cli;
using Args = std::vector<std::string>;

namespace {

// A value the argument's type accepts.
std::string sample_value(const Arg& a, std::size_t choice = 0) {
    switch (a.type) {
        case ValueType::Text: return "x";
        case ValueType::Path: return "p";
        case ValueType::U32:
        case ValueType::USize: return "1";
        case ValueType::Choice: return a.choices.at(choice).name;
    }
    return "x";
}

// The command line of `path` giving its required arguments and, when set,
// `extra` too (with its choice number `choice`), positionals in their order.
Args line_for(const Args& path, const Command& c, const Arg* extra, std::size_t choice) {
    Args line = path;
    for (const auto& a : c.args) {
        const bool given = a.required || &a == extra;
        if (!given) continue;
        const std::string value = sample_value(a, &a == extra ? choice : 0);
        switch (a.kind) {
            case ArgKind::Positional: line.push_back(value); break;
            case ArgKind::Option: line.insert(line.end(), {"--" + a.long_name, value}); break;
            case ArgKind::Flag:
            case ArgKind::Count: line.push_back("--" + a.long_name); break;
        }
    }
    return line;
}

// Every runnable command: with its required arguments, then once more per
// other argument of its own, and a value list once per value.
void collect(const Command& c, Args path, std::vector<Args>& lines) {
    if (!path.empty() && (c.subcommands.empty() || !c.subcommand_required)) {
        for (const auto& a : c.args) {
            const std::size_t choices = a.type == ValueType::Choice ? a.choices.size() : 1;
            for (std::size_t i = 0; i < choices; ++i) {
                if (a.required && i == 0) continue;  // the plain line below has it
                lines.push_back(line_for(path, c, &a, i));
            }
        }
        lines.push_back(line_for(path, c, nullptr, 0));
    }
    for (const auto& sub : c.subcommands) {
        Args p = path;
        p.push_back(sub.name);
        collect(sub, p, lines);
    }
}

// The ids below the root whose values no reader took.
void unread(const Matches& m, bool root, std::vector<std::string>& ids) {
    if (!root)
        for (const auto& [id, values] : m.values)
            if (!values.empty()) ids.push_back(id);
    if (m.sub) unread(*m.sub, false, ids);
}

std::string joined(const Args& v) {
    std::string s;
    for (const auto& x : v) s += (s.empty() ? "" : " ") + x;
    return s;
}

}  // namespace

// A reader that asks for an id its family does not declare, or leaves a
// declared one unread (a mistyped id on either side), fails here instead of at
// a user's command line.
TEST(CliArgs, EveryCommandParsesAndItsReaderTakesEveryValue) {
    const Command root = Cli::command([](const std::string&) { return std::nullopt; });
    std::vector<Args> lines;
    collect(root, {}, lines);
    ASSERT_GT(lines.size(), 100u);
    for (const auto& line : lines) {
        SCOPED_TRACE(joined(line));
        auto outcome = match(root, line);
        if (const auto* exit = std::get_if<ParseExit>(&outcome)) {
            ADD_FAILURE() << exit->text;
            continue;
        }
        auto& matches = std::get<Matches>(outcome);
        try {
            read_commands(matches);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        std::vector<std::string> left;
        unread(matches, true, left);
        EXPECT_TRUE(left.empty()) << "unread: " << joined(left);
    }
}

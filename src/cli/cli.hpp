#pragma once
// The parsed command line and the entry into the grammar.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "cli/grammar.hpp"
#include "cli/records.hpp"
#include "util/env.hpp"

namespace vorn::cli {

using Path = std::filesystem::path;

struct Cli {
    std::optional<Path> config;
    std::optional<std::string> instance;
    bool quiet = false;
    bool dry_run = false;
    std::uint8_t verbose = 0;
    Commands commands;

    // The declared tree rooted at "vorn", fresh at every call. The fallback
    // variables are read from `env` now (set but empty counts as unset).
    static Command command(const Env& env = process_env());

    // Parses `args` (without the program name) with `env`, runs nothing.
    // Yields the parsed line, or how the process ends: help or version text
    // for standard output with status 0, a bare group's help or a usage error
    // for standard error with status 2. Help is wrapped to the width given
    // for the stream it goes to.
    static std::variant<Cli, ParseExit> parse_from(const std::vector<std::string>& args, const Env& env,
                                                   HelpWidths help_widths = {});
    static std::variant<Cli, ParseExit> parse_from(const std::vector<std::string>& args,
                                                   const std::map<std::string, std::string>& env = {});

    // The process's single entry: parses argv with the process environment;
    // on help, version or a usage error prints the text and exits. Help
    // fits the terminal on the stream it goes to, if that is one.
    static Cli parse(int argc, const char* const* argv);
};

// Reads the matches of the root (below it) into the chosen command; throws
// ReadError when the matches disagree with the records.
Commands read_commands(Matches& root);

// The version text: release, then build id and build time in parentheses,
// "0.1.0 (0123456789ab, built 2026-01-31T09:05:07Z)", made of the build
// identity fixed when the binary was built. `--version` and `version show`
// both print "vorn " and this text.
std::string version_text();

// Writes the completion script of the whole tree for `shell`.
void write_completions(Shell shell, std::ostream& out);
// The same for any tree (the program name is the root's name).
void write_completions(const Command& root, Shell shell, std::ostream& out);

}  // namespace vorn::cli

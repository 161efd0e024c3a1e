/*
 * Turns the program's arguments into a Cli record: it builds the declared tree, matches the
 * arguments against it, then reads the global options and the chosen command out of the matches.
 * Help, version text and match errors come back from `match` as a ParseExit. A ReadError thrown
 * while reading becomes a usage error. parse_from only returns the outcome; parse alone writes the
 * text of a ParseExit and ends the process with its status.
 */
#include "cli/cli.hpp"

#include <algorithm>
#include <cstdio>
#include <limits>

#include <unistd.h>

#include "util/terminal.hpp"

namespace vorn::cli {

std::variant<Cli, ParseExit> Cli::parse_from(const std::vector<std::string>& args, const Env& env,
                                             HelpWidths help_widths) {
    const Command root = command(env);
    auto outcome = match(root, args, help_widths);
    // Help, version and match failures stop here, before any value is read.
    if (auto* exit = std::get_if<ParseExit>(&outcome)) return std::move(*exit);
    auto& m = std::get<Matches>(outcome);
    try {
        Cli cli;
        // take returns the last value recorded for an id, so a repeated option keeps its final
        // occurrence. A missing or empty entry throws ReadError.
        auto take = [&](const char* id) -> Value& {
            auto it = m.values.find(id);
            if (it == m.values.end() || it->second.empty())
                throw ReadError(std::string("the following required argument was not provided: ") + id);
            return it->second.back();
        };
        // config and instance are optional, so their presence is checked before take; when they
        // are absent they stay unset instead of raising an error.
        if (m.values.count("config") && !m.values["config"].empty())
            cli.config = Path(std::get<std::string>(take("config")));
        if (m.values.count("instance") && !m.values["instance"].empty())
            cli.instance = std::get<std::string>(take("instance"));
        // quiet, dry_run and verbose are taken unchecked, so the matcher must always record a
        // value for them.
        cli.quiet = std::get<bool>(take("quiet"));
        cli.dry_run = std::get<bool>(take("dry_run"));
        // The verbose count is clamped to the uint8_t range: 300 repetitions give 255.
        cli.verbose = static_cast<std::uint8_t>(std::min<std::uint64_t>(std::get<std::uint64_t>(take("verbose")),
                                                                        std::numeric_limits<std::uint8_t>::max()));
        cli.commands = read_commands(m);
        return cli;
    } catch (const ReadError& e) {
        // The usage error is rendered from a tree built again with the same env, passed as a path
        // holding only the root.
        const Command fresh = command(env);
        return usage_error({&fresh}, e.what());
    }
}

std::variant<Cli, ParseExit> Cli::parse_from(const std::vector<std::string>& args,
                                             const std::map<std::string, std::string>& env) {
    // This adapts the map to an Env; a name missing from the map reads as unset.
    return parse_from(args, [&env](const char* name) -> std::optional<std::string> {
        auto it = env.find(name);
        if (it == env.end()) return std::nullopt;
        return it->second;
    });
}

Cli Cli::parse(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    // A terminal narrower than the help would fold its lines mid-word; a
    // file or pipe gets the same text whatever terminal the user has.
    const auto fit = [](int fd) { return std::min(terminal::width(fd).value_or(kHelpWidth), kHelpWidth); };
    auto result = parse_from(args, process_env(), HelpWidths{fit(STDOUT_FILENO), fit(STDERR_FILENO)});
    if (auto* cli = std::get_if<Cli>(&result)) return std::move(*cli);
    const auto& exit = std::get<ParseExit>(result);
    std::FILE* stream = exit.to_stderr ? stderr : stdout;
    std::fwrite(exit.text.data(), 1, exit.text.size(), stream);
    std::fflush(stream);
    // parse returns only a parsed Cli; every ParseExit ends the process here with its status.
    std::exit(exit.status);
}

}  // namespace vorn::cli

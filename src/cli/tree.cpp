// The root of vorn's command tree: the program's own name, version and global
// options, and the command words in help order, each declared and read by its
// family (cli/args/).
#include "cli/cli.hpp"

#include <fmt/core.h>

#include "build_info.hpp"
#include "cli/declare.hpp"
#include "cli/take.hpp"

namespace vorn::cli {

using namespace declare;

// The root's version string: the release, then the build id and build time in parentheses, as
// "{release} ({id}, built {time})".
std::string version_text() {
    return fmt::format("{} ({}, built {})", build::release, build::build_id, build::build_time);
}

// `env` is handed to the two options that name an environment variable (VORNCTL_CONFIG,
// VORNCTL_INSTANCE), so those lookups go through the given environment.
Command Cli::command(const Env& env) {
    Command root;
    root.name = "vorn";
    root.about = "Command-line interface for YouTrack";
    root.version = version_text();
    // A bare `vorn` with no command word is refused. read_commands relies on this too:
    // Take::subcommand throws ReadError when no word was chosen.
    root.subcommand_required = true;
    // The first argument of each opt/flag is its id, the key its value is later taken under.
    root.args = {
        opt("config", "config", "Path to a single config file (bypasses the instance store; mostly for tests)",
            ValueType::Path)
            .global()
            .env("VORNCTL_CONFIG", env),
        opt("instance", "instance", "Instance name to use, overriding the default for this command only")
            .global()
            .env("VORNCTL_INSTANCE", env),
        flag("quiet", "quiet", "Suppress non-error output (mutations still print errors)").shorthand('q').global(),
        flag("dry_run", "dry-run", "Show what a mutation would do without actually sending it").global(),
        [] {
            // Built as a flag, then switched to ArgKind::Count so that each repetition adds one:
            // -vvv counts 3, which the help text maps to trace.
            A v = flag("verbose", "verbose",
                       "Verbosity: -v = info, -vv = debug, -vvv = trace. The `VORN_LOG` environment variable, when "
                       "it holds a valid filter, overrides this");
            v.a.kind = ArgKind::Count;
            return v.shorthand('v').global();
        }(),
    };
    // Every word declared here needs a matching branch in read_commands, or choosing it ends in
    // the "wasn't recognized" error.
    root.subcommands = {
        auth_tree(),    list_command(),   board_tree(),          sprint_tree(),  issue_tree(),
        config_tree(),  work_tree(),      user_tree(),           project_tree(), article_tree(),
        open_command(), search_command(), completions_command(), version_tree(),
    };
    return root;
}

// Maps the chosen word to its variant alternative and hands that subcommand's own matches to the
// family's reader.
Commands read_commands(Matches& root) {
    auto [word, m] = Take(root).subcommand();
    if (word == "auth") return {Commands::Auth{read_auth(m)}};
    if (word == "list") return {Commands::List{read_list(m)}};
    if (word == "board") return {Commands::Board{read_board(m)}};
    if (word == "sprint") return {Commands::Sprint{read_sprint(m)}};
    if (word == "issue") return {Commands::Issue{read_issue(m)}};
    if (word == "config") return {Commands::Config{read_config(m)}};
    if (word == "work") return {Commands::Work{read_work(m)}};
    if (word == "user") return {Commands::User{read_user(m)}};
    if (word == "project") return {Commands::Project{read_project(m)}};
    if (word == "article") return {Commands::Article{read_article(m)}};
    if (word == "open") return {Commands::Open{read_open(m)}};
    if (word == "search") return {Commands::Search{read_search(m)}};
    if (word == "completions") return {Commands::Completions{read_completions(m)}};
    if (word == "version") return {Commands::Version{read_version(m)}};
    // unrecognized is [[noreturn]], so control never falls off the end without a value.
    unrecognized(word);
}

}  // namespace vorn::cli

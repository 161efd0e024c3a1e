#include "commands/dispatch.hpp"

#include <iostream>
#include <type_traits>

#include "build_info.hpp"
#include "commands/auth/auth.hpp"
#include "commands/board.hpp"
#include "commands/list.hpp"
#include "commands/open.hpp"
#include "commands/search.hpp"
#include "commands/user/user.hpp"
#include "commands/config/config.hpp"
#include "commands/version/update.hpp"
#include "commands/version/version.hpp"
#include "util/error.hpp"

namespace vorn::commands {

void require_url_and_token(const vorn::config::Config& config) {
    if (config.url.empty() || config.token.empty())
        throw Error("url and token must be set; run 'vorn auth login --base-url <url>'");
}

tracker::Client client_from_cfg(const vorn::config::Config& config) {
    require_url_and_token(config);
    return tracker::Client(config.url, config.token.expose());
}

namespace {

using cli::Commands;

// What every branch may use: the global options, the output stream and the
// environment the configuration rules read.
struct Context {
    const std::optional<std::filesystem::path>& config_path;
    const std::optional<std::string>& instance;
    std::ostream& out;
    const vorn::Env& env;

    // The active configuration chosen by --config, --instance or the default.
    vorn::config::Active load_active() const { return vorn::config::Config::load_active(config_path, instance, env); }
};

[[noreturn]] void not_in_this_build(std::string_view family) {
    throw make_error("'vorn {}' is not available in this build", family);
}

void run_config(const cli::ConfigCommands& command, const Context& ctx) {
    vorn::config::Active active = ctx.load_active();
    std::visit(
        [&](const auto& sub) {
            using T = std::decay_t<decltype(sub)>;
            if constexpr (std::is_same_v<T, cli::ConfigCommands::Show>) {
                config::show::run(active.config, ctx.out);
            } else if constexpr (std::is_same_v<T, cli::ConfigCommands::View>) {
                config::view::run(active.config, ctx.out);
            } else {
                config::set::run(sub.args.key, sub.args.value, active.config, active.source, ctx.out, ctx.env);
            }
        },
        command.value);
}

void run_version(const std::optional<cli::VersionCommands>& command, bool global_dry_run, const Context& ctx) {
    if (!command) return version::show(ctx.out);
    std::visit(
        [&](const auto& sub) {
            using T = std::decay_t<decltype(sub)>;
            if constexpr (std::is_same_v<T, cli::VersionCommands::Show>) {
                version::show(ctx.out);
            } else if constexpr (std::is_same_v<T, cli::VersionCommands::Check>) {
                version::check::run(build::update_url, ctx.out);
            } else {
                version::update::UpdateOptions options;
                options.url = sub.args.url;
                // `version update --dry-run` and the global `--dry-run` are one switch.
                options.dry_run = sub.args.dry_run || global_dry_run;
                options.force = sub.args.force;
                version::update::run(options, build::update_url, ctx.out);
            }
        },
        command->value);
}

void run_completions(const cli::CompletionsArgs& args, const Context& ctx) {
    cli::write_completions(args.shell, ctx.out);
    ctx.out.flush();
    if (!ctx.out) throw Error("write the completion script to standard output");
}

// One overload per command word. A family that is not built yet ends with a
// plain error; connecting one replaces its line here. A command run here that
// talks to the tracker loads the active configuration first (ctx.load_active()),
// then builds its client with client_from_cfg, before its first request.
struct Router {
    const cli::Cli& cli;
    const Context& ctx;

    // ---- families
    void operator()(const Commands::Auth& c) const {
        auth::run(c.command, cli.config, cli.instance, ctx.out, ctx.env);
    }
    void operator()(const Commands::Sprint&) const { not_in_this_build("sprint"); }
    void operator()(const Commands::Issue&) const { not_in_this_build("issue"); }
    void operator()(const Commands::Work&) const { not_in_this_build("work"); }
    void operator()(const Commands::Project&) const { not_in_this_build("project"); }
    void operator()(const Commands::Article&) const { not_in_this_build("article"); }

    // ---- run here
    void operator()(const Commands::List& c) const { list::run(c.args, ctx.load_active().config, ctx.out); }
    void operator()(const Commands::Board& c) const { board::run(c.command, ctx.load_active().config, ctx.out); }
    void operator()(const Commands::User& c) const { user::run(c.command, ctx.load_active().config, ctx.out); }
    void operator()(const Commands::Open& c) const { open::run(c.args, ctx.load_active().config, ctx.out); }
    void operator()(const Commands::Search& c) const { search::run(c.args, ctx.load_active().config, ctx.out); }
    void operator()(const Commands::Config& c) const { run_config(c.command, ctx); }
    void operator()(const Commands::Completions& c) const { run_completions(c.args, ctx); }
    void operator()(const Commands::Version& c) const { run_version(c.command, cli.dry_run, ctx); }
};

}  // namespace

void dispatch(cli::Cli cli) {
    const vorn::Env env = vorn::process_env();
    const Context ctx{cli.config, cli.instance, std::cout, env};
    std::visit(Router{cli, ctx}, cli.commands.value);
}

}  // namespace vorn::commands

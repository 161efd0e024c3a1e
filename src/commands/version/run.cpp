/*
 * Routes the `version` family: no subcommand or `show` prints the banner, and `check` works
 * against the built-in update location. `update` gets options built from its own flags plus the
 * global dry-run switch.
 */
#include "build_info.hpp"
#include "commands/version/update.hpp"
#include "commands/version/version.hpp"

namespace vorn::commands::version {

namespace {

struct Route {
    const Context& ctx;

    void operator()(const cli::VersionCommands::Show&) const { show(ctx.out); }
    void operator()(const cli::VersionCommands::Check&) const { check::run(build::update_url, ctx.out); }
    void operator()(const cli::VersionCommands::Update& c) const {
        update::UpdateOptions options;
        options.url = c.args.url;
        // Either dry-run switch is enough; the command's own flag cannot turn the global one off.
        options.dry_run = c.args.dry_run || ctx.dry_run;
        options.force = c.args.force;
        update::run(options, build::update_url, ctx.out);
    }
};

}  // namespace

void run(const std::optional<cli::VersionCommands>& command, const Context& ctx) {
    if (!command) return show(ctx.out);
    std::visit(Route{ctx}, command->value);
}

}  // namespace vorn::commands::version

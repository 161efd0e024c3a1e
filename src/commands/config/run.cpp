/*
 * Loads the active configuration once, then visits the config subcommand with a Route that hands
 * that configuration and its source to show, view or set.
 */
#include "commands/config/config_commands.hpp"

namespace vorn::commands::config {

namespace {

struct Route {
    // The reference is non-const so that set can change the loaded configuration before saving it;
    // the Active object lives in run for the whole visit.
    vorn::config::Active& active;
    const Context& ctx;

    void operator()(const cli::ConfigCommands::Set& c) const {
        set::run(c.args.key, c.args.value, active.config, active.source, ctx.out, ctx.env);
    }
    void operator()(const cli::ConfigCommands::View&) const { view::run(active.config, ctx.out); }
    void operator()(const cli::ConfigCommands::Show&) const { show::run(active.config, ctx.out); }
};

}  // namespace

void run(const cli::ConfigCommands& command, const Context& ctx) {
    vorn::config::Active active = ctx.active();
    std::visit(Route{active, ctx}, command.value);
}

}  // namespace vorn::commands::config

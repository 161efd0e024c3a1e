#include "commands/sprint/sprint.hpp"

namespace vorn::commands::sprint {

namespace {

// One overload per alternative, so a subcommand without a route does not
// compile.
struct Route {
    const ::vorn::config::Config& cfg;
    const Context& ctx;

    void operator()(const cli::SprintCommands::List& c) const { list(c.args, cfg, ctx); }
    void operator()(const cli::SprintCommands::Current& c) const { current(c.args, cfg, ctx); }
    void operator()(const cli::SprintCommands::Create& c) const { create(c.args, cfg, ctx); }
    void operator()(const cli::SprintCommands::Update& c) const { update(c.args, cfg, ctx); }
};

}  // namespace

void run(const cli::SprintCommands& command, const Context& ctx) {
    const ::vorn::config::Active active = ctx.active();
    std::visit(Route{active.config, ctx}, command.value);
}

}  // namespace vorn::commands::sprint

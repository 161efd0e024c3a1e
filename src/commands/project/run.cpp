#include "commands/project/project.hpp"

namespace vorn::commands::project {

namespace {

// One overload per alternative, so a subcommand without a route does not
// compile.
struct Route {
    const ::vorn::config::Config& cfg;
    const Context& ctx;

    void operator()(const cli::ProjectCommands::List& c) const { list(c.args, cfg, ctx); }
    void operator()(const cli::ProjectCommands::Show& c) const { show(c.args, cfg, ctx); }
    void operator()(const cli::ProjectCommands::States& c) const { states(c.args, cfg, ctx); }
    void operator()(const cli::ProjectCommands::Vcs& c) const { vcs(c.args, cfg, ctx); }
};

}  // namespace

void run(const cli::ProjectCommands& command, const Context& ctx) {
    const ::vorn::config::Active active = ctx.active();
    std::visit(Route{active.config, ctx}, command.value);
}

}  // namespace vorn::commands::project

#include "commands/project/project.hpp"

namespace vorn::commands::project {

namespace {

// One overload per alternative, so a subcommand without a route does not
// compile.
struct Route {
    const Context& ctx;

    void operator()(const cli::ProjectCommands::List& c) const { list(c.args, ctx); }
    void operator()(const cli::ProjectCommands::Show& c) const { show(c.args, ctx); }
    void operator()(const cli::ProjectCommands::States& c) const { states(c.args, ctx); }
    void operator()(const cli::ProjectCommands::Vcs& c) const { vcs(c.args, ctx); }
};

}  // namespace

void run(const cli::ProjectCommands& command, const Context& ctx) { std::visit(Route{ctx}, command.value); }

}  // namespace vorn::commands::project

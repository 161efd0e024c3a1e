#include "commands/sprint/sprint.hpp"

namespace vorn::commands::sprint {

namespace {

// One overload per alternative, so a subcommand without a route does not
// compile.
struct Route {
    const Context& ctx;

    void operator()(const cli::SprintCommands::List& c) const { list(c.args, ctx); }
    void operator()(const cli::SprintCommands::Current& c) const { current(c.args, ctx); }
    void operator()(const cli::SprintCommands::Create& c) const { create(c.args, ctx); }
    void operator()(const cli::SprintCommands::Update& c) const { update(c.args, ctx); }
};

}  // namespace

void run(const cli::SprintCommands& command, const Context& ctx) { std::visit(Route{ctx}, command.value); }

}  // namespace vorn::commands::sprint

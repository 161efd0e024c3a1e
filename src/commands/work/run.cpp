#include "commands/work/work.hpp"

namespace vorn::commands::work {

namespace {

// One overload per alternative, so a subcommand without a route does not
// compile.
struct Route {
    const Context& ctx;

    void operator()(const cli::WorkCommands::Add& c) const { add(c.args, ctx); }
    void operator()(const cli::WorkCommands::Check& c) const { check(c.args, ctx); }
    void operator()(const cli::WorkCommands::List& c) const { list(c.args, ctx); }
    void operator()(const cli::WorkCommands::Delete& c) const { delete_work(c.args, ctx); }
};

}  // namespace

void run(const cli::WorkCommands& command, const Context& ctx) { std::visit(Route{ctx}, command.value); }

}  // namespace vorn::commands::work

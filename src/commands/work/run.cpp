#include "commands/work/work.hpp"

namespace vorn::commands::work {

namespace {

// One overload per alternative, so a subcommand without a route does not
// compile.
struct Route {
    const ::vorn::config::Config& cfg;
    const Context& ctx;

    void operator()(const cli::WorkCommands::Add& c) const { add(c.args, cfg, ctx); }
    void operator()(const cli::WorkCommands::Check& c) const { check(c.args, cfg, ctx); }
    void operator()(const cli::WorkCommands::List& c) const { list(c.args, cfg, ctx); }
    void operator()(const cli::WorkCommands::Delete& c) const { delete_work(c.args, cfg, ctx); }
};

}  // namespace

void run(const cli::WorkCommands& command, const Context& ctx) {
    const ::vorn::config::Active active = ctx.active();
    std::visit(Route{active.config, ctx}, command.value);
}

}  // namespace vorn::commands::work

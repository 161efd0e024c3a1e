/*
 * Loads the active configuration, builds its client, and visits the subcommand with a Route
 * holding both.
 */
#include "commands/board/board.hpp"

namespace vorn::commands::board {

namespace {

struct Route {
    const tracker::Client& client;
    const Context& ctx;

    void operator()(const cli::BoardCommands::List& c) const { list(c.args, client, ctx); }
};

}  // namespace

void run(const cli::BoardCommands& command, const Context& ctx) {
    // active() must run before client(): it records loaded_from, which the refused-token hint
    // names.
    const vorn::config::Active active = ctx.active();
    const tracker::Client client = ctx.client(active.config);
    std::visit(Route{client, ctx}, command.value);
}

}  // namespace vorn::commands::board

/*
 * Dispatches a `user` subcommand: the active configuration is loaded and one client built from it
 * before the visitor picks a handler. Every subcommand therefore shares that client, and a
 * configuration error stops the command before any subcommand runs.
 */
#include "commands/user/user.hpp"

namespace vorn::commands::user {

namespace {

struct Route {
    const tracker::Client& client;
    const Context& ctx;

    void operator()(const cli::UserCommands::Me& c) const { me(c.args, client, ctx); }
    void operator()(const cli::UserCommands::List& c) const { list(c.args, client, ctx); }
    void operator()(const cli::UserCommands::Show& c) const { show(c.args, client, ctx); }
};

}  // namespace

void run(const cli::UserCommands& command, const Context& ctx) {
    const vorn::config::Active active = ctx.active();
    const tracker::Client client = ctx.client(active.config);
    std::visit(Route{client, ctx}, command.value);
}

}  // namespace vorn::commands::user

#pragma once
// The `work` family: work items logged on issues, listed, deleted, and the
// check for issues without work on a day.
//
// The family routes the chosen subcommand to one function per subcommand,
// each in its own file. A subcommand begins by loading the active
// configuration (ctx.active(); its error ends the command unchanged) and, when
// it talks to the tracker, applies the client rule (ctx.client(cfg)).
#include "cli/args/work.hpp"
#include "commands/context.hpp"

namespace vorn::commands::work {

// The family's entry.
void run(const cli::WorkCommands& command, const Context& ctx);

void add(const cli::WorkAddArgs& args, const Context& ctx);
void check(const cli::WorkCheckArgs& args, const Context& ctx);
void list(const cli::WorkListArgs& args, const Context& ctx);
void delete_work(const cli::WorkDeleteArgs& args, const Context& ctx);

}  // namespace vorn::commands::work

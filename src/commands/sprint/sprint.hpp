#pragma once
// The `sprint` family: the sprints of one agile board listed, the current one
// shown, new ones created and existing ones renamed or re-dated.
//
// The family routes the chosen subcommand to one function per subcommand,
// each in its own file. A subcommand begins by loading the active
// configuration (ctx.active(); its error ends the command unchanged) and, when
// it talks to the tracker, applies the client rule (ctx.client(cfg)).
#include "cli/args/sprint.hpp"
#include "commands/context.hpp"

namespace vorn::commands::sprint {

// The family's entry.
void run(const cli::SprintCommands& command, const Context& ctx);

void list(const cli::SprintListArgs& args, const Context& ctx);
void current(const cli::SprintCurrentArgs& args, const Context& ctx);
void create(const cli::SprintCreateArgs& args, const Context& ctx);
void update(const cli::SprintUpdateArgs& args, const Context& ctx);

}  // namespace vorn::commands::sprint

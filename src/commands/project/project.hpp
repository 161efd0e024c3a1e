#pragma once
// The `project` family: the tracker's projects, one project's details, its
// State values and its version-control processors. Changes nothing.
//
// The family routes the chosen subcommand to one function per subcommand,
// each in its own file. A subcommand begins by loading the active
// configuration (ctx.active(); its error ends the command unchanged) and, when
// it talks to the tracker, applies the client rule (ctx.client(cfg)).
#include "cli/args/project.hpp"
#include "commands/context.hpp"

namespace vorn::commands::project {

// The family's entry.
void run(const cli::ProjectCommands& command, const Context& ctx);

void list(const cli::ProjectListArgs& args, const Context& ctx);
void show(const cli::ProjectShowArgs& args, const Context& ctx);
void states(const cli::ProjectStatesArgs& args, const Context& ctx);
void vcs(const cli::ProjectVcsArgs& args, const Context& ctx);

}  // namespace vorn::commands::project

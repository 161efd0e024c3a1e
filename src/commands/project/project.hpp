#pragma once
// The `project` family: the tracker's projects, one project's details, its
// State values and its version-control processors. Changes nothing, so it
// reads neither global flag: -q and --dry-run leave its output as it is.
//
// The family loads the active configuration once (its error ends the command
// unchanged) and routes the chosen subcommand to one function per subcommand,
// each in its own file; each applies the client rule (ctx.client(cfg)) first.
#include <optional>
#include <string>
#include <string_view>

#include "cli/args/project.hpp"
#include "commands/context.hpp"
#include "tracker/models/projects_users.hpp"

namespace vorn::commands::project {

// The family's entry.
void run(const cli::ProjectCommands& command, const Context& ctx);

void list(const cli::ProjectListArgs& args, const ::vorn::config::Config& cfg, const Context& ctx);
void show(const cli::ProjectShowArgs& args, const ::vorn::config::Config& cfg, const Context& ctx);
void states(const cli::ProjectStatesArgs& args, const ::vorn::config::Config& cfg, const Context& ctx);
void vcs(const cli::ProjectVcsArgs& args, const ::vorn::config::Config& cfg, const Context& ctx);

// The leader as shown: "" without one; "{full name} ({login})" when both are
// set; else whichever is set (the login, possibly empty).
std::string leader_display(const std::optional<tracker::models::User>& leader);

// A processor's `$type` without its longest known ending ("ProjectVcsChangesProcessor",
// "VcsChangesProcessor", "ChangesProcessor", "Processor", tried in that order);
// an ending is cut only when something is left before it.
std::string short_processor_type(std::string_view type);

}  // namespace vorn::commands::project

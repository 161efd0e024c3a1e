#pragma once
// The `work` family: work items logged on issues, listed, deleted, and the
// check for issues without work on a day.
//
// The family loads the active configuration once (its error ends the command
// unchanged) and routes the chosen subcommand to one function per subcommand,
// each in its own file. Every subcommand applies the client rule
// (ctx.client(cfg)) as its first step, before its own checks and also under
// dry-run: a dry run needs a configured url and token too.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/args/work.hpp"
#include "commands/context.hpp"
#include "tracker/models/work_items.hpp"

namespace vorn::commands::work {

// The family's entry.
void run(const cli::WorkCommands& command, const Context& ctx);

void add(const cli::WorkAddArgs& args, const ::vorn::config::Config& cfg, const Context& ctx);
void check(const cli::WorkCheckArgs& args, const ::vorn::config::Config& cfg, const Context& ctx);
void list(const cli::WorkListArgs& args, const ::vorn::config::Config& cfg, const Context& ctx);
void delete_work(const cli::WorkDeleteArgs& args, const ::vorn::config::Config& cfg, const Context& ctx);

// What a delete ended in: the envelope under --json (whatever -q says), else
// unless quiet "Aborted.", the dry-run line or the success line.
void emit_outcome(const cli::WorkDeleteArgs& args, const Context& ctx, bool dry_run, bool aborted);

// The DURATION cell of a work item: the tracker's presentation when it sent
// one, else the minutes as working days, hours and minutes, else empty.
std::string duration_cell(const tracker::models::WorkDuration& duration);

// The work-item table (ID, DATE, DURATION, AUTHOR, TEXT), rows in the given order.
std::string work_items_table(const std::vector<tracker::models::WorkItemFull>& items,
                             std::optional<std::size_t> terminal_width);

}  // namespace vorn::commands::work

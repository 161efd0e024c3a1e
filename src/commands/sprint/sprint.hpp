#pragma once
// The `sprint` family: the sprints of one agile board listed, the current one
// shown, new ones created and existing ones renamed or re-dated.
//
// The family loads the active configuration once (its error ends the command
// unchanged) and routes the chosen subcommand to one function per subcommand,
// each in its own file. Each subcommand applies the client rule, then picks
// the board (commands::pick_board).
//
// Under --dry-run, create and update make their reads (the board, the
// sprints) and send nothing: they report the write they would make
// (Context::write_step). -q silences none of their lines.
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/args/sprint.hpp"
#include "commands/context.hpp"
#include "tracker/models/boards_sprints.hpp"

namespace vorn::commands::sprint {

// The family's entry.
void run(const cli::SprintCommands& command, const Context& ctx);

void list(const cli::SprintListArgs& args, const ::vorn::config::Config& cfg, const Context& ctx);
void current(const cli::SprintCurrentArgs& args, const ::vorn::config::Config& cfg, const Context& ctx);
void create(const cli::SprintCreateArgs& args, const ::vorn::config::Config& cfg, const Context& ctx);
void update(const cli::SprintUpdateArgs& args, const ::vorn::config::Config& cfg, const Context& ctx);

// "Sprints in board '{board}':", then one line per sprint: "* {name} [current]"
// for each sprint the tracker flags current, "  {name}" for the others.
void render_sprint_list(std::ostream& out, std::string_view board, const std::vector<tracker::models::Sprint>& sprints);

// The result of create or update: the record as JSON (or "{}" should it not
// serialize), else "{verb} sprint '{name}' on board '{board}'." with the name
// the tracker returned.
void emit_sprint_result(std::ostream& out, const tracker::models::Sprint& sprint, std::string_view board, bool json,
                        std::string_view verb);

// A date option ("YYYY-MM-DD") as the milliseconds of 00:00 UTC of its day;
// a bad one fails with the option's name over the date error. Create and
// update convert both dates before any request.
std::optional<tracker::models::Millis> date_option(const std::optional<std::string>& text, std::string_view option);

}  // namespace vorn::commands::sprint

/*
 * Runs `sprint list`: one request fetches the board's sprints, which arrive with the current one
 * already flagged. They are printed either as a JSON array or as a text list in which each flagged
 * sprint carries a star and a "[current]" mark.
 */
#include <fmt/core.h>

#include "commands/shared/board_choice.hpp"
#include "commands/shared/print_json.hpp"
#include "commands/sprint/sprint.hpp"
#include "tracker/api/boards_sprints.hpp"
#include "util/error.hpp"
#include "util/terminal.hpp"

namespace vorn::commands::sprint {

void render_sprint_list(std::ostream& out, std::string_view board,
                        const std::vector<tracker::models::Sprint>& sprints) {
    out << fmt::format("Sprints in board '{}':\n", terminal::one_line(board));
    for (const auto& s : sprints) {
        // One sprint, one line, whatever its name holds.
        const std::string name = terminal::escape(s.name, terminal::Breaks::Escape);
        // Flagged sprints get "* " and the others two spaces, so names line up; every sprint
        // flagged current is starred.
        if (s.isCurrent) out << fmt::format("* {} [current]\n", name);
        else out << fmt::format("  {}\n", name);
    }
}

void list(const cli::SprintListArgs& args, const ::vorn::config::Config& cfg, const Context& ctx) {
    const tracker::Client client = ctx.client(cfg);
    const std::string board = pick_board(cfg, args.board);
    // The sprint the board names as current comes flagged.
    const auto sprints = with_context("list sprints", [&] {
                             return tracker::api::list_board_sprints(client, board);
                         }).sprints;
    if (args.json) with_context("serialize sprints as JSON", [&] { print_json(ctx.out, sprints); });
    else render_sprint_list(ctx.out, board, sprints);
}

}  // namespace vorn::commands::sprint

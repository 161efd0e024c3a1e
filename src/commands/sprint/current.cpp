/*
 * Runs `sprint current`: it lists the board's sprints once, and the sprint-resolution helper picks
 * the current one from that list and the id the board names as current. The choice is printed as
 * JSON, as one text line, or as a message for a board without sprints.
 */
#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "commands/shared/board_choice.hpp"
#include "commands/shared/print_json.hpp"
#include "commands/sprint/sprint.hpp"
#include "tracker/api/boards_sprints.hpp"
#include "tracker/sprint_resolution.hpp"
#include "util/error.hpp"
#include "util/terminal.hpp"

namespace vorn::commands::sprint {

void current(const cli::SprintCurrentArgs& args, const ::vorn::config::Config& cfg, const Context& ctx) {
    const tracker::Client client = ctx.client(cfg);
    const std::string board = pick_board(cfg, args.board);
    const auto board_sprints = with_context("list sprints",
                                            [&] { return tracker::api::list_board_sprints(client, board); });
    // Empty only for a board without sprints: any other list yields one.
    const tracker::models::Sprint* chosen =
        tracker::sprint_resolution::board_current_sprint_now(board_sprints.sprints, board_sprints.current_id);
    // With --json a board without sprints still prints a value, the JSON null, rather than
    // nothing.
    if (args.json) {
        with_context("serialize current sprint", [&] {
            if (chosen) print_json(ctx.out, *chosen);
            else print_json(ctx.out, nlohmann::ordered_json(nullptr));
        });
    } else if (chosen) {
        ctx.out << fmt::format("Current sprint for board '{}': {}\n", terminal::one_line(board),
                               terminal::one_line(chosen->name));
    } else {
        ctx.out << fmt::format("No sprints found for board '{}'.\n", terminal::one_line(board));
    }
}

}  // namespace vorn::commands::sprint

/*
 * Runs `sprint update` the same way create runs: both dates are converted first, then the named
 * sprint is changed through the write step with the optional new name and dates, and the result is
 * reported with the verb "Updated".
 */
#include <fmt/core.h>

#include "commands/shared/board_choice.hpp"
#include "commands/sprint/sprint.hpp"
#include "tracker/api/boards_sprints.hpp"
#include "util/error.hpp"
#include "util/terminal.hpp"

namespace vorn::commands::sprint {

void update(const cli::SprintUpdateArgs& args, const ::vorn::config::Config& cfg, const Context& ctx) {
    const tracker::Client client = ctx.client(cfg);
    const std::string board = pick_board(cfg, args.board);
    const auto start = date_option(args.start, "--start");
    const auto finish = date_option(args.finish, "--finish");
    // The description names the sprint as typed, since the tracker's answer does not exist yet.
    const std::string what = fmt::format("update sprint '{}' on board '{}'", terminal::one_line(args.sprint),
                                         terminal::one_line(board));
    const auto sprint = with_context("update sprint", [&] {
        return ctx.write_step(what, [&] {
            return tracker::api::update_sprint(client, board, args.sprint, args.name, start, finish);
        });
    });
    if (sprint) emit_sprint_result(ctx.out, *sprint, board, args.json, "Updated");
}

}  // namespace vorn::commands::sprint

#include <fmt/format.h>

#include "commands/issue/issue.hpp"
#include "commands/shared/board_choice.hpp"
#include "commands/shared/envelope.hpp"
#include "commands/shared/print_json.hpp"
#include "commands/shared/sprint_choice.hpp"
#include "commands/shared/status_line.hpp"
#include "tracker/api/issues_write.hpp"
#include "util/error.hpp"
#include "util/terminal.hpp"

namespace vorn::commands::issue {

void sprint_set(const cli::IssueSprintSetArgs& args, const ::vorn::config::Config& cfg, const Context& ctx) {
    const tracker::Client client = ctx.client(cfg);
    const std::string board = pick_board(cfg, args.board);
    // Chosen before the dry-run test: a dry run shows the sprint it would use,
    // even when that means reading the board's sprints.
    const std::string sprint = resolve_sprint(client, cfg, board, args.sprint);
    const std::string ids = fmt::format("{}", fmt::join(args.issue_ids, ", "));
    const bool dry_run = ctx.dry_run;
    if (!dry_run) {
        with_context("apply sprint to issues",
                     [&] { tracker::api::set_issues_sprint(client, args.issue_ids, board, sprint); });
    }
    if (args.json) {
        print_json(ctx.out, result_envelope({"issues", args.issue_ids}, "sprint-set",
                                            {{"board", board}, {"sprint", sprint}}, dry_run));
        return;
    }
    // Without --sprint the name is the tracker's current sprint.
    const std::string sprint_shown = terminal::one_line(sprint), board_shown = terminal::one_line(board);
    if (dry_run)
        status_line(ctx,
                    fmt::format("DRY-RUN: would move {} to sprint {} on board {}.", ids, sprint_shown, board_shown));
    else status_line(ctx, fmt::format("Sprint updated for {} -> {} ({}).", ids, sprint_shown, board_shown));
}

}  // namespace vorn::commands::issue

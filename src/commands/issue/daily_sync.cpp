#include <fmt/core.h>

#include "commands/issue/issue.hpp"
#include "commands/shared/status_line.hpp"
#include "tracker/api/issues_write.hpp"

namespace vorn::commands::issue {

void daily_sync(const cli::IssueDailySyncArgs& args, const ::vorn::config::Config& cfg, const Context& ctx) {
    const tracker::Client client = ctx.client(cfg);
    const std::uint32_t minutes = args.minutes.value_or(0);
    const std::string comment = args.comment.value_or("");
    const std::string state = args.state.value_or("");
    const std::string work = args.work.value_or("");

    if (ctx.dry_run) {
        // The plan only: nothing is checked, so a plan may show a step that
        // the real run would refuse.
        status_line(ctx, fmt::format("DRY-RUN: would run daily sync for {}:", args.issue_id));
        if (minutes != 0)
            status_line(ctx, fmt::format("- log {} minutes ({})", minutes, work.empty() ? comment : work));
        if (!comment.empty()) status_line(ctx, fmt::format("- add comment: {}", comment));
        if (!state.empty()) status_line(ctx, fmt::format("- set state to {}", state));
        return;
    }

    std::vector<std::string> done;
    try {
        done = tracker::api::daily_sync(client, args.issue_id, minutes, comment, state, work);
    } catch (const tracker::api::DailySyncError& e) {
        // The steps already done stay on the tracker; say which they are
        // before the error ends the command.
        if (!e.done().empty()) {
            status_line(ctx, fmt::format("Partial sync for {}:", args.issue_id));
            for (const auto& step : e.done()) status_line(ctx, fmt::format("- {}", step));
        }
        throw e.error();
    }
    status_line(ctx, fmt::format("Daily sync completed for {}.", args.issue_id));
    for (const auto& step : done) status_line(ctx, fmt::format("- {}", step));
}

}  // namespace vorn::commands::issue

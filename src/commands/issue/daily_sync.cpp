#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/core.h>

#include "commands/issue/issue.hpp"
#include "commands/shared/status_line.hpp"
#include "tracker/api/issues_write.hpp"
#include "util/interrupt.hpp"
#include "util/terminal.hpp"

namespace vorn::commands::issue {

namespace {

// The report of a sync that stopped part way: the steps that stay done on the
// tracker.
std::vector<std::string> partial_report(std::string_view issue_id, const std::vector<std::string>& done) {
    std::vector<std::string> lines{fmt::format("Partial sync for {}:", issue_id)};
    for (const auto& step : done) lines.push_back(fmt::format("- {}", step));
    return lines;
}

}  // namespace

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

    // A signal that ends the run says, as a failure does, which steps are
    // done: the handler can only write a text made ready before, so the
    // report is made again after each step. It is escaped here as the output
    // stream would escape it.
    std::optional<interrupt::SayOnInterrupt> on_interrupt;
    if (!ctx.quiet && ctx.out_fd >= 0) on_interrupt.emplace(ctx.out_fd, std::string());
    const auto step_done = [&](const std::vector<std::string>& so_far) {
        if (!on_interrupt) return;
        std::string text;
        for (const auto& line : partial_report(args.issue_id, so_far)) text += line + '\n';
        on_interrupt->replace(terminal::escape(text, terminal::Breaks::Keep));
    };

    std::vector<std::string> done;
    try {
        done = tracker::api::daily_sync(client, args.issue_id, minutes, comment, state, work, step_done);
    } catch (const tracker::api::DailySyncError& e) {
        on_interrupt.reset();
        // The steps already done stay on the tracker; say which they are
        // before the error ends the command.
        if (!e.done().empty())
            for (const auto& line : partial_report(args.issue_id, e.done())) status_line(ctx, line);
        throw e.error();
    }
    on_interrupt.reset();
    status_line(ctx, fmt::format("Daily sync completed for {}.", args.issue_id));
    for (const auto& step : done) status_line(ctx, fmt::format("- {}", step));
}

}  // namespace vorn::commands::issue

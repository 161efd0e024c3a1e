/*
 * Runs `issue apply`, which sends one tracker command to a list of issues. It refuses a blank
 * command and shows the plan in a dry run. Otherwise it applies the command through the tracker
 * API and confirms with the issue ids joined into one line.
 */
#include <fmt/core.h>
#include <fmt/format.h>

#include "commands/issue/issue.hpp"
#include "commands/shared/status_line.hpp"
#include "tracker/api/issues_write.hpp"
#include "util/error.hpp"
#include "util/text.hpp"

namespace vorn::commands::issue {

void apply(const cli::IssueApplyArgs& args, const ::vorn::config::Config& cfg, const Context& ctx) {
    const tracker::Client client = ctx.client(cfg);
    // The command is blank when it holds only whitespace. The text is then sent as typed, without
    // trimming.
    if (text::trim_space(args.command).empty()) throw Error("--command is required");
    // The ids are joined in the order given, so "A-1" and "A-2" become "A-1, A-2" in both the
    // dry-run line and the confirmation.
    const std::string ids = fmt::format("{}", fmt::join(args.issue_ids, ", "));
    if (ctx.dry_run) {
        status_line(ctx, fmt::format("DRY-RUN: would POST /api/commands with `{}` on {} issue(s): {}", args.command,
                                     args.issue_ids.size(), ids));
        return;
    }
    with_context(fmt::format("apply `{}`", args.command),
                 [&] { tracker::api::apply_command(client, args.command, args.issue_ids); });
    status_line(ctx, fmt::format("Applied `{}` to {}.", args.command, ids));
}

}  // namespace vorn::commands::issue

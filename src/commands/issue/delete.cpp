/*
 * Deletes one issue. A dry run only reports the request. Otherwise the user must confirm unless
 * --yes is given, and a refusal prints "Aborted." and returns without an error.
 */
#include <fmt/core.h>

#include "commands/issue/issue.hpp"
#include "commands/shared/confirm.hpp"
#include "commands/shared/status_line.hpp"
#include "tracker/api/issues_write.hpp"
#include "util/error.hpp"

namespace vorn::commands::issue {

void delete_issue(const cli::IssueDeleteArgs& args, const ::vorn::config::Config& cfg, const Context& ctx) {
    const tracker::Client client = ctx.client(cfg);
    // A dry run asks nothing: there is nothing to agree to.
    if (ctx.dry_run) {
        status_line(ctx, fmt::format("DRY-RUN: would DELETE /api/issues/{}", args.issue_id));
        return;
    }
    // With --yes, confirm is never called, so no prompt is shown.
    if (!args.yes && !confirm(ctx, fmt::format("Delete issue {}? [y/N] ", args.issue_id))) {
        // This goes straight to the output rather than through status_line, and the command still
        // ends normally.
        ctx.out << "Aborted.\n";
        return;
    }
    with_context(fmt::format("delete {}", args.issue_id), [&] { tracker::api::delete_issue(client, args.issue_id); });
    status_line(ctx, fmt::format("Deleted issue {}.", args.issue_id));
}

}  // namespace vorn::commands::issue

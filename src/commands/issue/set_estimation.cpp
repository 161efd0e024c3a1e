/*
 * Sets an issue's estimation in minutes. It refuses zero and sends the update unless this is a dry
 * run. It then reports the minutes as a JSON envelope or a status line.
 */
#include <fmt/core.h>

#include "commands/issue/issue.hpp"
#include "commands/shared/envelope.hpp"
#include "commands/shared/print_json.hpp"
#include "commands/shared/status_line.hpp"
#include "tracker/api/custom_fields.hpp"
#include "util/error.hpp"

namespace vorn::commands::issue {

void set_estimation(const cli::IssueSetEstimationArgs& args, const ::vorn::config::Config& cfg, const Context& ctx) {
    // Refused before the client rule: a zero estimate is wrong whatever the configuration.
    if (args.minutes == 0) throw Error("minutes must be a positive integer");
    const tracker::Client client = ctx.client(cfg);

    // Both modes go on to the same output. The envelope's dry-run flag and the status text tell
    // them apart.
    if (!ctx.dry_run)
        with_context("update estimation",
                     [&] { tracker::api::update_estimation(client, args.issue_id, args.minutes); });

    if (args.json) {
        // In the envelope, "set-estimation" is the action name and the minutes are the only
        // detail.
        print_json(ctx.out, result_envelope({"issue", args.issue_id}, "set-estimation", {{"minutes", args.minutes}},
                                            ctx.dry_run));
        return;
    }
    status_line(ctx,
                ctx.dry_run
                    ? fmt::format("DRY-RUN: would set estimation of {} to {} minutes.", args.issue_id, args.minutes)
                    : fmt::format("Estimation updated for {} -> {} minutes.", args.issue_id, args.minutes));
}

}  // namespace vorn::commands::issue

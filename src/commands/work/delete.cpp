/*
 * Deletes one work item from an issue after an optional confirmation, and reports the ending
 * through one shared outcome writer. A dry run stops before the prompt, and a declined prompt
 * stops before the tracker is called.
 */
#include <fmt/core.h>

#include "commands/shared/confirm.hpp"
#include "commands/shared/envelope.hpp"
#include "commands/shared/print_json.hpp"
#include "commands/shared/status_line.hpp"
#include "commands/work/work.hpp"
#include "tracker/api/attachments_work.hpp"
#include "util/error.hpp"

namespace vorn::commands::work {

void emit_outcome(const cli::WorkDeleteArgs& args, const Context& ctx, bool dry_run, bool aborted) {
    if (args.json) {
        // An aborted delete still prints an envelope: !aborted is passed as its last argument, and
        // "aborted" is added as its own key.
        auto envelope = result_envelope({"issue", args.issue_id}, "work-delete", {{"work_id", args.work_id}}, dry_run,
                                        !aborted);
        envelope["aborted"] = aborted;
        print_json(ctx.out, envelope);
    } else if (aborted) {
        status_line(ctx, "Aborted.");
    } else if (dry_run) {
        status_line(ctx, fmt::format("DRY-RUN: would delete work item {} from {}.", args.work_id, args.issue_id));
    } else {
        status_line(ctx, fmt::format("Deleted work item {} from {}.", args.work_id, args.issue_id));
    }
}

void delete_work(const cli::WorkDeleteArgs& args, const ::vorn::config::Config& cfg, const Context& ctx) {
    const tracker::Client client = ctx.client(cfg);
    // Returning here means --dry-run never prompts and never deletes, even without --yes.
    if (ctx.dry_run) {
        emit_outcome(args, ctx, true, false);
        return;
    }
    // --yes skips the prompt; otherwise only a confirmed answer goes on to the delete.
    if (!args.yes && !confirm(ctx, fmt::format("Delete work item {} from {}? [y/N] ", args.work_id, args.issue_id))) {
        emit_outcome(args, ctx, false, true);
        return;
    }
    with_context(fmt::format("delete work item {}", args.work_id),
                 [&] { tracker::api::delete_work_item(client, args.issue_id, args.work_id); });
    emit_outcome(args, ctx, false, false);
}

}  // namespace vorn::commands::work

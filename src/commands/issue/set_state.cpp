/*
 * Sets an issue's state to the given words joined by single blanks and reports it as JSON or as a
 * status line; a dry run reports without calling the tracker.
 */
#include <fmt/core.h>
#include <fmt/format.h>

#include "commands/issue/issue.hpp"
#include "commands/shared/envelope.hpp"
#include "commands/shared/print_json.hpp"
#include "commands/shared/status_line.hpp"
#include "tracker/api/custom_fields.hpp"
#include "util/error.hpp"
#include "util/text.hpp"

namespace vorn::commands::issue {

void set_state(const cli::IssueSetStateArgs& args, const ::vorn::config::Config& cfg, const Context& ctx) {
    const tracker::Client client = ctx.client(cfg);
    const std::string state = fmt::format("{}", fmt::join(args.state, " "));
    // Only a state that is all blanks is refused; unlike set-field there is no field name to
    // check.
    if (text::trim_space(state).empty()) throw Error("state value is required");

    if (!ctx.dry_run) with_context("update state", [&] { tracker::api::update_state(client, args.issue_id, state); });

    if (args.json) {
        // The envelope carries the dry-run flag, so the JSON has the same shape whether or not the
        // update ran.
        print_json(ctx.out, result_envelope({"issue", args.issue_id}, "set-state", {{"state", state}}, ctx.dry_run));
        return;
    }
    status_line(ctx, ctx.dry_run ? fmt::format("DRY-RUN: would set state of {} to {}.", args.issue_id, state)
                                 : fmt::format("State updated for {} -> {}.", args.issue_id, state));
}

}  // namespace vorn::commands::issue

/*
 * Updates several fields of one issue in at most two tracker requests. Summary and description go
 * through update_issue. State, priority, type and assignee are folded by build_field_command into
 * one command text, which is sent through apply_command_one. A dry run prints one line per request
 * it would make and returns before the output choice, so --json has no effect there. Otherwise the
 * command prints a small JSON object or one status line.
 */
#include <fmt/core.h>

#include "commands/issue/issue.hpp"
#include "commands/issue/views.hpp"
#include "commands/shared/print_json.hpp"
#include "commands/shared/read_text_arg.hpp"
#include "commands/shared/status_line.hpp"
#include "tracker/api/issues_write.hpp"
#include "util/error.hpp"

namespace vorn::commands::issue {

void update(const cli::IssueUpdateArgs& args, const ::vorn::config::Config& cfg, const Context& ctx) {
    const tracker::Client client = ctx.client(cfg);
    // An empty optional here counts as no description request in the check below.
    const std::optional<std::string> description = read_text_arg(args.description, args.description_file, ctx);
    // Presence counts, not content: `--state ""` is an (empty) request.
    if (!description && !args.summary && !args.state && !args.priority && !args.issue_type && !args.assignee)
        throw Error(
            "no fields to update: pass --summary, --description, --description-file, --state, --priority, --type, "
            "or --assignee");
    // Options that are given but empty pass the check above yet add nothing here. So `--state ""`
    // alone yields an empty command and no request at all.
    const std::string command = build_field_command(args);

    if (ctx.dry_run) {
        status_line(ctx, fmt::format("DRY-RUN: would update {}", args.issue_id));
        if (args.summary) status_line(ctx, fmt::format("  - POST /api/issues/{} with new summary", args.issue_id));
        if (description) status_line(ctx, fmt::format("  - POST /api/issues/{} with new description", args.issue_id));
        if (!command.empty()) status_line(ctx, fmt::format("  - POST /api/commands with `{}`", command));
        return;
    }

    // Top-level fields are sent first, and the command follows only if that request returned.
    if (args.summary || description)
        with_context("update top-level fields",
                     [&] { tracker::api::update_issue(client, args.issue_id, args.summary, description); });
    // A failure here leaves the summary and description changed above.
    if (!command.empty())
        with_context(fmt::format("apply command `{}`", command),
                     [&] { tracker::api::apply_command_one(client, command, args.issue_id); });

    if (args.json) {
        nlohmann::ordered_json result = nlohmann::ordered_json::object();
        result["id"] = args.issue_id;
        // This is "" when no command fields were given, which tells a JSON reader that no command
        // was sent.
        result["command"] = command;
        result["summary_updated"] = args.summary.has_value();
        result["description_updated"] = description.has_value();
        print_json(ctx.out, result);
        return;
    }
    status_line(ctx, fmt::format("Updated {}.", args.issue_id));
}

}  // namespace vorn::commands::issue

/*
 * Creates an issue from the parsed arguments. It builds the request, taking the description from
 * the text or file argument, and shows the plan in a dry run. Otherwise it posts the request and
 * prints the new issue as JSON, or as its readable id and summary.
 */
#include <fmt/core.h>

#include "commands/issue/issue.hpp"
#include "commands/shared/print_json.hpp"
#include "commands/shared/read_text_arg.hpp"
#include "commands/shared/status_line.hpp"
#include "tracker/api/issues_write.hpp"
#include "util/error.hpp"
#include "util/terminal.hpp"

namespace vorn::commands::issue {

void create(const cli::IssueCreateArgs& args, const ::vorn::config::Config& cfg, const Context& ctx) {
    const tracker::Client client = ctx.client(cfg);
    // The description is read before the dry-run branch, so a dry run reads the description file
    // too.
    const tracker::api::CreateIssueRequest request{
        .project = args.project,
        .summary = args.summary,
        .description = read_text_arg(args.description, args.description_file, ctx).value_or(""),
        .issue_type = args.issue_type,
        .assignee = args.assignee,
    };
    // The blank-summary and project checks belong to the creation itself, so
    // a dry run reports what it was given without judging it.
    if (ctx.dry_run) {
        // The plan shows only the project and the summary. The description, type and assignee are
        // left out.
        status_line(ctx, fmt::format("DRY-RUN: would POST /api/issues for project '{}' with summary '{}'", args.project,
                                     args.summary));
        return;
    }
    const auto issue = with_context("create issue", [&] { return tracker::api::create_issue(client, request); });
    if (args.json) {
        with_context("serialize issue as JSON", [&] { print_json(ctx.out, issue); });
        return;
    }
    // The id and the summary come from the tracker and are each flattened to one line.
    status_line(ctx,
                fmt::format("Created {}: {}", terminal::one_line(issue.idReadable), terminal::one_line(issue.summary)));
}

}  // namespace vorn::commands::issue

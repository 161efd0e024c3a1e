/*
 * Fetches the tracker's inspect view of one issue and prints it as JSON or through render_inspect.
 * Fetch errors and serialization errors each carry their own context.
 */
#include "commands/issue/issue.hpp"
#include "commands/issue/views.hpp"
#include "commands/shared/print_json.hpp"
#include "tracker/api/issues_read.hpp"
#include "util/error.hpp"

namespace vorn::commands::issue {

void inspect(const cli::IssueInspectArgs& args, const ::vorn::config::Config& cfg, const Context& ctx) {
    const tracker::Client client = ctx.client(cfg);
    const auto view = with_context("inspect issue", [&] { return tracker::api::inspect_issue(client, args.issue_id); });
    if (args.json) {
        with_context("serialize inspect as JSON", [&] { print_json(ctx.out, view); });
        return;
    }
    render_inspect(view, ctx.out);
}

}  // namespace vorn::commands::issue

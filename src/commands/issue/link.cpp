#include <fmt/core.h>

#include "commands/issue/issue.hpp"
#include "commands/issue/link_verb.hpp"
#include "commands/shared/envelope.hpp"
#include "commands/shared/print_json.hpp"
#include "commands/shared/status_line.hpp"
#include "tracker/api/attachments_work.hpp"
#include "tracker/api/issues_write.hpp"
#include "util/error.hpp"
#include "util/terminal.hpp"

namespace vorn::commands::issue {

namespace {

void run_link(const cli::IssueLinkArgs& args, bool remove, const ::vorn::config::Config& cfg, const Context& ctx) {
    const tracker::Client client = ctx.client(cfg);
    // The link types are read and the verb resolved also in a dry run, so a
    // dry run fails where the real one would.
    const auto types = with_context("fetch /api/issueLinkTypes to resolve link-type verb",
                                    [&] { return tracker::api::list_link_types(client); });
    const std::string verb = resolve_link_verb(args.link_type, types);
    const std::string command = remove ? fmt::format("remove {} {}", verb, args.target_id)
                                       : fmt::format("{} {}", verb, args.target_id);
    const bool dry_run = ctx.dry_run;
    if (!dry_run) {
        // The command holds the tracker's wording: a line break in it stays inside the context line.
        with_context(fmt::format("apply `{}` to {}", terminal::one_line(command), args.issue_id),
                     [&] { tracker::api::apply_command_one(client, command, args.issue_id); });
    }
    const char* action = remove ? "unlink" : "link";
    if (args.json) {
        print_json(ctx.out, result_envelope({"issue", args.issue_id}, action,
                                            {{"link_type", args.link_type},
                                             {"verb", verb},
                                             {"command", command},
                                             {"target", args.target_id}},
                                            dry_run));
        return;
    }
    // The verb is the tracker's wording: a line break in it stays inside the line.
    if (dry_run)
        status_line(ctx,
                    fmt::format("DRY-RUN: would {} {} with `{}`.", action, args.issue_id, terminal::one_line(command)));
    else
        status_line(ctx, fmt::format("{} {} {} {}.", remove ? "Unlinked" : "Linked", args.issue_id,
                                     terminal::one_line(verb), args.target_id));
}

}  // namespace

void link(const cli::IssueLinkArgs& args, const ::vorn::config::Config& cfg, const Context& ctx) {
    run_link(args, false, cfg, ctx);
}

void unlink(const cli::IssueLinkArgs& args, const ::vorn::config::Config& cfg, const Context& ctx) {
    run_link(args, true, cfg, ctx);
}

}  // namespace vorn::commands::issue

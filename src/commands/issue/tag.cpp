/*
 * Adds or removes one tag on one issue by sending a tracker command text through
 * apply_command_one. tag_add and tag_remove differ only in the remove flag they pass to the shared
 * run_tag. run_tag builds the command, skips the tracker call on a dry run, and reports through a
 * JSON envelope or one status line.
 */
#include <fmt/core.h>

#include "commands/issue/issue.hpp"
#include "commands/shared/envelope.hpp"
#include "commands/shared/print_json.hpp"
#include "commands/shared/status_line.hpp"
#include "tracker/api/issues_write.hpp"
#include "util/error.hpp"

namespace vorn::commands::issue {

namespace {

// The tag goes into the tracker command as typed: no quoting, no check.
void run_tag(const std::string& issue_id, const std::string& tag, bool json, bool remove,
             const ::vorn::config::Config& cfg, const Context& ctx) {
    const tracker::Client client = ctx.client(cfg);
    // Example: the tag "urgent" gives "tag urgent" to add it and "remove tag urgent" to remove it;
    // a tag containing blanks becomes extra words of the command.
    const std::string command = remove ? fmt::format("remove tag {}", tag) : fmt::format("tag {}", tag);
    const bool dry_run = ctx.dry_run;
    if (!dry_run) {
        with_context(fmt::format("apply `{}` to {}", command, issue_id),
                     [&] { tracker::api::apply_command_one(client, command, issue_id); });
    }
    if (json) {
        // Besides the dry-run flag, only the action name, tag-add or tag-remove, tells the two
        // commands apart in the JSON.
        print_json(ctx.out,
                   result_envelope({"issue", issue_id}, remove ? "tag-remove" : "tag-add", {{"tag", tag}}, dry_run));
        return;
    }
    // Four wordings are possible: adding or removing, each either as a dry run or as done.
    std::string line;
    if (remove)
        line = dry_run ? fmt::format("DRY-RUN: would remove tag `{}` from {}.", tag, issue_id)
                       : fmt::format("Removed `{}` from {}.", tag, issue_id);
    else
        line = dry_run ? fmt::format("DRY-RUN: would tag {} with `{}`.", issue_id, tag)
                       : fmt::format("Tagged {} with `{}`.", issue_id, tag);
    status_line(ctx, line);
}

}  // namespace

void tag_add(const cli::IssueTagAddArgs& args, const ::vorn::config::Config& cfg, const Context& ctx) {
    run_tag(args.issue_id, args.tag, args.json, false, cfg, ctx);
}

void tag_remove(const cli::IssueTagRemoveArgs& args, const ::vorn::config::Config& cfg, const Context& ctx) {
    run_tag(args.issue_id, args.tag, args.json, true, cfg, ctx);
}

}  // namespace vorn::commands::issue

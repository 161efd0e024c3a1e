/*
 * Logs minutes of work with a description on one issue. It builds the client first, checks the
 * description words and the minutes, and sends the item unless this is a dry run. It then reports
 * either a JSON result envelope or a status line.
 */
#include <algorithm>

#include <fmt/core.h>

#include "commands/shared/envelope.hpp"
#include "commands/shared/print_json.hpp"
#include "commands/shared/status_line.hpp"
#include "commands/work/work.hpp"
#include "tracker/api/attachments_work.hpp"
#include "util/error.hpp"

namespace vorn::commands::work {

void add(const cli::WorkAddArgs& args, const ::vorn::config::Config& cfg, const Context& ctx) {
    // The client is built before any argument check, so a missing url or token fails first, even
    // under dry-run.
    const tracker::Client client = ctx.client(cfg);

    // Blanks are a description; no words, or empty words only, are not (the
    // joining blanks of '' '' are no text the user gave).
    if (std::all_of(args.description.begin(), args.description.end(),
                    [](const std::string& word) { return word.empty(); }))
        throw Error("description is required");
    // Joins the words with one blank between each. For example, "a", "", "b" gives "a  b": the
    // empty word keeps both of its joining blanks.
    std::string description;
    for (std::size_t i = 0; i < args.description.size(); ++i) {
        if (i) description += ' ';
        description += args.description[i];
    }
    // This is checked after the description, so a command missing both reports the description
    // first.
    if (args.minutes == 0) throw Error("minutes must be a positive integer");

    if (!ctx.dry_run) {
        with_context("add work item",
                     [&] { tracker::api::add_work_item(client, args.issue_id, args.minutes, description); });
    }

    // Under dry-run the envelope is still printed, carrying the dry-run flag instead of a separate
    // message.
    if (args.json) {
        print_json(ctx.out, result_envelope({"issue", args.issue_id}, "work-add",
                                            {{"minutes", args.minutes}, {"description", description}}, ctx.dry_run));
    } else if (ctx.dry_run) {
        status_line(ctx,
                    fmt::format("DRY-RUN: would log {} minutes to {} ({}).", args.minutes, args.issue_id, description));
    } else {
        status_line(ctx, "Work item added successfully.");
    }
}

}  // namespace vorn::commands::work

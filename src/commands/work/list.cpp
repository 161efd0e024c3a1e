/*
 * Lists the work items of one issue as JSON, a one-line empty notice, or a table fitted to the
 * terminal width. Each row's duration comes from the tracker's presentation text when present,
 * else from its minutes.
 */
#include <fmt/core.h>

#include "commands/shared/print_json.hpp"
#include "commands/work/work.hpp"
#include "output/duration.hpp"
#include "output/output.hpp"
#include "tracker/api/attachments_work.hpp"
#include "util/error.hpp"
#include "util/table.hpp"

namespace vorn::commands::work {

std::string duration_cell(const tracker::models::WorkDuration& duration) {
    if (!duration.presentation.empty()) return duration.presentation;
    // Minutes below 1 leave the cell empty. Otherwise they are turned into seconds, so 90 minutes
    // pass 5400 to humanize_duration.
    if (duration.minutes >= 1)
        return output::duration::humanize_duration(static_cast<std::uint64_t>(duration.minutes) * 60);
    return {};
}

std::string work_items_table(const std::vector<tracker::models::WorkItemFull>& items,
                             std::optional<std::size_t> terminal_width) {
    table::Table t({"ID", "DATE", "DURATION", "AUTHOR", "TEXT"});
    // Index 4, counting from 0, is TEXT, the last of the five columns.
    t.set_summary_column(4);
    for (const auto& item : items)
        t.add_row({item.id, output::format_millis(item.date), duration_cell(item.duration),
                   output::author_name(item.author), item.text});
    return t.render(terminal_width);
}

void list(const cli::WorkListArgs& args, const ::vorn::config::Config& cfg, const Context& ctx) {
    const tracker::Client client = ctx.client(cfg);
    const auto items = with_context("list work items",
                                    [&] { return tracker::api::list_work_items(client, args.issue_id); });
    if (args.json) print_json(ctx.out, items);
    else if (items.empty()) ctx.out << fmt::format("No work items on {}.\n", args.issue_id);
    else ctx.out << work_items_table(items, ctx.width);
}

}  // namespace vorn::commands::work

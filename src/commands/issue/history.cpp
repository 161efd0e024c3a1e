/*
 * Lists an issue's activities. It checks the limit and turns --since and --until dates into UTC
 * day-start milliseconds. When no categories are given it uses the default ones, then prints the
 * activities as JSON or through render_history.
 */
#include <optional>

#include "commands/issue/issue.hpp"
#include "commands/issue/views.hpp"
#include "commands/shared/print_json.hpp"
#include "output/output.hpp"
#include "tracker/api/issues_read.hpp"
#include "util/error.hpp"

namespace vorn::commands::issue {

namespace {

// An absent date gives no bound. A date that fails to parse reports the option name as its
// context.
std::optional<tracker::models::Millis> day_start(const std::optional<std::string>& date, std::string_view option) {
    if (!date) return std::nullopt;
    return with_context(option, [&] { return output::parse_ymd_to_ms_utc(*date); });
}

}  // namespace

void history(const cli::IssueHistoryArgs& args, const ::vorn::config::Config& cfg, const Context& ctx) {
    const tracker::Client client = ctx.client(cfg);
    // A zero limit is refused before any date is parsed or the tracker is called.
    if (args.limit == 0) throw Error("--limit must be at least 1");
    const auto start = day_start(args.since, "--since");
    const auto end = day_start(args.until, "--until");
    // Categories go as typed: the tracker is the judge of their names.
    const auto& categories = args.categories.empty() ? default_history_categories() : args.categories;
    const auto activities = with_context("list issue activities", [&] {
        return tracker::api::list_issue_activities(client, args.issue_id, categories, start, end, args.limit);
    });
    if (args.json) {
        with_context("serialize activities as JSON", [&] { print_json(ctx.out, activities); });
        return;
    }
    render_history(args.issue_id, activities, ctx.out);
}

}  // namespace vorn::commands::issue

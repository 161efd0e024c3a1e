#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "commands/shared/print_json.hpp"
#include "commands/work/day_window.hpp"
#include "commands/work/work.hpp"
#include "tracker/api/attachments_work.hpp"
#include "util/error.hpp"
#include "util/terminal.hpp"

namespace vorn::commands::work {

// Changes nothing and reports in every case: neither -q nor --dry-run applies.
void check(const cli::WorkCheckArgs& args, const ::vorn::config::Config& cfg, const Context& ctx) {
    const tracker::Client client = ctx.client(cfg);
    const DayWindow window = window_for_date_ms(args.date);
    const auto checked = with_context("check work items",
                                      [&] { return tracker::api::check_work(client, window.start, window.end); });
    const std::vector<std::string>& missing = checked.missing;
    const std::size_t unchecked = checked.unchecked;
    if (args.json) {
        with_context("serialize missing rows", [&] { print_json(ctx.out, nlohmann::ordered_json(missing)); });
    } else if (missing.empty() && unchecked == 0) {
        ctx.out << fmt::format("All issues have work logged for {}.\n", window.label);
    } else {
        for (const auto& row : missing) ctx.out << "- " << terminal::escape(row, terminal::Breaks::Escape) << '\n';
    }
    // The rows found stand; but issues that were never looked at may lack
    // work too, so the check has not passed.
    if (unchecked == 1)
        throw make_error("could not check 1 issue for {}: its work items could not be read", window.label);
    if (unchecked > 1)
        throw make_error("could not check {} issues for {}: their work items could not be read", unchecked,
                         window.label);
}

}  // namespace vorn::commands::work

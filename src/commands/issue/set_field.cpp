/*
 * Sets one custom field of one issue to a text value, then reports the result as a JSON result
 * envelope or as one status line. The value's words are joined with single blanks. A dry run skips
 * only the tracker call and still reports what it would have set.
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

void set_field(const cli::IssueSetFieldArgs& args, const ::vorn::config::Config& cfg, const Context& ctx) {
    const tracker::Client client = ctx.client(cfg);
    // Example: value words {"In", "Progress"} become "In Progress"; text that is only blanks is
    // refused on the next line.
    const std::string value = fmt::format("{}", fmt::join(args.value, " "));
    // The value is checked before the field name, so when both are blank the error names the
    // value.
    if (text::trim_space(value).empty()) throw Error("value is required");
    if (text::trim_space(args.field).empty()) throw Error("field name is required");

    if (!ctx.dry_run)
        with_context(fmt::format("set {} on {}", args.field, args.issue_id),
                     [&] { tracker::api::update_enum_field(client, args.issue_id, args.field, value); });

    if (args.json) {
        print_json(ctx.out, result_envelope({"issue", args.issue_id}, "set-field",
                                            {{"field", args.field}, {"value", value}}, ctx.dry_run));
        return;
    }
    status_line(ctx, ctx.dry_run ? fmt::format("DRY-RUN: would set {} on {} to {}.", args.field, args.issue_id, value)
                                 : fmt::format("{} updated for {} -> {}.", args.field, args.issue_id, value));
}

}  // namespace vorn::commands::issue

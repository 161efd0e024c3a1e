/*
 * Prints one custom field of an issue. It fetches all of the issue's custom fields and takes the
 * first whose name matches exactly. It then prints the field's presented value, or a JSON object
 * with the name, presented value, type and raw value.
 */
#include <fmt/core.h>

#include "commands/issue/issue.hpp"
#include "commands/issue/views.hpp"
#include "commands/shared/print_json.hpp"
#include "output/output.hpp"
#include "tracker/api/issues_read.hpp"
#include "util/error.hpp"

namespace vorn::commands::issue {

void get_field(const cli::IssueGetFieldArgs& args, const ::vorn::config::Config& cfg, const Context& ctx) {
    const tracker::Client client = ctx.client(cfg);
    const auto fields = with_context("fetch custom fields",
                                     [&] { return tracker::api::list_issue_custom_fields(client, args.issue_id); });
    const tracker::models::CustomField* found = nullptr;
    // The name comparison is exact and case-sensitive. Among fields with equal names, the first
    // wins.
    for (const auto& field : fields)
        if (field.name == args.field) {
            found = &field;
            break;
        }
    if (!found) throw make_error("custom field '{}' not found on {}", args.field, args.issue_id);

    const std::string shown = output::custom_field_value_presentation(*found);
    if (args.json) {
        nlohmann::ordered_json doc = nlohmann::ordered_json::object();
        doc["field"] = found->name;
        // A null value stays null in the JSON instead of using its presentation text. The "raw"
        // entry keeps the tracker's value unchanged.
        doc["value"] = found->value.is_null() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(shown);
        doc["type"] = field_value_type(found->value);
        doc["raw"] = found->value;
        print_json(ctx.out, doc);
        return;
    }
    ctx.out << shown << '\n';
}

}  // namespace vorn::commands::issue

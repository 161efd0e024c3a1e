/*
 * Lists one project's State values for `project states`. It fetches them under the context "list
 * states for {short name}", then prints JSON, a line naming the project when it has none, or a
 * STATE/RESOLVED/DESCRIPTION table.
 */
#include <fmt/core.h>

#include "commands/project/project.hpp"
#include "commands/shared/print_json.hpp"
#include "tracker/api/projects_users.hpp"
#include "util/error.hpp"
#include "util/table.hpp"

namespace vorn::commands::project {

void states(const cli::ProjectStatesArgs& args, const ::vorn::config::Config& cfg, const Context& ctx) {
    const tracker::Client client = ctx.client(cfg);
    const auto values = with_context(fmt::format("list states for {}", args.short_name),
                                     [&] { return tracker::api::list_project_states(client, args.short_name); });
    if (args.json) {
        print_json(ctx.out, values);
        return;
    }
    if (values.empty()) {
        ctx.out << fmt::format("No State values defined for {}.\n", args.short_name);
        return;
    }
    table::Table t({"STATE", "RESOLVED", "DESCRIPTION"});
    // Counting from 0, index 2 is DESCRIPTION.
    t.set_summary_column(2);
    for (const auto& v : values) t.add_row({v.name, v.isResolved ? "yes" : "", v.description});
    ctx.out << t.render(ctx.width);
}

}  // namespace vorn::commands::project

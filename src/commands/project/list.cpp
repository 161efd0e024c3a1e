/*
 * Prints the tracker's projects for `project list`: one request through the client built from the
 * configuration, then JSON, a "No projects." line, or a table with one row per project.
 */
#include <fmt/core.h>

#include "commands/project/project.hpp"
#include "commands/shared/print_json.hpp"
#include "tracker/api/projects_users.hpp"
#include "util/error.hpp"
#include "util/table.hpp"

namespace vorn::commands::project {

std::string leader_display(const std::optional<tracker::models::User>& leader) {
    if (!leader) return {};
    // Example: full name "Admin User" and login "admin" give "Admin User (admin)"; a login alone
    // gives "admin".
    if (!leader->fullName.empty() && !leader->login.empty())
        return fmt::format("{} ({})", leader->fullName, leader->login);
    if (!leader->fullName.empty()) return leader->fullName;
    return leader->login;
}

void list(const cli::ProjectListArgs& args, const ::vorn::config::Config& cfg, const Context& ctx) {
    const tracker::Client client = ctx.client(cfg);
    const auto projects = with_context("list projects", [&] { return tracker::api::list_projects(client); });
    // JSON is chosen before the empty check, so an empty list prints as JSON and not as the "No
    // projects." line.
    if (args.json) {
        print_json(ctx.out, projects);
        return;
    }
    if (projects.empty()) {
        ctx.out << "No projects.\n";
        return;
    }
    table::Table t({"SHORT NAME", "NAME", "LEADER", "ARCHIVED", "DESCRIPTION", "ID"});
    // Counting from 0, column 4 is DESCRIPTION.
    t.set_summary_column(4);
    for (const auto& p : projects)
        t.add_row({p.shortName, p.name, leader_display(p.leader), p.archived ? "yes" : "", p.description, p.id});
    ctx.out << t.render(ctx.width);
}

}  // namespace vorn::commands::project

#include <fmt/core.h>

#include "commands/project/project.hpp"
#include "commands/shared/print_json.hpp"
#include "tracker/api/projects_users.hpp"
#include "util/terminal.hpp"

namespace vorn::commands::project {

void show(const cli::ProjectShowArgs& args, const ::vorn::config::Config& cfg, const Context& ctx) {
    const tracker::Client client = ctx.client(cfg);
    // Its error, a project not found included, is the command's as it stands.
    const auto p = tracker::api::get_project(client, args.short_name);
    if (args.json) {
        print_json(ctx.out, p);
        return;
    }
    // One line per key: a line break in a value would show as a key line of
    // its own. Only the description may run over several lines.
    using terminal::one_line;
    ctx.out << fmt::format(
        "short name:  {}\nname:        {}\nid:          {}\narchived:    {}\nleader:      {}\ndescription: {}\n",
        one_line(p.shortName), one_line(p.name), one_line(p.id), p.archived ? "yes" : "no",
        one_line(leader_display(p.leader)), p.description);
}

}  // namespace vorn::commands::project

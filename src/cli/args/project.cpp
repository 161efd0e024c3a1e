// `vorn project`: the declared commands and the reader of their matches side by
// side, so that each argument id is read next to where it is declared.
#include "cli/args/project.hpp"

#include "cli/declare.hpp"
#include "cli/take.hpp"

namespace vorn::cli {

using namespace declare;

Command project_tree() {
    // Declared once and copied into show, states and vcs, so all three take the same required
    // positional.
    auto short_name = pos("short_name").req();
    return group(
        "project", "Inspect YouTrack projects",
        {leaf("list", "List all projects (short name + id)", {flag("json", "json", kJsonTable)}),
         leaf("show", "Show project metadata by short name", {short_name, flag("json", "json", kJsonKeyValue)}),
         leaf("states", "List the valid State values for a project",
              {short_name, flag("json", "json", "Emit JSON instead of a list")}),
         leaf("vcs", "List the VCS integration processors configured on a project",
              {short_name, flag("enabled_only", "enabled-only", "Hide disabled processors (default: show all)"),
               flag("json", "json", kJsonTable)})});
}

ProjectCommands read_project(Matches& m) {
    // subcommand() yields the chosen leaf word and that leaf's own matches; every id below is read
    // from those, not from the group's.
    auto [word, sm] = Take(m).subcommand();
    Take t(sm);
    if (word == "list") return {ProjectCommands::List{{t.flag("json")}}};
    // show and states read the same two ids and differ only in which alternative receives them.
    if (word == "show" || word == "states") {
        auto name = t.text("short_name");
        auto json = t.flag("json");
        if (word == "show") return {ProjectCommands::Show{{name, json}}};
        return {ProjectCommands::States{{name, json}}};
    }
    if (word == "vcs") {
        ProjectVcsArgs a;
        a.short_name = t.text("short_name");
        a.enabled_only = t.flag("enabled_only");
        a.json = t.flag("json");
        return {ProjectCommands::Vcs{a}};
    }
    // Reached only for a word that none of the four branches above handles.
    unrecognized(word);
}

}  // namespace vorn::cli

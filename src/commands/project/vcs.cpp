/*
 * Lists a project's version-control processors for `project vcs`. It fetches them, drops disabled
 * ones when only enabled ones are asked for, then prints JSON, an empty-list line, or a table
 * whose TYPE column goes through short_processor_type.
 */
#include <array>

#include <fmt/core.h>

#include "commands/project/project.hpp"
#include "commands/shared/print_json.hpp"
#include "tracker/api/projects_users.hpp"
#include "util/error.hpp"
#include "util/table.hpp"

namespace vorn::commands::project {

std::string short_processor_type(std::string_view type) {
    static constexpr std::array<std::string_view, 4> kEndings = {"ProjectVcsChangesProcessor", "VcsChangesProcessor",
                                                                 "ChangesProcessor", "Processor"};
    // Endings are tried longest first. "FooVcsChangesProcessor" gives "Foo"; trying
    // "ChangesProcessor" first would give "FooVcs". The strict size test leaves a bare "Processor"
    // unchanged.
    for (const auto ending : kEndings)
        if (type.size() > ending.size() && type.ends_with(ending))
            return std::string(type.substr(0, type.size() - ending.size()));
    return std::string(type);
}

void vcs(const cli::ProjectVcsArgs& args, const ::vorn::config::Config& cfg, const Context& ctx) {
    const tracker::Client client = ctx.client(cfg);
    auto processors = with_context(fmt::format("list VCS processors for {}", args.short_name),
                                   [&] { return tracker::api::list_vcs_processors(client, args.short_name); });
    // The filter runs before both outputs, so JSON and table show the same processors, and a list
    // with none enabled reaches the empty-list line.
    if (args.enabled_only) std::erase_if(processors, [](const auto& p) { return !p.enabled; });
    if (args.json) {
        print_json(ctx.out, processors);
        return;
    }
    if (processors.empty()) {
        ctx.out << fmt::format("No VCS integration configured for {}.\n", args.short_name);
        return;
    }
    table::Table t({"SERVER URL", "PATH", "ENABLED", "TYPE"});
    for (const auto& p : processors)
        t.add_row({p.serverUrl, p.path, p.enabled ? "yes" : "", short_processor_type(p.type)});
    ctx.out << t.render(ctx.width);
}

}  // namespace vorn::commands::project

/*
 * Lists the sprints an issue belongs to, printing the tracker's list as JSON or as a heading with
 * one line per sprint and "(none)" when there are none.
 */
#include "commands/issue/issue.hpp"
#include "commands/shared/print_json.hpp"
#include "tracker/api/issues_read.hpp"
#include "util/error.hpp"
#include "util/terminal.hpp"

namespace vorn::commands::issue {

namespace {

// The sprints are the command's result, so the quiet flag leaves them alone.
void render(std::ostream& out, const std::string& issue_id, const std::vector<tracker::models::Sprint>& sprints) {
    out << "Sprints for issue '" << issue_id << "':\n";
    if (sprints.empty()) out << "  (none)\n";
    for (const auto& sprint : sprints) {
        // Breaks::Escape escapes line breaks in a name rather than keeping them, so each sprint
        // stays on one output line.
        const std::string name = terminal::escape(sprint.name, terminal::Breaks::Escape);
        // The current sprint is marked with a leading "* " and a suffix; the other names get two
        // blanks so they line up with it.
        if (sprint.isCurrent) out << "* " << name << " [current]\n";
        else out << "  " << name << '\n';
    }
}

}  // namespace

void sprint_show(const cli::IssueSprintShowArgs& args, const ::vorn::config::Config& cfg, const Context& ctx) {
    const tracker::Client client = ctx.client(cfg);
    const auto sprints = with_context("list issue sprints",
                                      [&] { return tracker::api::list_issue_sprints(client, args.issue_id); });
    if (args.json) {
        with_context("serialize sprints as JSON", [&] { print_json(ctx.out, sprints); });
        return;
    }
    render(ctx.out, args.issue_id, sprints);
}

}  // namespace vorn::commands::issue

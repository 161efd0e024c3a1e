#pragma once
// The `issue` family: create, read and change issues, their comments, sprints,
// tags, links, attachments and fields.
//
// The family routes the chosen subcommand to one function per subcommand,
// each in its own file. A subcommand begins by loading the active
// configuration (ctx.active(); its error ends the command unchanged) and, when
// it talks to the tracker, applies the client rule (ctx.client(cfg)).
#include "cli/args/issue.hpp"
#include "commands/context.hpp"

namespace vorn::commands::issue {

// The family's entry.
void run(const cli::IssueCommands& command, const Context& ctx);

void create(const cli::IssueCreateArgs& args, const Context& ctx);
void update(const cli::IssueUpdateArgs& args, const Context& ctx);
void delete_issue(const cli::IssueDeleteArgs& args, const Context& ctx);
void comment(const cli::IssueCommentArgs& args, const Context& ctx);
void inspect(const cli::IssueInspectArgs& args, const Context& ctx);
void history(const cli::IssueHistoryArgs& args, const Context& ctx);
void sprint_show(const cli::IssueSprintShowArgs& args, const Context& ctx);
void sprint_set(const cli::IssueSprintSetArgs& args, const Context& ctx);
void tag_add(const cli::IssueTagAddArgs& args, const Context& ctx);
void tag_remove(const cli::IssueTagRemoveArgs& args, const Context& ctx);
void link(const cli::IssueLinkArgs& args, const Context& ctx);
void unlink(const cli::IssueLinkArgs& args, const Context& ctx);
void attachment_list(const cli::IssueAttachmentListArgs& args, const Context& ctx);
void attachment_add(const cli::IssueAttachmentAddArgs& args, const Context& ctx);
void attachment_get(const cli::IssueAttachmentGetArgs& args, const Context& ctx);
void attachment_remove(const cli::IssueAttachmentRemoveArgs& args, const Context& ctx);
void apply(const cli::IssueApplyArgs& args, const Context& ctx);
void get_field(const cli::IssueGetFieldArgs& args, const Context& ctx);
void set_field(const cli::IssueSetFieldArgs& args, const Context& ctx);
void set_state(const cli::IssueSetStateArgs& args, const Context& ctx);
void set_estimation(const cli::IssueSetEstimationArgs& args, const Context& ctx);
void daily_sync(const cli::IssueDailySyncArgs& args, const Context& ctx);

}  // namespace vorn::commands::issue

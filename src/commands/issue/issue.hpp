#pragma once
// The `issue` family: create, read and change issues, their comments, sprints,
// tags, links, attachments and fields.
//
// The family loads the active configuration once (its error ends the command
// unchanged) and routes the chosen subcommand to one function per subcommand,
// each in its own file; a subcommand that talks to the tracker applies the
// client rule (ctx.client(cfg)) as its first step.
#include "cli/args/issue.hpp"
#include "commands/context.hpp"

namespace vorn::commands::issue {

// The family's entry.
void run(const cli::IssueCommands& command, const Context& ctx);

void create(const cli::IssueCreateArgs& args, const ::vorn::config::Config& cfg, const Context& ctx);
void update(const cli::IssueUpdateArgs& args, const ::vorn::config::Config& cfg, const Context& ctx);
void delete_issue(const cli::IssueDeleteArgs& args, const ::vorn::config::Config& cfg, const Context& ctx);
void comment(const cli::IssueCommentArgs& args, const ::vorn::config::Config& cfg, const Context& ctx);
void inspect(const cli::IssueInspectArgs& args, const ::vorn::config::Config& cfg, const Context& ctx);
void history(const cli::IssueHistoryArgs& args, const ::vorn::config::Config& cfg, const Context& ctx);
void sprint_show(const cli::IssueSprintShowArgs& args, const ::vorn::config::Config& cfg, const Context& ctx);
void sprint_set(const cli::IssueSprintSetArgs& args, const ::vorn::config::Config& cfg, const Context& ctx);
void tag_add(const cli::IssueTagAddArgs& args, const ::vorn::config::Config& cfg, const Context& ctx);
void tag_remove(const cli::IssueTagRemoveArgs& args, const ::vorn::config::Config& cfg, const Context& ctx);
void link(const cli::IssueLinkArgs& args, const ::vorn::config::Config& cfg, const Context& ctx);
void unlink(const cli::IssueLinkArgs& args, const ::vorn::config::Config& cfg, const Context& ctx);
void attachment_list(const cli::IssueAttachmentListArgs& args, const ::vorn::config::Config& cfg, const Context& ctx);
void attachment_add(const cli::IssueAttachmentAddArgs& args, const ::vorn::config::Config& cfg, const Context& ctx);
void attachment_get(const cli::IssueAttachmentGetArgs& args, const ::vorn::config::Config& cfg, const Context& ctx);
void attachment_remove(const cli::IssueAttachmentRemoveArgs& args, const ::vorn::config::Config& cfg,
                       const Context& ctx);
void apply(const cli::IssueApplyArgs& args, const ::vorn::config::Config& cfg, const Context& ctx);
void get_field(const cli::IssueGetFieldArgs& args, const ::vorn::config::Config& cfg, const Context& ctx);
void set_field(const cli::IssueSetFieldArgs& args, const ::vorn::config::Config& cfg, const Context& ctx);
void set_state(const cli::IssueSetStateArgs& args, const ::vorn::config::Config& cfg, const Context& ctx);
void set_estimation(const cli::IssueSetEstimationArgs& args, const ::vorn::config::Config& cfg, const Context& ctx);
void daily_sync(const cli::IssueDailySyncArgs& args, const ::vorn::config::Config& cfg, const Context& ctx);

}  // namespace vorn::commands::issue

/*
 * Routes a parsed `issue` subcommand to its function. run loads the active configuration once,
 * then visits the command variant with Route, which holds that configuration and the context by
 * reference. The nested sprint, tag and attachment groups are visited again by the same Route.
 * Their leaf commands therefore reach their functions with the same configuration and context.
 */
#include "commands/issue/issue.hpp"

namespace vorn::commands::issue {

namespace {

// One overload per alternative, so a subcommand without a route does not
// compile. A nested group is routed by the same visitor.
struct Route {
    // These are references into run's locals. They stay valid because Route lives only for the one
    // std::visit call.
    const ::vorn::config::Config& cfg;
    const Context& ctx;

    void operator()(const cli::IssueCommands::Create& c) const { create(c.args, cfg, ctx); }
    void operator()(const cli::IssueCommands::Update& c) const { update(c.args, cfg, ctx); }
    void operator()(const cli::IssueCommands::Delete& c) const { delete_issue(c.args, cfg, ctx); }
    void operator()(const cli::IssueCommands::Comment& c) const { comment(c.args, cfg, ctx); }
    void operator()(const cli::IssueCommands::Inspect& c) const { inspect(c.args, cfg, ctx); }
    void operator()(const cli::IssueCommands::History& c) const { history(c.args, cfg, ctx); }
    // Visiting with *this on the inner variant picks one of the sprint overloads below. Tag and
    // attachment are routed the same way.
    void operator()(const cli::IssueCommands::Sprint& c) const { std::visit(*this, c.command.value); }
    void operator()(const cli::IssueSprintCommands::Show& c) const { sprint_show(c.args, cfg, ctx); }
    void operator()(const cli::IssueSprintCommands::Set& c) const { sprint_set(c.args, cfg, ctx); }
    void operator()(const cli::IssueCommands::Tag& c) const { std::visit(*this, c.command.value); }
    void operator()(const cli::IssueTagCommands::Add& c) const { tag_add(c.args, cfg, ctx); }
    void operator()(const cli::IssueTagCommands::Remove& c) const { tag_remove(c.args, cfg, ctx); }
    void operator()(const cli::IssueCommands::Link& c) const { link(c.args, cfg, ctx); }
    // link and unlink share one argument type, so the chosen alternative, not the arguments,
    // decides whether a link is added or removed.
    void operator()(const cli::IssueCommands::Unlink& c) const { unlink(c.args, cfg, ctx); }
    void operator()(const cli::IssueCommands::Attachment& c) const { std::visit(*this, c.command.value); }
    void operator()(const cli::IssueAttachmentCommands::List& c) const { attachment_list(c.args, cfg, ctx); }
    void operator()(const cli::IssueAttachmentCommands::Add& c) const { attachment_add(c.args, cfg, ctx); }
    void operator()(const cli::IssueAttachmentCommands::Get& c) const { attachment_get(c.args, cfg, ctx); }
    void operator()(const cli::IssueAttachmentCommands::Remove& c) const { attachment_remove(c.args, cfg, ctx); }
    void operator()(const cli::IssueCommands::Apply& c) const { apply(c.args, cfg, ctx); }
    void operator()(const cli::IssueCommands::GetField& c) const { get_field(c.args, cfg, ctx); }
    void operator()(const cli::IssueCommands::SetField& c) const { set_field(c.args, cfg, ctx); }
    void operator()(const cli::IssueCommands::SetState& c) const { set_state(c.args, cfg, ctx); }
    void operator()(const cli::IssueCommands::SetEstimation& c) const { set_estimation(c.args, cfg, ctx); }
    void operator()(const cli::IssueCommands::DailySync& c) const { daily_sync(c.args, cfg, ctx); }
};

}  // namespace

void run(const cli::IssueCommands& command, const Context& ctx) {
    // The configuration is loaded once, before any subcommand runs; its error
    // ends the command unchanged.
    const ::vorn::config::Active active = ctx.active();
    std::visit(Route{active.config, ctx}, command.value);
}

}  // namespace vorn::commands::issue

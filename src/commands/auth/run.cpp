#include <iostream>

#include "commands/auth/auth.hpp"
#include "util/table.hpp"
#include "util/terminal.hpp"
#include "tracker/api/projects_users.hpp"
#include "tracker/json_codec.hpp"
#include "tracker/models/projects_users.hpp"

namespace vorn::commands::auth {

namespace {

void render_table(std::ostream& out, const std::vector<std::string>& header,
                  const std::vector<std::vector<std::string>>& rows) {
    table::Table t(header);
    for (const auto& row : rows) t.add_row(row);
    out << t.render(terminal::stdout_width());
}

struct Route {
    const Context& ctx;

    void operator()(const cli::AuthCommands::Login& c) const {
        login::run(c.args.base_url, ctx.config_path, ctx.instance, ctx.out, std::cerr, ctx.env);
    }
    void operator()(const cli::AuthCommands::List& c) const { list::run(c.args.json, ctx.out, &render_table, ctx.env); }
    void operator()(const cli::AuthCommands::Use& c) const {
        use_cmd::run(c.args.name, ctx.dry_run, ctx.quiet, ctx.out, ctx.env);
    }
    void operator()(const cli::AuthCommands::Logout& c) const {
        logout::run(c.args.name, c.args.force, ctx.dry_run, ctx.quiet, ctx.out, ctx.env);
    }
    void operator()(const cli::AuthCommands::Verify& c) const {
        // The current user of the tracker at `url`, through the same client
        // rule and client as every other tracker command.
        const verify::UserFetcher fetch_current_user = [this](const std::string& url, std::string_view token) {
            vorn::config::Config config;
            config.url = url;
            config.token.assign(token);
            const tracker::Client client = ctx.client(config);
            return tracker::json::to_json_value(tracker::api::get_user_me(client));
        };
        verify::run(c.args.json, ctx.quiet, ctx.config_path, ctx.instance, fetch_current_user, ctx.out, ctx.env);
    }
};

}  // namespace

void run(const cli::AuthCommands& command, const Context& ctx) { std::visit(Route{ctx}, command.value); }

}  // namespace vorn::commands::auth

/*
 * Routes each auth subcommand to its handler by visiting the command variant, passing the fields
 * of the shared Context each handler needs. Two routes supply helpers rather than plain values.
 * The List route passes a table renderer bound to the context width. The Verify route passes a
 * fetcher that builds a tracker client limited to its own origin, and turns a redirect to another
 * origin into a redirected_elsewhere error.
 */
#include <variant>

#include "commands/auth/auth.hpp"
#include "util/table.hpp"
#include "tracker/api/projects_users.hpp"
#include "tracker/api_error.hpp"
#include "tracker/client.hpp"
#include "tracker/json_codec.hpp"
#include "tracker/models/projects_users.hpp"

namespace vorn::commands::auth {

namespace {

// Rows keep the order given; with no width the table keeps its natural width.
void render_table(std::ostream& out, const std::vector<std::string>& header,
                  const std::vector<std::vector<std::string>>& rows, std::optional<std::size_t> width) {
    table::Table t(header);
    for (const auto& row : rows) t.add_row(row);
    out << t.render(width);
}

struct Route {
    const Context& ctx;

    void operator()(const cli::AuthCommands::Login& c) const {
        login::run(c.args.base_url, ctx.config_path, ctx.instance, ctx.out, ctx.err, ctx.env);
    }
    void operator()(const cli::AuthCommands::List& c) const {
        // Only the width is taken from the context, so list::run gets a renderer instead of the
        // whole Context.
        const auto render = [this](std::ostream& out, const std::vector<std::string>& header,
                                   const std::vector<std::vector<std::string>>& rows) {
            render_table(out, header, rows, ctx.width);
        };
        list::run(c.args.json, ctx.out, render, ctx.env);
    }
    void operator()(const cli::AuthCommands::Use& c) const {
        use_cmd::run(c.args.name, ctx.dry_run, ctx.quiet, ctx.out, ctx.env);
    }
    void operator()(const cli::AuthCommands::Logout& c) const {
        logout::run(c.args.name, c.args.force, ctx.dry_run, ctx.quiet, ctx.out, ctx.env);
    }
    void operator()(const cli::AuthCommands::Verify& c) const {
        // The current user of the tracker at `url`, through the tracker
        // client, which takes no answer from another origin: the token is
        // not sent there.
        const verify::UserFetcher fetch_current_user = [](const std::string& url, std::string_view token) {
            tracker::ClientOptions options;
            options.own_origin_only = true;
            const tracker::Client client(url, token, options);
            try {
                return tracker::json::to_json_value(tracker::api::get_user_me(client));
            } catch (const tracker::ApiError& e) {
                // Any failure that is not a client error, or is a client error other than
                // Redirected, is rethrown unchanged; only a redirect is reworded to name the
                // origin it went to.
                const tracker::ClientError* failed = e.client_error();
                const auto* elsewhere = failed ? std::get_if<tracker::ClientError::Redirected>(&failed->detail())
                                               : nullptr;
                if (!elsewhere) throw;
                throw redirected_elsewhere(url, elsewhere->origin);
            }
        };
        verify::run(c.args.json, ctx.quiet, ctx.config_path, ctx.instance, fetch_current_user, ctx.out, ctx.env);
    }
};

}  // namespace

// Every alternative in command.value needs a matching operator() in Route, or this visit does not
// compile.
void run(const cli::AuthCommands& command, const Context& ctx) { std::visit(Route{ctx}, command.value); }

}  // namespace vorn::commands::auth

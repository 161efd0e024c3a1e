/*
 * Implements the three `user` subcommands and their text forms. Each fetches through the tracker
 * client inside an error context, then prints either JSON or its own layout. Text lines pass user
 * fields through one_line, while the table receives the raw fields.
 */
#include "commands/user/user.hpp"

#include <fmt/core.h>

#include "commands/shared/print_json.hpp"
#include "util/error.hpp"
#include "util/table.hpp"
#include "util/terminal.hpp"
#include "tracker/api/projects_users.hpp"

namespace vorn::commands::user {

using terminal::one_line;

void print_user_line(const tracker::models::User& user, std::ostream& out) {
    if (user.fullName.empty()) out << one_line(user.login) << '\n';
    else out << fmt::format("{} ({})\n", one_line(user.login), one_line(user.fullName));
}

std::string users_table_text(const std::vector<tracker::models::User>& users,
                             std::optional<std::size_t> terminal_width) {
    table::Table t({"LOGIN", "FULL NAME", "EMAIL"});
    for (const auto& u : users) t.add_row({u.login, u.fullName, u.email});
    return t.render(terminal_width);
}

std::string user_details_text(const tracker::models::User& user) {
    return fmt::format("login:     {}\nfull name: {}\nemail:     {}\nbanned:    {}\nid:        {}\n",
                       one_line(user.login), one_line(user.fullName), one_line(user.email),
                       user.banned ? "true" : "false", one_line(user.id));
}

void me(const cli::UserMeArgs& args, const tracker::Client& client, const Context& ctx) {
    const auto user = with_context("fetch /users/me", [&] { return tracker::api::get_user_me(client); });
    if (args.json) print_json(ctx.out, user);
    else print_user_line(user, ctx.out);
}

void list(const cli::UserListArgs& args, const tracker::Client& client, const Context& ctx) {
    std::optional<std::string_view> query;
    // The optional view points into args, which outlives the request; without --query the list
    // call gets an empty optional.
    if (args.query) query = *args.query;
    const auto users = with_context("list users", [&] { return tracker::api::list_users(client, query, args.top); });
    if (args.json) print_json(ctx.out, users);
    else if (users.empty()) ctx.out << "No users matched.\n";
    else ctx.out << users_table_text(users, ctx.width);
}

void show(const cli::UserShowArgs& args, const tracker::Client& client, const Context& ctx) {
    // The requested login goes into the error context, so a failure names the user that was asked
    // for.
    const auto user = with_context(fmt::format("get user {}", args.login),
                                   [&] { return tracker::api::get_user(client, args.login); });
    if (args.json) print_json(ctx.out, user);
    else ctx.out << user_details_text(user);
}

}  // namespace vorn::commands::user

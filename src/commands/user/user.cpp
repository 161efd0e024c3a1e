#include "commands/user/user.hpp"

#include <type_traits>
#include <variant>

#include <fmt/core.h>

#include "commands/dispatch.hpp"
#include "util/error.hpp"
#include "util/table.hpp"
#include "util/terminal.hpp"
#include "tracker/api/projects_users.hpp"
#include "tracker/json_codec.hpp"

namespace vorn::commands::user {

namespace {

// A user or a list of users as pretty JSON; a failure is reported as it is,
// without a context of its own.
template <class T>
void print_json(const T& value, std::ostream& out) {
    std::string text;
    try {
        text = tracker::json::to_pretty_json(value);
    } catch (const nlohmann::ordered_json::exception& e) {
        throw Error(e.what());
    }
    out << text << '\n';
}

}  // namespace

void print_user_line(const tracker::models::User& user, std::ostream& out) {
    if (user.fullName.empty()) out << user.login << '\n';
    else out << fmt::format("{} ({})\n", user.login, user.fullName);
}

std::string users_table_text(const std::vector<tracker::models::User>& users, std::optional<std::size_t> terminal_width) {
    table::Table t({"LOGIN", "FULL NAME", "EMAIL"});
    for (const auto& u : users) t.add_row({u.login, u.fullName, u.email});
    return t.render(terminal_width);
}

std::string user_details_text(const tracker::models::User& user) {
    return fmt::format("login:     {}\nfull name: {}\nemail:     {}\nbanned:    {}\nid:        {}\n", user.login,
                       user.fullName, user.email, user.banned ? "true" : "false", user.id);
}

void me(const cli::UserMeArgs& args, const tracker::Client& client, std::ostream& out) {
    const auto user = with_context("fetch /users/me", [&] { return tracker::api::get_user_me(client); });
    if (args.json) print_json(user, out);
    else print_user_line(user, out);
}

void list(const cli::UserListArgs& args, const tracker::Client& client, std::ostream& out) {
    std::optional<std::string_view> query;
    if (args.query) query = *args.query;
    const auto users = with_context("list users", [&] { return tracker::api::list_users(client, query, args.top); });
    if (args.json) print_json(users, out);
    else if (users.empty()) out << "No users matched.\n";
    else out << users_table_text(users, terminal::stdout_width());
}

void show(const cli::UserShowArgs& args, const tracker::Client& client, std::ostream& out) {
    const auto user =
        with_context(fmt::format("get user {}", args.login), [&] { return tracker::api::get_user(client, args.login); });
    if (args.json) print_json(user, out);
    else out << user_details_text(user);
}

void run(const cli::UserCommands& command, const ::vorn::config::Config& cfg, std::ostream& out) {
    const tracker::Client client = client_from_cfg(cfg);
    std::visit(
        [&](const auto& sub) {
            using T = std::decay_t<decltype(sub)>;
            if constexpr (std::is_same_v<T, cli::UserCommands::Me>) me(sub.args, client, out);
            else if constexpr (std::is_same_v<T, cli::UserCommands::List>) list(sub.args, client, out);
            else show(sub.args, client, out);
        },
        command.value);
}

}  // namespace vorn::commands::user

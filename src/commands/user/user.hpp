#pragma once
// The `user` group: the token's own user, a filtered list of users, and one
// user by login.
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/args/user.hpp"
#include "commands/context.hpp"
#include "tracker/client.hpp"
#include "tracker/models/projects_users.hpp"

namespace vorn::commands::user {

// "login (Full Name)", or the login alone when the full name is empty; then a
// line break.
void print_user_line(const tracker::models::User& user, std::ostream& out);

// The table "LOGIN" | "FULL NAME" | "EMAIL", one row per user.
std::string users_table_text(const std::vector<tracker::models::User>& users,
                             std::optional<std::size_t> terminal_width);

// The five "label: value" lines of `user show`.
std::string user_details_text(const tracker::models::User& user);

void me(const cli::UserMeArgs& args, const tracker::Client& client, const Context& ctx);
void list(const cli::UserListArgs& args, const tracker::Client& client, const Context& ctx);
void show(const cli::UserShowArgs& args, const tracker::Client& client, const Context& ctx);

// The family's entry: the active configuration is loaded before the
// subcommand is looked at, then the client rule, then the subcommand.
void run(const cli::UserCommands& command, const Context& ctx);

}  // namespace vorn::commands::user

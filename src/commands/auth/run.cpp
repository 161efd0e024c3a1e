#include <type_traits>

#include "commands/auth/auth.hpp"
#include "commands/dispatch.hpp"
#include "runtime/flags.hpp"
#include "util/table.hpp"
#include "util/terminal.hpp"
#include "tracker/api/projects_users.hpp"
#include "tracker/json_codec.hpp"
#include "tracker/models.hpp"

namespace vorn::commands::auth {

namespace {

void render_table(std::ostream& out, const std::vector<std::string>& header,
                  const std::vector<std::vector<std::string>>& rows) {
    table::Table t(header);
    for (const auto& row : rows) t.add_row(row);
    out << t.render(terminal::stdout_width());
}

// The current user of the tracker at `url`, through the same client rule and
// client as every other tracker command.
nlohmann::ordered_json fetch_current_user(const std::string& url, std::string_view token) {
    vorn::config::Config config;
    config.url = url;
    config.token.assign(token);
    const tracker::Client client = client_from_cfg(config);
    return tracker::json::to_json_value(tracker::api::get_user_me(client));
}

}  // namespace

void run(const cli::AuthCommands& command, const std::optional<std::filesystem::path>& config_path,
         const std::optional<std::string>& instance, std::ostream& out, const vorn::Env& env) {
    std::visit(
        [&](const auto& sub) {
            using T = std::decay_t<decltype(sub)>;
            if constexpr (std::is_same_v<T, cli::AuthCommands::Login>) {
                login::run(sub.args.base_url, config_path, instance, &login::prompt_token, &login::check_token, out,
                           env);
            } else if constexpr (std::is_same_v<T, cli::AuthCommands::List>) {
                list::run(sub.args.json, out, &render_table, env);
            } else if constexpr (std::is_same_v<T, cli::AuthCommands::Use>) {
                use_cmd::run(sub.args.name, runtime::is_dry_run(), runtime::is_quiet(), out, env);
            } else if constexpr (std::is_same_v<T, cli::AuthCommands::Logout>) {
                logout::run(sub.args.name, sub.args.force, runtime::is_dry_run(), runtime::is_quiet(), out, env);
            } else {
                static_assert(std::is_same_v<T, cli::AuthCommands::Verify>);
                verify::run(sub.args.json, runtime::is_quiet(), config_path, instance, &fetch_current_user, out,
                            env);
            }
        },
        command.value);
}

}  // namespace vorn::commands::auth

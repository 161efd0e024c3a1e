/*
 * Confirms that the active configuration's token is accepted. It loads the configuration, applies
 * the url-and-token rule, then asks the caller's fetcher for the current user. The result is
 * printed as a JSON record or as one "OK" line.
 */
#include <fmt/core.h>

#include "commands/auth/auth.hpp"
#include "commands/context.hpp"
#include "commands/shared/print_json.hpp"
#include "util/error.hpp"

namespace vorn::commands::auth::verify {

void run(bool json, bool quiet, const std::optional<std::filesystem::path>& config_path,
         const std::optional<std::string>& instance, const UserFetcher& fetch_user, std::ostream& out,
         const vorn::Env& env) {
    const auto active = vorn::config::Config::load_active(config_path, instance, env);
    const auto& config = active.config;
    require_url_and_token(config);
    // This code makes no request itself: fetch_user comes from the caller (the Verify route builds
    // it), and any failure gets this step's label added.
    const nlohmann::ordered_json user = with_context("verify token against /api/users/me",
                                                     [&] { return fetch_user(config.url, config.token.expose()); });
    // JSON output is printed even under quiet; only the text line is suppressed.
    if (json) {
        nlohmann::ordered_json result;
        result["ok"] = true;
        result["instance"] = active.source.label();
        result["user"] = user;
        print_json(out, result);
        return;
    }
    if (quiet) return;
    // A missing login becomes an empty string, and fullName counts only when it is a string, so a
    // null or a number is treated as absent.
    const std::string login = user.value("login", "");
    std::optional<std::string> full_name;
    if (const auto it = user.find("fullName"); it != user.end() && it->is_string()) full_name = it->get<std::string>();
    out << fmt::format("OK: authenticated as {} on {} ({}).\n", display_name(login, full_name), config.url,
                       active.source.label());
}

}  // namespace vorn::commands::auth::verify

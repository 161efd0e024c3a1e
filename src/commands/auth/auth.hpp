#pragma once
// The `auth` family: login, and the instance commands list, use, logout and
// verify. Each subcommand is a function of plain inputs; verify's user fetch
// and the table renderer are passed in by the caller. The login asks for the
// token on the terminal and checks it itself.
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "cli/args/auth.hpp"
#include "commands/context.hpp"
#include "config/config.hpp"
#include "util/error.hpp"
#include "util/secret.hpp"

namespace vorn::commands::auth {

// The answer of the login check.
struct Me {
    std::string login;
    std::optional<std::string> full_name;
};

// "login (Full Name)", or the login alone when the full name is absent or empty.
std::string display_name(std::string_view login, const std::optional<std::string>& full_name);

// The failure of a check of the token whose answer came from `origin`, another
// origin than that of `base_url`, after a redirect: the token was not sent
// there, so that answer says nothing of it.
Error redirected_elsewhere(std::string_view base_url, std::string_view origin);

namespace login {

// White space removed at both ends, then every trailing "/".
std::string normalize_base_url(std::string_view text);
// "{base}/api/users/me?fields=login,fullName".
std::string check_url(std::string_view base_url);
// Reads the check's answer body. Throws the decode error (a missing `login`
// is named; a body that is not an object is "expected struct Me").
Me decode_me(std::string_view body);

// What the token check's single GET brought back.
struct CheckResponse {
    int status = 0;
    std::string status_text;          // the status with its reason phrase: "404 Not Found"
    std::optional<std::string> body;  // nothing when the body could not be read
    std::string body_error;           // why, when it could not
};
// Turns the answer into the user or the login's error messages.
Me interpret_check_response(std::string_view base_url, const CheckResponse& response);

// Where the new credentials go.
struct Target {
    vorn::config::Config config;
    vorn::config::ConfigSource source;
    // True when no default exists yet, so this instance becomes the default
    // once its file is saved.
    bool becomes_default = false;
};
// Chooses the target from --config, else --instance, else the name derived
// from the URL; reads the target file and the default pointer, writes nothing.
Target prepare_target(const std::optional<std::filesystem::path>& config_path,
                      const std::optional<std::string>& instance, const std::string& base_url, const vorn::Env& env);

// True for the names of this machine: "localhost" and the loopback addresses
// 127.0.0.0/8 and ::1 (IPv6 forms in brackets, as a URL writes them).
bool is_loopback_host(std::string_view host);
// The host that a token sent to `base_url` would reach unencrypted: the
// host of a plain http:// address that is not a loopback one (the whole
// address when it cannot be read); nothing for https:// and loopback.
std::optional<std::string> clear_text_host(std::string_view base_url);

// The hidden "API token: " prompt on the terminal.
Secret prompt_token();

// The token check itself: one GET of "{base}/api/users/me?fields=login,fullName"
// on a fresh HTTP client, never retried, with the token in Authorization and
// Accept "application/json". A request without an answer fails with the
// context "GET {url}"; an answer from another origin (redirected_elsewhere)
// fails whatever it says; any other answer is read by
// interpret_check_response.
Me check_token(const std::string& base_url, const Secret& token);
// "404 Not Found": the status and its standard reason phrase.
std::string status_with_reason(long status);

// The login: token asked (prompt_token), checked (check_token), saved, then
// the default pointer written when none exists; prints its lines whatever the
// quiet and dry-run flags say. Before the token is asked, a warning goes to
// `err` when the token would travel unencrypted (clear_text_host).
void run(std::string_view base_url, const std::optional<std::filesystem::path>& config_path,
         const std::optional<std::string>& instance, std::ostream& out, std::ostream& err, const vorn::Env& env);

}  // namespace login

namespace list {
using TableRenderer = std::function<void(std::ostream& out, const std::vector<std::string>& header,
                                         const std::vector<std::vector<std::string>>& rows)>;
void run(bool json, std::ostream& out, const TableRenderer& render_table, const vorn::Env& env);
}  // namespace list

namespace use_cmd {
void run(std::string_view name, bool dry_run, bool quiet, std::ostream& out, const vorn::Env& env);
}

namespace logout {
void run(const std::optional<std::string>& name, bool force, bool dry_run, bool quiet, std::ostream& out,
         const vorn::Env& env);
}

namespace verify {
// Fetches the current user for (url, token) and returns the user record as
// JSON (members id, login, fullName, email, banned).
using UserFetcher = std::function<nlohmann::ordered_json(const std::string& url, std::string_view token)>;
void run(bool json, bool quiet, const std::optional<std::filesystem::path>& config_path,
         const std::optional<std::string>& instance, const UserFetcher& fetch_user, std::ostream& out,
         const vorn::Env& env);
}  // namespace verify

// The family's entry: runs the chosen subcommand with the frame's --config and
// --instance (list, use and logout ignore both), the real prompt, token check,
// tracker client and table renderer, and the frame's quiet and dry-run flags.
void run(const cli::AuthCommands& command, const Context& ctx);

}  // namespace vorn::commands::auth

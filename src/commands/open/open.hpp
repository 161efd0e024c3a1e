#pragma once
// `vorn open`: the web address of an issue, optionally opened in the browser.
// Needs only the configured URL: no client, no request, no token.
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/args/open.hpp"
#include "commands/context.hpp"

namespace vorn::commands::open {

// "{url}/issue/{id}": every trailing "/" of the URL removed, the id as typed.
std::string issue_address(std::string_view url, std::string_view issue_id);

// The programs tried in turn to open an address: each non-empty entry of
// `browser_env` (the BROWSER variable: one program name or path per entry,
// entries separated by ":"), then xdg-open, then sensible-browser; each name
// once.
std::vector<std::string> browser_candidates(const std::optional<std::string>& browser_env);

// Starts the first of browser_candidates(browser_env) that can be started,
// with `address` as its one argument, without a shell, and does not wait for
// it. When none can, throws "spawn start {address}" caused by a message that
// names every program tried with the system's reason and how to get one.
void spawn_browser(const std::string& address, const std::optional<std::string>& browser_env);

// Prints the address of the active configuration's tracker; with --browser,
// only after the opener has started. Fails with "url not set; ..." when the
// configuration has no URL.
void run(const cli::OpenArgs& args, const Context& ctx);

}  // namespace vorn::commands::open

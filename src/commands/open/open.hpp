#pragma once
// `vorn open`: the web address of an issue, optionally opened in the browser.
// Needs only the configured URL: no client, no request, no token.
#include <ostream>
#include <string>
#include <string_view>

#include "cli/args/open.hpp"
#include "commands/context.hpp"

namespace vorn::commands::open {

// "{url}/issue/{id}": every trailing "/" of the URL removed, the id as typed.
std::string issue_address(std::string_view url, std::string_view issue_id);

// Starts the desktop's URL opener (xdg-open, found on PATH) with `address` as
// its one argument, without a shell, and does not wait for it. Throws
// "spawn start {address}" with the system's error as cause when it cannot be
// started.
void spawn_browser(const std::string& address);

// Prints the address of the active configuration's tracker; with --browser,
// only after the opener has started. Fails with "url not set; ..." when the
// configuration has no URL.
void run(const cli::OpenArgs& args, const Context& ctx);

}  // namespace vorn::commands::open

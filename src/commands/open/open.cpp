#include "commands/open/open.hpp"

#include <algorithm>

#include <fmt/core.h>

#include "tracker/client.hpp"
#include "util/error.hpp"
#include "util/process.hpp"

namespace vorn::commands::open {

std::string issue_address(std::string_view url, std::string_view issue_id) {
    return fmt::format("{}/issue/{}", tracker::trim_base_url(url), issue_id);
}

std::vector<std::string> browser_candidates(const std::optional<std::string>& browser_env) {
    std::vector<std::string> names;
    const auto add = [&](std::string_view name) {
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.emplace_back(name);
    };
    // Each entry names a program, taken whole: a value is never split into
    // words or handed to a shell.
    std::string_view rest = browser_env ? std::string_view(*browser_env) : std::string_view();
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        add(rest.substr(0, colon));
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    add("xdg-open");
    add("sensible-browser");
    return names;
}

namespace {

// "tried a, b (No such file or directory)" when every program failed alike,
// else each with its own reason.
std::string tried_text(const std::vector<std::pair<std::string, std::string>>& failures) {
    const bool alike = std::all_of(failures.begin(), failures.end(),
                                   [&](const auto& f) { return f.second == failures.front().second; });
    std::string text = "tried ";
    for (std::size_t i = 0; i < failures.size(); ++i) {
        if (i > 0) text += ", ";
        text += failures[i].first;
        if (!alike) text += fmt::format(" ({})", failures[i].second);
    }
    if (alike && !failures.empty()) text += fmt::format(" ({})", failures.front().second);
    return text;
}

}  // namespace

void spawn_browser(const std::string& address, const std::optional<std::string>& browser_env) {
    std::vector<std::pair<std::string, std::string>> failures;
    for (const std::string& program : browser_candidates(browser_env)) {
        try {
            // The address is one argument vector entry: no shell sees it, so
            // no character of it can become a command. The opener is not
            // waited for: it hands the address on and ends by itself.
            process::spawn_detached(program, {address});
            return;
        } catch (const Error& e) {
            failures.emplace_back(program, e.message());
        }
    }
    throw Error(fmt::format("no browser could be started: {}; install xdg-utils, or set BROWSER to the program "
                            "of your browser",
                            tried_text(failures)))
        .context(fmt::format("spawn start {}", address));
}

void run(const cli::OpenArgs& args, const Context& ctx) {
    const ::vorn::config::Active active = ctx.active();
    const ::vorn::config::Config& cfg = active.config;
    if (cfg.url.empty()) throw Error("url not set; run 'vorn auth login --base-url <url>'");
    const std::string address = issue_address(cfg.url, args.issue_id);
    if (args.browser) spawn_browser(address, ctx.env("BROWSER"));
    ctx.out << address << '\n';
}

}  // namespace vorn::commands::open

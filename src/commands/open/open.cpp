#include "commands/open/open.hpp"

#include <spawn.h>
#include <sys/types.h>

#include <cstring>
#include <vector>

#include <fmt/core.h>

#include "tracker/client.hpp"
#include "util/error.hpp"

extern char** environ;

namespace vorn::commands::open {

std::string issue_address(std::string_view url, std::string_view issue_id) {
    return fmt::format("{}/issue/{}", tracker::trim_base_url(url), issue_id);
}

void spawn_browser(const std::string& address) {
    // The address is one argument vector entry: no shell sees it, so no
    // character of it can become a command.
    static const char opener[] = "xdg-open";
    std::vector<char*> argv{const_cast<char*>(opener), const_cast<char*>(address.c_str()), nullptr};
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, opener, nullptr, nullptr, argv.data(), environ);
    if (rc != 0) throw Error(std::strerror(rc)).context(fmt::format("spawn start {}", address));
    // Not waited for: the opener hands the address to the browser and ends on
    // its own; this process ends right after printing.
}

void run(const cli::OpenArgs& args, const Context& ctx) {
    const ::vorn::config::Active active = ctx.active();
    const ::vorn::config::Config& cfg = active.config;
    if (cfg.url.empty()) throw Error("url not set; run 'vorn auth login --base-url <url>'");
    const std::string address = issue_address(cfg.url, args.issue_id);
    if (args.browser) spawn_browser(address);
    ctx.out << address << '\n';
}

}  // namespace vorn::commands::open

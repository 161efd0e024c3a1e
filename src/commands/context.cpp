#include "commands/context.hpp"

#include <iostream>

#include "cli/cli.hpp"
#include "runtime/flags.hpp"
#include "util/error.hpp"

namespace vorn::commands {

void require_url_and_token(const ::vorn::config::Config& cfg) {
    if (cfg.url.empty() || cfg.token.empty())
        throw Error("url and token must be set; run 'vorn auth login --base-url <url>'");
}

Context Context::for_process(const cli::Cli& cli) {
    return Context{
        .config_path = cli.config,
        .instance = cli.instance,
        .env = ::vorn::config::process_env(),
        .in = std::cin,
        .out = std::cout,
        .quiet = runtime::is_quiet(),
        .dry_run = runtime::is_dry_run(),
    };
}

::vorn::config::Active Context::active() const {
    return ::vorn::config::Config::load_active(config_path, instance, env);
}

tracker::Client Context::client(const ::vorn::config::Config& cfg) const {
    require_url_and_token(cfg);
    return tracker::Client(cfg.url, cfg.token.expose());
}

}  // namespace vorn::commands

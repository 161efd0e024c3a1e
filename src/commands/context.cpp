#include "commands/context.hpp"

#include <iostream>

#include <unistd.h>

#include "cli/cli.hpp"
#include "runtime/flags.hpp"
#include "util/error.hpp"
#include "util/fd_input.hpp"

namespace vorn::commands {

void require_url_and_token(const ::vorn::config::Config& cfg) {
    if (cfg.url.empty() || cfg.token.empty())
        throw Error("url and token must be set; run 'vorn auth login --base-url <url>'");
}

Context Context::for_process(const cli::Cli& cli) {
    // Read directly, so that a failed read of standard input is an error
    // rather than an empty answer.
    static fs::FdInput standard_input(STDIN_FILENO);
    return Context{
        .config_path = cli.config,
        .instance = cli.instance,
        .env = ::vorn::process_env(),
        .in = standard_input,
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

#pragma once
// The one place where the parsed command line becomes work: the top-level
// command word chooses a family's run function or a command run here.
#include "cli/cli.hpp"
#include "config/config.hpp"
#include "tracker/client.hpp"

namespace vorn::commands {

// Runs the chosen command, writing its output to standard output. Throws the
// command's error unchanged; the dispatcher adds no context of its own.
void dispatch(cli::Cli cli);

// The client rule, applied before the first request of every command that
// talks to the tracker: both url and token must be set, else
// "url and token must be set; run 'vorn auth login --base-url <url>'".
// Values are taken as stored (no trimming, no check of the URL's form).
void require_url_and_token(const vorn::config::Config& config);
// The rule, then the tracker client built from the url and the token.
tracker::Client client_from_cfg(const vorn::config::Config& config);

}  // namespace vorn::commands

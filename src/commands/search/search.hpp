#pragma once
// `vorn search`: a raw tracker search in the server's order, one line per
// issue ("ID<tab>summary") or the issue records as JSON.
#include <ostream>
#include <string>
#include <vector>

#include "cli/args/search.hpp"
#include "commands/context.hpp"
#include "tracker/client.hpp"

namespace vorn::commands::search {

// The words joined by one blank, each unchanged; no words give "".
std::string search_text(const std::vector<std::string>& words);

// The command body against a ready client.
void search(const cli::SearchArgs& args, const tracker::Client& client, const Context& ctx);

// The active configuration, the client rule, then the body.
void run(const cli::SearchArgs& args, const Context& ctx);

}  // namespace vorn::commands::search

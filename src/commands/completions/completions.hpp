#pragma once
// `vorn completions`: the completion script of the whole command tree for
// one shell.
#include "cli/args/completions.hpp"
#include "commands/context.hpp"

namespace vorn::commands::completions {

// Writes the script; a failed write of the output is an error.
void run(const cli::CompletionsArgs& args, const Context& ctx);

}  // namespace vorn::commands::completions

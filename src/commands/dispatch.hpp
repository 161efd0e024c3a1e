#pragma once
// The one place where the parsed command line becomes work: the top-level
// command word chooses its family's entry.
#include "cli/cli.hpp"

namespace vorn::commands {

// Runs the chosen command in the process's frame (standard input and output,
// the process environment, the process-wide flags). Throws the command's
// error unchanged; the dispatcher adds no context of its own.
void dispatch(cli::Cli cli);

}  // namespace vorn::commands

/*
 * Writes the completion script for the chosen shell, then flushes and checks the stream, so a
 * failed write becomes an error.
 */
#include "commands/completions/completions.hpp"

#include "cli/cli.hpp"
#include "util/error.hpp"

namespace vorn::commands::completions {

void run(const cli::CompletionsArgs& args, const Context& ctx) {
    cli::write_completions(args.shell, ctx.out);
    ctx.out.flush();
    if (!ctx.out) throw Error("write the completion script to standard output");
}

}  // namespace vorn::commands::completions

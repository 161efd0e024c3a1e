/*
 * Entry point for every command. It builds the process Context from the parsed command line, then
 * visits the top-level command variant. Each alternative is forwarded to its family's run, with
 * that command's arguments or subcommand plus the shared Context. Once the command returns,
 * standard output is finished, so a failed write surfaces as an error rather than a silent
 * success.
 */
#include "commands/dispatch.hpp"

#include "commands/article/article.hpp"
#include "commands/auth/auth.hpp"
#include "commands/board/board.hpp"
#include "commands/completions/completions.hpp"
#include "commands/config/config_commands.hpp"
#include "commands/context.hpp"
#include "commands/issue/issue.hpp"
#include "commands/list/list.hpp"
#include "commands/open/open.hpp"
#include "commands/project/project.hpp"
#include "commands/search/search.hpp"
#include "commands/sprint/sprint.hpp"
#include "commands/user/user.hpp"
#include "commands/version/version.hpp"
#include "commands/work/work.hpp"

namespace vorn::commands {

namespace {

using cli::Commands;

// One line per command word, in help order.
struct Router {
    // A reference is enough: the Context lives in dispatch for the whole visit.
    const Context& ctx;

    void operator()(const Commands::Auth& c) const { auth::run(c.command, ctx); }
    void operator()(const Commands::List& c) const { list::run(c.args, ctx); }
    void operator()(const Commands::Board& c) const { board::run(c.command, ctx); }
    void operator()(const Commands::Sprint& c) const { sprint::run(c.command, ctx); }
    void operator()(const Commands::Issue& c) const { issue::run(c.command, ctx); }
    void operator()(const Commands::Config& c) const { config::run(c.command, ctx); }
    void operator()(const Commands::Work& c) const { work::run(c.command, ctx); }
    void operator()(const Commands::User& c) const { user::run(c.command, ctx); }
    void operator()(const Commands::Project& c) const { project::run(c.command, ctx); }
    void operator()(const Commands::Article& c) const { article::run(c.command, ctx); }
    void operator()(const Commands::Open& c) const { open::run(c.args, ctx); }
    void operator()(const Commands::Search& c) const { search::run(c.args, ctx); }
    void operator()(const Commands::Completions& c) const { completions::run(c.args, ctx); }
    void operator()(const Commands::Version& c) const { version::run(c.command, ctx); }
};

}  // namespace

void dispatch(cli::Cli cli) {
    // for_process reads the process-wide quiet and dry-run flags, so those must be installed
    // before dispatch is called.
    const Context ctx = Context::for_process(cli);
    std::visit(Router{ctx}, cli.commands.value);
    // This is reached only when the command returns normally; a thrown error skips it. It throws
    // on a failed write, except for a reader that closed the pipe.
    finish_standard_output();
}

}  // namespace vorn::commands

#include "commands/article/article.hpp"

namespace vorn::commands::article {

namespace {

// One overload per alternative, so a subcommand without a route does not
// compile.
struct Route {
    const Context& ctx;

    void operator()(const cli::ArticleCommands::List& c) const { list(c.args, ctx); }
    void operator()(const cli::ArticleCommands::Inspect& c) const { inspect(c.args, ctx); }
    void operator()(const cli::ArticleCommands::Pull& c) const { pull(c.args, ctx); }
    void operator()(const cli::ArticleCommands::Push& c) const { push(c.args, ctx); }
    void operator()(const cli::ArticleCommands::Create& c) const { create(c.args, ctx); }
    void operator()(const cli::ArticleCommands::Delete& c) const { delete_article(c.args, ctx); }
};

}  // namespace

void run(const cli::ArticleCommands& command, const Context& ctx) { std::visit(Route{ctx}, command.value); }

}  // namespace vorn::commands::article

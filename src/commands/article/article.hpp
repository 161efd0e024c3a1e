#pragma once
// The `article` family: knowledge-base articles listed, inspected, pulled to and
// pushed from local Markdown files, created and deleted.
//
// The family routes the chosen subcommand to one function per subcommand,
// each in its own file. A subcommand begins by loading the active
// configuration (ctx.active(); its error ends the command unchanged) and, when
// it talks to the tracker, applies the client rule (ctx.client(cfg)).
#include "cli/args/article.hpp"
#include "commands/context.hpp"

namespace vorn::commands::article {

// The family's entry.
void run(const cli::ArticleCommands& command, const Context& ctx);

void list(const cli::ArticleListArgs& args, const Context& ctx);
void inspect(const cli::ArticleInspectArgs& args, const Context& ctx);
void pull(const cli::ArticlePullArgs& args, const Context& ctx);
void push(const cli::ArticlePushArgs& args, const Context& ctx);
void create(const cli::ArticleCreateArgs& args, const Context& ctx);
void delete_article(const cli::ArticleDeleteArgs& args, const Context& ctx);

}  // namespace vorn::commands::article

/*
 * Deletes one knowledge-base article by the id given on the command line. It applies the client
 * rule, then stops at a dry run, then asks for confirmation, and only then sends the request.
 */
#include "commands/article/article.hpp"

#include <fmt/core.h>

#include "commands/shared/confirm.hpp"
#include "commands/shared/status_line.hpp"
#include "tracker/api/articles.hpp"
#include "util/error.hpp"

namespace vorn::commands::article {

void delete_article(const cli::ArticleDeleteArgs& args, const ::vorn::config::Config& cfg, const Context& ctx) {
    const tracker::Client client = ctx.client(cfg);
    // A dry run returns before the prompt, so it neither asks nor sends; the client rule has still
    // been applied.
    if (ctx.dry_run) {
        status_line(ctx, fmt::format("DRY-RUN: would DELETE /api/articles/{}", args.article_id));
        return;
    }
    // --yes skips the prompt. A refused answer returns with nothing sent.
    if (!args.yes && !confirm(ctx, fmt::format("Delete article {}? [y/N] ", args.article_id))) {
        // Printed also under --quiet: the command did not do what was asked.
        ctx.out << "Aborted.\n";
        return;
    }
    with_context(fmt::format("delete article {}", args.article_id),
                 [&] { tracker::api::delete_article(client, args.article_id); });
    // Reached only when the delete call did not throw.
    status_line(ctx, fmt::format("Deleted article {}.", args.article_id));
}

}  // namespace vorn::commands::article

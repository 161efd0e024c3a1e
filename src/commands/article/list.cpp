/*
 * Lists articles for the given project, query and top limit. The result is printed as JSON, as "No
 * articles." when the list is empty, or as a table fitted to ctx.width with one row per article.
 */
#include "commands/article/article.hpp"

#include "commands/shared/print_json.hpp"
#include "output/output.hpp"
#include "tracker/api/articles.hpp"
#include "util/error.hpp"
#include "util/table.hpp"

namespace vorn::commands::article {

void list(const cli::ArticleListArgs& args, const ::vorn::config::Config& cfg, const Context& ctx) {
    const tracker::Client client = ctx.client(cfg);
    const auto articles = with_context("list articles", [&] {
        return tracker::api::list_articles(client, args.project, args.query, args.top);
    });
    if (args.json) {
        print_json(ctx.out, articles);
        return;
    }
    // This check comes after the JSON branch, so JSON output is produced even for an empty result.
    if (articles.empty()) {
        ctx.out << "No articles.\n";
        return;
    }
    table::Table t({"ID", "SUMMARY", "PROJECT", "PARENT", "UPDATED"});
    t.set_summary_column(1);
    for (const auto& a : articles) {
        std::string parent;
        if (a.parentArticle)
            parent = a.parentArticle->idReadable.empty() ? a.parentArticle->id : a.parentArticle->idReadable;
        t.add_row({display_id(a), a.summary, a.project ? a.project->shortName : std::string(), std::move(parent),
                   output::format_millis(a.updated)});
    }
    ctx.out << t.render(ctx.width);
}

}  // namespace vorn::commands::article

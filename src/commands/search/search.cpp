/*
 * Implements `vorn search` through the shared Context. run loads the active configuration and
 * builds the client with ctx.client. search joins the words, fetches the issues under the context
 * "search", and prints JSON via print_json, a no-match line, or one escaped "ID<tab>summary" line
 * per issue.
 */
#include "commands/search/search.hpp"

#include <fmt/core.h>

#include "commands/shared/print_json.hpp"
#include "util/error.hpp"
#include "util/terminal.hpp"
#include "tracker/api/issues_read.hpp"

namespace vorn::commands::search {

std::string search_text(const std::vector<std::string>& words) {
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) text += ' ';
        text += words[i];
    }
    return text;
}

void search(const cli::SearchArgs& args, const tracker::Client& client, const Context& ctx) {
    const std::string text = search_text(args.query);
    const auto issues = with_context("search", [&] {
        // When args.top tests true, one page sized by it is requested; otherwise fetch_issues is
        // used.
        return args.top ? tracker::api::fetch_issues_page(client, text, args.top, std::nullopt)
                        : tracker::api::fetch_issues(client, text);
    });
    if (args.json) {
        print_json(ctx.out, issues);
        return;
    }
    if (issues.empty()) {
        ctx.out << fmt::format("No issues match `{}`.\n", text);
        return;
    }
    // One issue, one line: a line break or tab in a summary cannot forge a row.
    using terminal::Breaks;
    // The id is escaped as well as the summary, since both come from the server.
    for (const auto& issue : issues)
        ctx.out << terminal::escape(issue.idReadable, Breaks::Escape) << '\t'
                << terminal::escape(issue.summary, Breaks::Escape) << '\n';
}

void run(const cli::SearchArgs& args, const Context& ctx) {
    const ::vorn::config::Active active = ctx.active();
    const tracker::Client client = ctx.client(active.config);
    search(args, client, ctx);
}

}  // namespace vorn::commands::search

/*
 * Runs a tracker search for the query words joined by blanks, with a client from client_from_cfg,
 * writing to a plain stream. Output is the issues as pretty JSON, a no-match line, or one
 * "ID<tab>summary" line per issue with both fields written as received.
 */
#include "commands/search.hpp"

#include <fmt/core.h>

#include "commands/dispatch.hpp"
#include "util/error.hpp"
#include "tracker/api/issues_read.hpp"
#include "tracker/json_codec.hpp"

namespace vorn::commands::search {

std::string search_text(const std::vector<std::string>& words) {
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) text += ' ';
        text += words[i];
    }
    return text;
}

void search(const cli::SearchArgs& args, const tracker::Client& client, std::ostream& out) {
    const std::string text = search_text(args.query);
    const auto issues = with_context("search", [&] {
        // When args.top tests true, one page sized by it is fetched; otherwise fetch_issues is
        // used.
        return args.top ? tracker::api::fetch_issues_page(client, text, args.top, std::nullopt)
                        : tracker::api::fetch_issues(client, text);
    });
    if (args.json) {
        std::string document;
        try {
            document = tracker::json::to_pretty_json(issues);
        } catch (const nlohmann::ordered_json::exception& e) {
            throw Error(e.what());
        }
        out << document << '\n';
        return;
    }
    if (issues.empty()) {
        out << fmt::format("No issues match `{}`.\n", text);
        return;
    }
    for (const auto& issue : issues) out << issue.idReadable << '\t' << issue.summary << '\n';
}

void run(const cli::SearchArgs& args, const ::vorn::config::Config& cfg, std::ostream& out) {
    const tracker::Client client = client_from_cfg(cfg);
    search(args, client, out);
}

}  // namespace vorn::commands::search

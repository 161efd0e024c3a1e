/*
 * Fetches one article and prints it either as JSON or as a text view. The text view has a header
 * line with the display id and summary, a Fields block whose lines are laid out by print_field,
 * and a Content block. render splits the content into lines with content_lines and shows at most
 * kPreviewLines of them unless full is set, then says how many lines were left out.
 */
#include "commands/article/article.hpp"

#include <fmt/core.h>

#include "commands/shared/print_json.hpp"
#include "output/output.hpp"
#include "tracker/api/articles.hpp"
#include "util/error.hpp"
#include "util/terminal.hpp"

namespace vorn::commands::article {

namespace {

// Content longer than this many lines is cut in the text view unless --full is given.
constexpr std::size_t kPreviewLines = 20;
using terminal::one_line;

// Two spaces, "{label}:" padded to 12 columns, a blank and the value ("N/A"
// when empty).
void print_field(std::ostream& out, std::string_view label, std::string_view value) {
    // Example: label "Tags" becomes "Tags:" padded to 12 columns, so the line reads "  Tags:"
    // followed by eight blanks, one more blank, then the value passed through one_line.
    out << "  " << fmt::format("{:<12}", fmt::format("{}:", label)) << ' ' << (value.empty() ? "N/A" : one_line(value))
        << '\n';
}

// Lines cut at line feeds, a carriage return before one dropped; a final
// line feed starts no further line.
std::vector<std::string_view> content_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        // Only a carriage return directly before a line feed is dropped. Example: "a\r\nb\n" gives
        // "a" and "b", and the final line feed adds no empty third line. A lone "\r" at the very
        // end, with no line feed after it, is kept.
        if (lf != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (lf == std::string_view::npos) break;
        text.remove_prefix(lf + 1);
    }
    return lines;
}

}  // namespace

void render(const tracker::models::Article& a, bool full, std::ostream& out) {
    out << one_line(display_id(a)) << ": " << one_line(a.summary) << "\n\nFields:\n";

    std::string project;
    // With no project the field stays empty and prints as N/A. With an empty name only the short
    // name is shown.
    if (a.project)
        project = a.project->name.empty() ? a.project->shortName
                                          : fmt::format("{} ({})", a.project->name, a.project->shortName);
    std::string parent;
    if (a.parentArticle) {
        const auto& p = *a.parentArticle;
        // The readable id is preferred, and the raw id is the fallback. A non-empty summary is
        // added in parentheses.
        parent = p.idReadable.empty() ? p.id : p.idReadable;
        if (!p.summary.empty()) parent += " (" + p.summary + ")";
    }
    std::string tags;
    for (const auto& tag : a.tags) {
        if (!tags.empty()) tags += ", ";
        tags += tag.name;
    }
    print_field(out, "Project", project);
    print_field(out, "Parent", parent);
    print_field(out, "Updated", output::format_millis(a.updated));
    print_field(out, "Created", output::format_millis(a.created));
    print_field(out, "Tags", tags);
    print_field(out, "Internal ID", a.id);

    out << "\nContent:\n";
    if (a.content.empty()) {
        out << "  (empty)\n";
        return;
    }
    const auto lines = content_lines(a.content);
    // Example: 25 lines without full shows 20 lines, then the note "... (5 more lines, ...)".
    const std::size_t shown = full ? lines.size() : std::min(lines.size(), kPreviewLines);
    for (std::size_t i = 0; i < shown; ++i) out << "  " << lines[i] << '\n';
    if (shown < lines.size())
        out << fmt::format("  ... ({} more lines, pass --full or `vorn article pull` to read the rest)\n",
                           lines.size() - shown);
}

void inspect(const cli::ArticleInspectArgs& args, const ::vorn::config::Config& cfg, const Context& ctx) {
    const tracker::Client client = ctx.client(cfg);
    const auto article = with_context(fmt::format("inspect article {}", args.article_id),
                                      [&] { return tracker::api::get_article(client, args.article_id); });
    if (args.json) {
        print_json(ctx.out, article);
        return;
    }
    render(article, args.full, ctx.out);
}

}  // namespace vorn::commands::article

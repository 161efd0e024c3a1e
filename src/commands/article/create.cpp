#include "commands/article/article.hpp"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "commands/shared/status_line.hpp"
#include "tracker/api/articles.hpp"
#include "util/error.hpp"
#include "util/interrupt.hpp"
#include "util/terminal.hpp"
#include "util/text.hpp"

namespace vorn::commands::article {

namespace {

constexpr std::size_t kHeadingLines = 50;

bool is_blank(std::string_view text) { return text::trim_space(text).empty(); }

// The first "# Heading" among the first lines of the body, trimmed.
std::optional<std::string> first_heading(std::string_view body) {
    for (std::size_t n = 0; n < kHeadingLines && !body.empty(); ++n) {
        const std::size_t lf = body.find('\n');
        std::string_view line = body.substr(0, lf);
        if (lf != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        body.remove_prefix(lf == std::string_view::npos ? body.size() : lf + 1);
        const std::string_view stripped = text::trim_space(line);
        if (!stripped.starts_with("# ")) continue;
        const std::string_view title = text::trim_space(stripped.substr(2));
        if (!title.empty()) return std::string(title);
    }
    return std::nullopt;
}

}  // namespace

std::string resolve_project(const cli::ArticleCreateArgs& args,
                            const std::optional<frontmatter::ArticleFrontmatter>& fm) {
    if (args.project && !args.project->empty()) return *args.project;
    if (fm && !fm->project.empty()) return fm->project;
    throw Error("project short name is required: pass --project or set `project:` in the file's frontmatter");
}

std::optional<std::string> resolve_parent(const cli::ArticleCreateArgs& args,
                                          const std::optional<frontmatter::ArticleFrontmatter>& fm) {
    if (args.parent && !args.parent->empty()) return args.parent;
    if (fm && !fm->parent.empty()) return fm->parent;
    return std::nullopt;
}

std::string resolve_summary(const cli::ArticleCreateArgs& args,
                            const std::optional<frontmatter::ArticleFrontmatter>& fm, std::string_view body) {
    if (args.summary && !is_blank(*args.summary)) return *args.summary;
    if (fm && !is_blank(fm->summary)) return fm->summary;
    if (auto heading = first_heading(body)) return std::move(*heading);
    throw Error(
        "article summary is required: pass --summary, set `summary:` in the file's frontmatter, or start the body "
        "with a `# Heading` line");
}

void create(const cli::ArticleCreateArgs& args, const ::vorn::config::Config& cfg, const Context& ctx) {
    const tracker::Client client = ctx.client(cfg);
    const std::string shown = args.file.string();
    const std::string text = read_article_file(args.file);

    // A file whose text, leading white space aside, starts with "---" is
    // taken to have a front matter and must then have the full layout.
    std::optional<frontmatter::ArticleFrontmatter> fm;
    std::string body;
    if (text::trim_space(text).starts_with("---")) {
        auto file = with_context(fmt::format("parse frontmatter in {}", shown),
                                 [&] { return frontmatter::read(text); });
        fm = std::move(file.frontmatter);
        body = std::move(file.body);
    } else {
        body = text;
    }

    const std::string project = resolve_project(args, fm);
    const std::optional<std::string> parent = resolve_parent(args, fm);
    const std::string summary = resolve_summary(args, fm, body);

    if (ctx.dry_run) {
        status_line(ctx, fmt::format("DRY-RUN: would POST /api/articles for project '{}' with summary '{}'", project,
                                     summary));
        return;
    }

    // The lookups (the project's id, and the parent's when it is not a
    // database id) only read: a signal during them ends the run at once, and
    // nothing has been sent.
    const auto prepared = with_context("create article", [&] {
        return tracker::api::prepare_article(client, project, summary, body, parent);
    });

    // Ctrl-C between the request and the write-back would leave an article
    // the file does not name; the signal waits until the file says which.
    interrupt::HoldSignals hold;
    const auto created = with_context("create article", [&] { return tracker::api::create_article(client, prepared); });
    // From here on the article exists: an error must say so, and give its id,
    // or the user would create it a second time.
    with_context(fmt::format("article {} was created on the tracker (id {}), but {} keeps no front matter for it; "
                             "running `vorn article create` on the file again would make a second article",
                             terminal::one_line(display_id(created)), terminal::one_line(created.id), shown),
                 [&] {
                     const std::string new_text =
                         frontmatter::write(frontmatter::ArticleFrontmatter::from_article(created), body);
                     if (!write_back(args.file, text, new_text))
                         throw make_error(
                             "{} changed while the article was being created; the file keeps your "
                             "newer edits",
                             shown);
                 });

    nlohmann::ordered_json result;
    result["action"] = "article_create";
    result["id"] = created.id;
    result["id_readable"] = created.idReadable;
    result["summary"] = created.summary;
    result["project"] = project;
    result["file"] = shown;
    result["ok"] = true;
    const std::string line = fmt::format("Created article {}: {} (frontmatter written back to {})",
                                         terminal::one_line(display_id(created)), terminal::one_line(created.summary),
                                         shown);
    // A signal kept meanwhile ends the run here, but only once the run has
    // said which article it made: the user must not take it for undone.
    hold.release([&] { report(ctx, args.json, result, line, true); });
    report(ctx, args.json, result, line, false);
}

}  // namespace vorn::commands::article

#include "commands/article/article.hpp"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "commands/shared/status_line.hpp"
#include "tracker/api/articles.hpp"
#include "util/error.hpp"
#include "util/interrupt.hpp"
#include "util/terminal.hpp"

namespace vorn::commands::article {

void push(const cli::ArticlePushArgs& args, const ::vorn::config::Config& cfg, const Context& ctx) {
    const tracker::Client client = ctx.client(cfg);
    const std::string shown = args.file.string();
    const std::string text = read_article_file(args.file);
    const auto file = with_context(fmt::format("parse frontmatter in {}", shown),
                                   [&] { return frontmatter::read(text); });
    const auto& fm = file.frontmatter;
    if (fm.id.empty())
        throw Error(
            "frontmatter is missing `id:`; cannot push without an article id. Use `vorn article create` for new "
            "articles.");

    // Compared byte for byte: a hash stored in another case never matches.
    const bool body_unchanged = frontmatter::sha256_hex(file.body) == fm.content_sha256;

    if (ctx.dry_run) {
        status_line(ctx, body_unchanged
                             ? fmt::format("DRY-RUN: body unchanged for {} ({}); would skip POST",
                                           terminal::one_line(fm.id), shown)
                             : fmt::format("DRY-RUN: would POST /api/articles/{} with updated content from {}",
                                           terminal::one_line(fm.id), shown));
        return;
    }

    const auto remote = with_context(fmt::format("fetch remote article {} for stale check", terminal::one_line(fm.id)),
                                     [&] { return tracker::api::get_article(client, fm.id); });
    if (remote.updated > fm.updated && !args.ignore_stale)
        throw make_error(
            "remote article {} was updated after local snapshot (remote: {}, local: {}); pass --ignore-stale to push "
            "anyway",
            terminal::one_line(fm.id), remote.updated, fm.updated);
    if (body_unchanged && fm.summary == remote.summary) {
        status_line(ctx, fmt::format("No changes to push for {} ({}).", terminal::one_line(fm.id), shown));
        return;
    }

    // Ctrl-C between the request and the write-back would leave a front
    // matter that no longer describes the tracker's version; the signal waits.
    interrupt::HoldSignals hold;
    const auto updated = with_context(fmt::format("update article {}", terminal::one_line(fm.id)), [&] {
        return tracker::api::update_article(client, fm.id, fm.summary, file.body);
    });
    // The new front matter describes the tracker's answer; the body stays the
    // local one, byte for byte.
    if (!write_back(args.file, text,
                    frontmatter::write(frontmatter::ArticleFrontmatter::from_article(updated), file.body)))
        throw make_error(
            "{} changed while it was being pushed: the tracker now holds the pushed version of {}, and the file "
            "keeps your newer edits (front matter not updated); push again with --ignore-stale to send them",
            shown, terminal::one_line(display_id(updated)));

    nlohmann::ordered_json result;
    result["action"] = "article_push";
    result["id"] = updated.id;
    result["id_readable"] = updated.idReadable;
    result["summary"] = updated.summary;
    result["updated"] = updated.updated;
    result["file"] = shown;
    result["ok"] = true;
    const std::string line = fmt::format("Pushed {} ({} bytes) to {}.", shown, file.body.size(),
                                         terminal::one_line(updated.idReadable));
    // A signal kept meanwhile ends the run here, but only once the run has
    // said which article it changed: the user must not take it for undone.
    hold.release([&] { report(ctx, args.json, result, line, true); });
    report(ctx, args.json, result, line, false);
}

}  // namespace vorn::commands::article

#include "commands/article/article.hpp"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "commands/shared/status_line.hpp"
#include "tracker/api/articles.hpp"
#include "util/error.hpp"
#include "util/fs.hpp"
#include "util/terminal.hpp"
#include "util/text.hpp"

namespace vorn::commands::article {

namespace {

// True for a byte or character that has no business in a file name made
// from tracker data: C0 controls, DEL and the C1 controls (U+0080..U+009F).
bool holds_control(std::string_view name) {
    for (std::size_t pos = 0; pos < name.size();) {
        const text::Char ch = text::char_at(name, pos);
        if (ch.value < 0x20 || (ch.value >= 0x7F && ch.value <= 0x9F)) return true;
        pos += ch.length;
    }
    return false;
}

}  // namespace

std::filesystem::path default_out_path(std::string_view id_readable, std::string_view id) {
    const std::string_view name = id_readable.empty() ? id : id_readable;
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string_view::npos ||
        holds_control(name)) {
        // Quoted and escaped: the id came from the tracker and may hold
        // terminal controls.
        const std::string shown =
            nlohmann::json(std::string(name)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        throw make_error("the article id {} cannot be used as a file name; pass --out <path>", shown);
    }
    return std::filesystem::path(fmt::format("{}.md", name));
}

void pull(const cli::ArticlePullArgs& args, const ::vorn::config::Config& cfg, const Context& ctx) {
    const tracker::Client client = ctx.client(cfg);
    const auto article = with_context(fmt::format("fetch article {}", args.article_id),
                                      [&] { return tracker::api::get_article(client, args.article_id); });
    const std::filesystem::path target = args.out ? *args.out : default_out_path(article.idReadable, article.id);
    const std::string shown = target.string();

    if (ctx.dry_run) {
        status_line(ctx, fmt::format("DRY-RUN: would write article {} to {}", terminal::one_line(display_id(article)),
                                     shown));
        return;
    }

    const std::string text = frontmatter::write(frontmatter::ArticleFrontmatter::from_article(article),
                                                article.content);

    if (args.overwrite) {
        with_context(fmt::format("write {}", shown), [&] { fs::write_atomic(target, text, fs::Access::Keep); });
    } else {
        // Created exclusively: anything already at the path, a dangling link
        // included, is left alone, and nothing is written through a link.
        const bool created = with_context(fmt::format("write {}", shown), [&] { return fs::create_new(target, text); });
        if (!created) throw make_error("{} already exists; pass --overwrite to replace it", shown);
    }
    status_line(ctx, fmt::format("Pulled article {} to {}", terminal::one_line(display_id(article)), shown));
}

}  // namespace vorn::commands::article

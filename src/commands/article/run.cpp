#include "commands/article/article.hpp"

#include "util/error.hpp"
#include "util/fs.hpp"
#include "util/text.hpp"

namespace vorn::commands::article {

namespace {

// One overload per alternative, so a subcommand without a route does not
// compile.
struct Route {
    const ::vorn::config::Config& cfg;
    const Context& ctx;

    void operator()(const cli::ArticleCommands::List& c) const { list(c.args, cfg, ctx); }
    void operator()(const cli::ArticleCommands::Inspect& c) const { inspect(c.args, cfg, ctx); }
    void operator()(const cli::ArticleCommands::Pull& c) const { pull(c.args, cfg, ctx); }
    void operator()(const cli::ArticleCommands::Push& c) const { push(c.args, cfg, ctx); }
    void operator()(const cli::ArticleCommands::Create& c) const { create(c.args, cfg, ctx); }
    void operator()(const cli::ArticleCommands::Delete& c) const { delete_article(c.args, cfg, ctx); }
};

}  // namespace

void run(const cli::ArticleCommands& command, const Context& ctx) {
    // Loaded before the subcommand is looked at; its error ends the command
    // unchanged.
    const ::vorn::config::Active active = ctx.active();
    std::visit(Route{active.config, ctx}, command.value);
}

std::string display_id(const tracker::models::Article& article) {
    return article.idReadable.empty() ? article.id : article.idReadable;
}

bool write_back(const std::filesystem::path& path, std::string_view as_read, std::string_view text) {
    return with_context(fmt::format("rewrite {}", path.string()), [&] {
        // The request took a while; the user may have saved the file since.
        // (A save between this read and the rename is not caught: that
        // window is microseconds, not the seconds of a request.)
        if (fs::read_file(path) != as_read) return false;
        fs::write_atomic(path, text, fs::Access::Keep);
        return true;
    });
}

std::string read_article_file(const std::filesystem::path& path) {
    return with_context(fmt::format("read {}", path.string()), [&] {
        std::string text = fs::read_file(path);
        if (!text::is_valid_utf8(text)) throw Error("stream did not contain valid UTF-8");
        return text;
    });
}

}  // namespace vorn::commands::article

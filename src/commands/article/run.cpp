#include "commands/article/article.hpp"

#include <cstddef>
#include <filesystem>
#include <system_error>

#include "commands/shared/print_json.hpp"
#include "commands/shared/status_line.hpp"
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
        // window is microseconds, not the seconds of a request.) Read as the
        // first read was, so that this step stays bounded within its signal
        // hold: a FIFO or a device put at the path meanwhile is refused
        // before it is opened, a file grown past the limit as soon as that is
        // known, and neither is the file that was read. A file that is gone
        // is the system's error.
        std::string now;
        try {
            now = fs::read_regular_file(path, kMaxArticleBytes);
        } catch (const Error&) {
            if (!fs::exists(path)) throw;
            return false;
        }
        if (now != as_read) return false;
        fs::write_atomic(path, text, fs::Access::Keep);
        return true;
    });
}

void report(const Context& ctx, bool json, const nlohmann::ordered_json& result, std::string_view line,
            bool cut_short) {
    if (json) print_json(ctx.out, result);
    else if (cut_short && ctx.quiet) ctx.err << line << '\n';
    else status_line(ctx, line);
}

std::string read_article_file(const std::filesystem::path& path) {
    return with_context(fmt::format("read {}", path.string()), [&] {
        // The shared reader refuses a FIFO or a device before opening it and
        // names a folder "Is a directory"; a folder is no article either, and
        // is refused in the same words as the others. A link is followed.
        std::error_code ec;
        if (std::filesystem::is_directory(path, ec)) throw make_error("{} is not a regular file", path.string());
        // Said before the read, in words of its own, for a file that is too
        // large as it stands; the reader still stops one that grows.
        if (const auto size = std::filesystem::file_size(path, ec); !ec && size > kMaxArticleBytes)
            throw make_error(
                "{} is larger than {} bytes, the most an article may hold so that the tracker's "
                "answer, which repeats its text up to six times as long, can be read back",
                path.string(), kMaxArticleBytes);
        std::string text = fs::read_regular_file(path, kMaxArticleBytes);
        if (!text::is_valid_utf8(text)) throw Error("stream did not contain valid UTF-8");
        return text;
    });
}

}  // namespace vorn::commands::article

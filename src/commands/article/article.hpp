#pragma once
// The `article` family: knowledge-base articles listed, inspected, pulled to and
// pushed from local Markdown files, created and deleted.
//
// The family loads the active configuration once (its error ends the command
// unchanged) and routes the chosen subcommand to one function per subcommand,
// each in its own file. Every subcommand applies the client rule
// (ctx.client(cfg)) as its first step, also on the paths that end without a
// request (dry runs).
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "cli/args/article.hpp"
#include "commands/article/frontmatter.hpp"
#include "commands/context.hpp"
#include "tracker/models/articles.hpp"

namespace vorn::commands::article {

// The most an article file may hold. Create and push send it whole, and the
// tracker answers with the article, its text written as JSON, where one byte
// can take six ("\u0001"), next to its other members; pull reads the same
// answer. The answer to the largest article must stay within the client's
// limit on answers (tracker::ClientOptions), or an article could be sent
// that can never be pulled back.
inline constexpr std::size_t kMaxArticleBytes = std::size_t{10} << 20;

// The family's entry.
void run(const cli::ArticleCommands& command, const Context& ctx);

void list(const cli::ArticleListArgs& args, const ::vorn::config::Config& cfg, const Context& ctx);
void inspect(const cli::ArticleInspectArgs& args, const ::vorn::config::Config& cfg, const Context& ctx);
void pull(const cli::ArticlePullArgs& args, const ::vorn::config::Config& cfg, const Context& ctx);
void push(const cli::ArticlePushArgs& args, const ::vorn::config::Config& cfg, const Context& ctx);
void create(const cli::ArticleCreateArgs& args, const ::vorn::config::Config& cfg, const Context& ctx);
void delete_article(const cli::ArticleDeleteArgs& args, const ::vorn::config::Config& cfg, const Context& ctx);

// The text view of one article: heading, six field lines, then the content
// (the first 20 lines unless `full`).
void render(const tracker::models::Article& article, bool full, std::ostream& out);

// `idReadable`, or `id` when that is empty.
std::string display_id(const tracker::models::Article& article);

// "{id}.md" in the current folder for the display id (the readable id, else
// the internal one). An id that cannot be a plain file name here (empty, "."
// or "..", or holding "/", "\", NUL or a control character) is refused with a
// message asking for --out, so a tracker's id never picks a path elsewhere.
std::filesystem::path default_out_path(std::string_view id_readable, std::string_view id);

// What `article create` sends, from the options and the file's front matter
// (absent when the file has none).
// The project: a non-empty --project, else a non-empty front matter project,
// else an error.
std::string resolve_project(const cli::ArticleCreateArgs& args,
                            const std::optional<frontmatter::ArticleFrontmatter>& fm);
// The parent: a non-empty --parent, else a non-empty front matter parent.
std::optional<std::string> resolve_parent(const cli::ArticleCreateArgs& args,
                                          const std::optional<frontmatter::ArticleFrontmatter>& fm);
// The summary: a non-blank --summary, else a non-blank front matter summary
// (both untrimmed), else the first "# Heading" among the body's first 50
// lines (trimmed), else an error.
std::string resolve_summary(const cli::ArticleCreateArgs& args,
                            const std::optional<frontmatter::ArticleFrontmatter>& fm, std::string_view body);

// Replaces the article file at `path` with `text` through the atomic write
// (its permission bits and a symbolic link at the path are kept), but only
// while the file still holds `as_read`, the text the command read at its
// start: an edit saved meanwhile is never overwritten, and false is returned
// with the file untouched. The file is read again as read_article_file reads
// it (a regular file of at most kMaxArticleBytes), so that the step is
// bounded; what that reader refuses is not the file that was read either, and
// false is returned. A failure (of the new read or of the write) has the context
// "rewrite {path}" and leaves the old file as it was.
bool write_back(const std::filesystem::path& path, std::string_view as_read, std::string_view text);

// The outcome of a create or a push: `result` under --json, else `line` as
// a status line. With `cut_short` (a signal kept while the request was held
// is about to end the run), -q does not silence the line: it goes to
// standard error, so that the run never dies without naming the article.
void report(const Context& ctx, bool json, const nlohmann::ordered_json& result, std::string_view line, bool cut_short);

// The whole file at `path` as UTF-8 text. It must be a regular file (a link
// to one is followed), looked at before it is opened: anything else fails
// with "{path} is not a regular file", so a FIFO is never opened and a
// device never read; a file of more than kMaxArticleBytes fails with "{path}
// is larger than {max} bytes, the most an article may hold so that …". The
// context "read {path}" on failure.
std::string read_article_file(const std::filesystem::path& path);

}  // namespace vorn::commands::article

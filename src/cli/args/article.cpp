// `vorn article`: the declared commands and the reader of their matches side by
// side, so that each argument id is read next to where it is declared.
#include "cli/args/article.hpp"

#include "cli/declare.hpp"
#include "cli/take.hpp"

namespace vorn::cli {

using namespace declare;

// Builds the `article` group with six leaves. In each declaration the first string is the argument
// id and the second its command-line spelling. read_article looks values up by id, so renaming one
// side alone leaves the reader asking for an id the tree never declares.
Command article_tree() {
    // Declared once and placed in the inspect, pull and delete leaves. Each braced list holds its
    // own copy, so all three carry the id "article_id" that read_article reads with t.text.
    auto article_id = pos("article_id").req();
    return group(
        "article", "Manage YouTrack Knowledge Base articles (pull / edit / push as Markdown)",
        {leaf("list", "List Knowledge Base articles",
              {opt("project", "project", "Restrict to one project (short name, e.g. \"ABC\")"),
               opt("query", "query", "Free-text query, joined with --project when both are given").shorthand('q'),
               opt("top", "top", "Return at most this many articles", ValueType::U32),
               flag("json", "json", kJsonTable)}),
         leaf("inspect", "Inspect a single article (metadata + content preview)",
              {article_id, flag("full", "full", "Print the full content body (default: first 20 lines)"),
               flag("json", "json", kJsonFormatted)}),
         leaf("pull", "Download one article to a local Markdown file with YAML frontmatter",
              {article_id,
               opt("out", "out", "Output path. Default: ./<id>.md in the current directory", ValueType::Path),
               flag("overwrite", "overwrite", "Overwrite the output file if it already exists")}),
         leaf("push", "Push edits from a local Markdown file back to YouTrack",
              {pos("file", "Markdown file produced by `vorn article pull` (or `create`)", ValueType::Path).req(),
               flag("ignore_stale", "ignore-stale",
                    "Push even when the remote `updated` is newer than the local snapshot (default: refuse, to "
                    "avoid clobbering a concurrent edit). The flag is `--ignore-stale` rather than `--force` to "
                    "match the no-force-flag rule"),
               flag("json", "json", kJsonStatus)}),
         leaf("create", "Create a new article from a local Markdown file",
              {pos("file",
                   "Local Markdown file. Frontmatter is optional; if `project:` is set in frontmatter and `--project` "
                   "is omitted, the frontmatter wins",
                   ValueType::Path)
                   .req(),
               opt("project", "project", "Project short name. Overrides any `project:` in the file's frontmatter"),
               opt("parent", "parent",
                   "Parent article id (creates a nested article). Overrides `parent:` in the file's frontmatter if "
                   "both are present"),
               opt("summary", "summary",
                   "Override the `summary:` frontmatter field (or use the first H1 of the body if no frontmatter "
                   "exists)"),
               flag("json", "json", kJsonStatus)}),
         leaf("delete", "Delete an article", {article_id, flag("yes", "yes", kYes).shorthand('y')})});
}

// The chosen subcommand word picks a branch, and each branch reads exactly the ids its leaf
// declares. Optional readers (opt_text, opt_u32, opt_path) are used where the declaration has
// neither .req() nor a default; plain readers are used where a value must be present.
ArticleCommands read_article(Matches& m) {
    // Yields the word chosen under `article` together with the matches beneath it. The leaf's
    // arguments live in sm, not m, which is why the reading Take is built over sm.
    auto [word, sm] = Take(m).subcommand();
    Take t(sm);
    if (word == "list") {
        ArticleListArgs a;
        a.project = t.opt_text("project");
        a.query = t.opt_text("query");
        // top is declared with ValueType::U32, so it is read with the matching u32 reader; it is
        // optional, so an omitted --top leaves a.top without a value rather than zero.
        a.top = t.opt_u32("top");
        a.json = t.flag("json");
        return {ArticleCommands::List{a}};
    }
    if (word == "inspect") {
        ArticleInspectArgs a;
        a.article_id = t.text("article_id");
        a.full = t.flag("full");
        a.json = t.flag("json");
        return {ArticleCommands::Inspect{a}};
    }
    if (word == "pull") {
        ArticlePullArgs a;
        a.article_id = t.text("article_id");
        a.out = t.opt_path("out");
        a.overwrite = t.flag("overwrite");
        return {ArticleCommands::Pull{a}};
    }
    if (word == "push") {
        ArticlePushArgs a;
        a.file = t.path("file");
        // The id uses an underscore; `--ignore-stale` is only its command-line spelling.
        a.ignore_stale = t.flag("ignore_stale");
        a.json = t.flag("json");
        return {ArticleCommands::Push{a}};
    }
    if (word == "create") {
        ArticleCreateArgs a;
        a.file = t.path("file");
        a.project = t.opt_text("project");
        a.parent = t.opt_text("parent");
        a.summary = t.opt_text("summary");
        a.json = t.flag("json");
        return {ArticleCommands::Create{a}};
    }
    if (word == "delete") {
        ArticleDeleteArgs a;
        a.article_id = t.text("article_id");
        a.yes = t.flag("yes");
        return {ArticleCommands::Delete{a}};
    }
    // Reached only for a word no branch above handles. Nothing follows this call, so unrecognized
    // must not return.
    unrecognized(word);
}

}  // namespace vorn::cli

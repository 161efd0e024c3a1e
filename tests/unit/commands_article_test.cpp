// The pure pieces of the article commands: the default file name of a pull,
// what `article create` sends, the size an article may have, and the inspect
// view.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "commands/article/article.hpp"
#include "support/errors.hpp"
#include "tracker/client.hpp"

using namespace vorn;
namespace article = vorn::commands::article;
using article::frontmatter::ArticleFrontmatter;

// default_out_path names the file after the readable id, or the internal id when that is empty,
// plus ".md"; an id that is empty, exactly "." or "..", holds a path separator or holds a control
// character is refused.
TEST(ArticlePullPath, DisplayIdAsFileNameOrARefusal) {
    struct Case {
        std::string readable, internal, expected;  // a path, or "refused"
    };
    // "..DOC" is accepted: a leading pair of dots is refused only when it is the whole name or is
    // followed by a separator.
    const std::vector<Case> cases = {
        {"DOC-A-17", "226-4", "DOC-A-17.md"},
        {"", "226-4", "226-4.md"},
        {"naïve-東京", "x", "naïve-東京.md"},
        {"..DOC", "x", "..DOC.md"},
        {"", "", "refused"},
        {".", "x", "refused"},
        {"..", "x", "refused"},
        {"", "..", "refused"},
        {"../../.bashrc", "x", "refused"},
        {"/etc/passwd", "x", "refused"},
        {"a\\b", "x", "refused"},
        {std::string("a\0b", 3), "x", "refused"},
        {"a\x1b[2Jb", "x", "refused"},
        {"a\x7f", "x", "refused"},
        {"a\xC2\x9B", "x", "refused"},  // C1 control
        {"a\nb", "x", "refused"},
    };
    for (const auto& c : cases) {
        std::string got;
        try {
            got = article::default_out_path(c.readable, c.internal).string();
        } catch (const Error& e) {
            // Every refusal must point to --out and must print the id escaped, so its control
            // characters never reach the terminal raw.
            EXPECT_NE(e.one_line().find("pass --out <path>"), std::string::npos) << e.one_line();
            // The id is shown escaped, never raw.
            EXPECT_EQ(e.one_line().find('\x1b'), std::string::npos);
            got = "refused";
        }
        EXPECT_EQ(got, c.expected) << c.readable;
    }
}

// A non-empty option wins, an empty option falls through to the front matter, and a project
// missing from both is an error naming both sources.
TEST(ArticleCreateRules, ProjectParentAndSummaryResolution) {
    auto args = [](std::optional<std::string> project, std::optional<std::string> parent,
                   std::optional<std::string> summary) {
        cli::ArticleCreateArgs a;
        a.file = "a.md";
        a.project = std::move(project);
        a.parent = std::move(parent);
        a.summary = std::move(summary);
        return a;
    };
    ArticleFrontmatter fm;
    fm.project = "FM";
    fm.parent = "1-1";
    fm.summary = "From front matter";
    ArticleFrontmatter blank;
    blank.summary = "  ";

    EXPECT_EQ(article::resolve_project(args("OPT", {}, {}), fm), "OPT");
    EXPECT_EQ(article::resolve_project(args("", {}, {}), fm), "FM");
    EXPECT_EQ(article::resolve_project(args("  ", {}, {}), std::nullopt), "  ");  // not trimmed here
    EXPECT_EQ(vorn::testing::error_line([&] { article::resolve_project(args({}, {}, {}), blank); }),
              "project short name is required: pass --project or set `project:` in the file's frontmatter");

    EXPECT_EQ(article::resolve_parent(args({}, "2-2", {}), fm), "2-2");
    EXPECT_EQ(article::resolve_parent(args({}, "", {}), fm), "1-1");
    // Parent is optional: with nothing in the option or the file the result is nullopt, not an
    // error.
    EXPECT_EQ(article::resolve_parent(args({}, "", {}), std::nullopt), std::nullopt);

    struct Case {
        std::optional<std::string> option;
        std::optional<ArticleFrontmatter> fm;
        std::string body;
        std::string expected;  // or "error"
    };
    const std::string forty_nine(49, '\n');
    // Order: a non-blank option as given, untrimmed; then a non-blank front matter summary; then
    // the first body line that, after leading blanks, is "# " with text, trimmed; "## ",
    // "#NoSpace" and "#   " are skipped.
    const std::vector<Case> cases = {
        {" Typed ", fm, "# Heading\n", " Typed "},
        {"  ", fm, "# Heading\n", "From front matter"},
        {{}, blank, "# Heading\n", "Heading"},  // a blank front matter summary falls back to the body
        {{}, std::nullopt, "intro\n  #   Spaced title  \r\nmore", "Spaced title"},
        {{}, std::nullopt, "## Second level\n#NoSpace\n#   \n# Real\n", "Real"},
        {{}, std::nullopt, forty_nine + "# On line 50\n", "On line 50"},
        {{}, std::nullopt, forty_nine + "\n# On line 51\n", "error"},
        {{}, std::nullopt, "", "error"},
    };
    for (const auto& c : cases) {
        std::string got;
        try {
            got = article::resolve_summary(args({}, {}, c.option), c.fm, c.body);
        } catch (const Error& e) {
            // Every failed resolution gives the same message, naming all three sources.
            EXPECT_EQ(e.one_line(),
                      "article summary is required: pass --summary, set `summary:` in the file's frontmatter, or "
                      "start the body with a `# Heading` line");
            got = "error";
        }
        EXPECT_EQ(got, c.expected) << c.body;
    }
}

// A line break in the heading or a field shows escaped and starts no line
// that passes for another field.
TEST(ArticleInspectView, ALineBreakInAFieldStartsNoLineOfItsOwn) {
    // Each field holds a line break followed by text shaped like another field's line; render must
    // show the breaks as \n or \r so each field stays on one output line.
    tracker::models::Article a;
    a.id = "226-2\n  Internal ID: 1-1";
    a.idReadable = "DOC-A-2";
    a.summary = "Checklist\n\nFields:";
    a.project = tracker::models::ArticleProjectRef{"0-1", "DOC", "Docs\r\n  Parent:      DOC-A-9"};
    a.tags = {{"6-1", "howto\nTags: none"}};
    std::ostringstream out;
    article::render(a, false, out);
    // The heading is "readable id: summary"; a project with a name shows the name, then its short
    // name in parentheses, and dates never set show as unknown-date.
    EXPECT_EQ(out.str(),
              "DOC-A-2: Checklist\\n\\nFields:\n\nFields:\n"
              "  Project:     Docs\\r\\n  Parent:      DOC-A-9 (DOC)\n"
              "  Parent:      N/A\n"
              "  Updated:     unknown-date\n"
              "  Created:     unknown-date\n"
              "  Tags:        howto\\nTags: none\n"
              "  Internal ID: 226-2\\n  Internal ID: 1-1\n"
              "\nContent:\n  (empty)\n");
}

TEST(ArticleInspectView, FieldsAndTheContentPreview) {
    tracker::models::Article a;
    a.id = "226-2";
    a.idReadable = "DOC-A-2";
    a.summary = "Checklist";
    a.updated = 1793610000000;
    // Empty names: Parent shows the readable id, and Project shows just the short name without
    // parentheses.
    a.parentArticle = tracker::models::ArticleRef{"226-1", "DOC-A-1", ""};
    a.project = tracker::models::ArticleProjectRef{"0-1", "DOC", ""};
    a.tags = {{"6-1", "howto"}, {"6-2", "release"}};
    // CRLF content is split into lines with no stray carriage return, each indented by two spaces.
    a.content = "one\r\ntwo\n";
    std::ostringstream out;
    article::render(a, false, out);
    EXPECT_EQ(out.str(),
              "DOC-A-2: Checklist\n\nFields:\n"
              "  Project:     DOC\n"
              "  Parent:      DOC-A-1\n"
              "  Updated:     2026-11-02 09:00\n"
              "  Created:     unknown-date\n"
              "  Tags:        howto, release\n"
              "  Internal ID: 226-2\n"
              "\nContent:\n  one\n  two\n");

    // Keeps what follows the 9-character "Content:\n" header, so only the preview lines are
    // compared.
    auto content_of = [](const tracker::models::Article& article, bool full) {
        std::ostringstream o;
        article::render(article, full, o);
        return o.str().substr(o.str().find("Content:\n") + 9);
    };
    tracker::models::Article bare;
    bare.id = "9-9";
    std::ostringstream bare_out;
    article::render(bare, false, bare_out);
    // An article with only an id shows N/A for project, parent and tags, and "(empty)" for
    // content.
    EXPECT_NE(bare_out.str().find("  Project:     N/A\n  Parent:      N/A\n"), std::string::npos);
    EXPECT_NE(bare_out.str().find("  Tags:        N/A\n"), std::string::npos);
    EXPECT_EQ(content_of(bare, false), "  (empty)\n");

    // Without full, up to 20 lines are shown; a 21st line is replaced by a note counting the
    // hidden lines, and full shows every line.
    std::string lines;
    for (int i = 1; i <= 20; ++i) lines += "l" + std::to_string(i) + "\n";
    bare.content = lines;
    EXPECT_EQ(content_of(bare, false).find("..."), std::string::npos);  // exactly 20 lines: all shown
    bare.content = lines + "l21";
    const std::string cut = content_of(bare, false);
    EXPECT_TRUE(cut.ends_with("  l20\n  ... (1 more lines, pass --full or `vorn article pull` to read the rest)\n"))
        << cut;
    EXPECT_TRUE(content_of(bare, true).ends_with("  l20\n  l21\n"));
}

// Whatever create or push sends must come back within the client's answer
// limit, or the article is made and can never be pulled again: the answer
// holds the text as JSON, each byte up to six ("\u0001"), and the article's
// other members (ids, dates, project, parent, tags, visibility, reporter), for
// which a few MiB are room enough.
TEST(ArticleFileLimit, TheAnswerToTheLargestArticleFitsTheAnswerLimit) {
    // Room set aside for the non-content members; content counts six times, because JSON may
    // escape each byte as six characters.
    constexpr std::size_t kMembers = std::size_t{4} << 20;
    // Checked against the limit a default ClientOptions carries, so changing either constant can
    // make this fail.
    EXPECT_LE(6 * article::kMaxArticleBytes + kMembers, vorn::tracker::ClientOptions{}.max_answer_bytes);
}

// The article file format: fences, the reader's rules and errors, the writer's
// exact form and quoting, and that what is written reads back byte for byte.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "commands/article/frontmatter.hpp"
#include "support/errors.hpp"

using namespace vorn;
using vorn::commands::article::frontmatter::ArticleFrontmatter;
namespace frontmatter = vorn::commands::article::frontmatter;

namespace {

// A record shown on one line, for comparing in tables.
std::string show(const ArticleFrontmatter& fm) {
    // Tags are joined with commas and no spaces, so an empty list prints as "tags=[]" and the
    // tables can spell out several tags in one expected string.
    std::string tags;
    for (const auto& t : fm.tags) tags += (tags.empty() ? "" : ",") + t;
    // Every field goes on one line in a fixed order, with updated printed as a decimal integer; an
    // empty string prints as nothing after its "=", which is why kDefaults reads "id= idr=".
    return "id=" + fm.id + " idr=" + fm.id_readable + " summary=" + fm.summary + " project=" + fm.project +
           " parent=" + fm.parent + " tags=[" + tags + "] updated=" + std::to_string(fm.updated) +
           " sha=" + fm.content_sha256;
}

// "record | body", or the error's one-line text.
std::string read_shown(const std::string& text) {
    // A read that throws also becomes a string, so one table row can expect either a record or an
    // error and be checked by the same loop.
    try {
        // The body is whatever read leaves after the closing fence, the fence's line end and at
        // most one empty line, as the layout cases below pin down.
        const auto file = frontmatter::read(text);
        return show(file.frontmatter) + " | " + file.body;
    } catch (const Error& e) {
        // The "error: " prefix is what the checking loop uses to tell an expected error from an
        // expected record.
        return "error: " + e.one_line();
    }
}

// What show gives for a record where every key was left out: empty strings, no tags and updated 0;
// the fence-only texts are compared against it.
const std::string kDefaults = "id= idr= summary= project= parent= tags=[] updated=0 sha=";
// Expected when anything precedes an exact "---" first line, even a newline, a blank or a fourth
// hyphen, and also for empty input.
const std::string kOpening =
    "error: missing opening `---` frontmatter fence; file was not produced by `vorn article pull`";
// Expected when the text opens correctly but no later line is exactly "---" apart from its line
// end; a trailing blank or a fourth hyphen does not count.
const std::string kClosing = "error: missing closing `---` frontmatter fence";

// What write gives for a default record and an empty body: all eight keys in fixed order, empty
// strings as '', tags as "[]", then the closing fence and one empty line.
const std::string kEmptyText =
    "---\nid: ''\nid_readable: ''\nsummary: ''\nproject: ''\nparent: ''\ntags: []\nupdated: 0\ncontent_sha256: ''\n"
    "---\n\n";

}  // namespace

// Each row feeds one text to read: where fences may stand, how the body is cut after them, how
// keys are matched and typed, and which shapes are refused.
TEST(ArticleFrontmatterRead, FencesLayoutAndKeys) {
    struct Case {
        std::string text;
        std::string expected;  // "record | body", or "error: ..." (prefix)
    };
    // Keys are matched exactly, so "ID" and "Summary" are ignored like any unknown key, while a
    // repeated key is refused; string fields keep "yes", "123", "~" and "null" as text, and an
    // empty value or "tags:" gives the default.
    const std::vector<Case> cases = {
        // Layout.
        {"---\nid: 1-2\nsummary: Hello\n---\n\n# Body\n",
         "id=1-2 idr= summary=Hello project= parent= tags=[] "
         "updated=0 sha= | # Body\n"},
        {"---\r\nid: 1-2\r\nsummary: Hello\r\n---\r\n\r\n# Body\r\n",
         "id=1-2 idr= summary=Hello project= parent= tags=[] updated=0 sha= | # Body\r\n"},
        {"---\n---\n\nbody", kDefaults + " | body"},
        {"---\n---", kDefaults + " | "},
        {"---\n---\n", kDefaults + " | "},
        {"---\n---\nno empty line", kDefaults + " | no empty line"},
        {"---\n---\n\n\ntwo empty lines", kDefaults + " | \ntwo empty lines"},
        {"---\n---\r\r\n\nbody", kDefaults + " | body"},  // a run of carriage returns still ends the fence line
        {"---\n---\n\n---\nlines of three hyphens\n---\n", kDefaults + " | ---\nlines of three hyphens\n---\n"},
        {"---\n# only a comment\n\n---\n\nb", kDefaults + " | b"},
        // Opening fence: nothing may precede it.
        {"\n---\n---\n\nb", kOpening},
        {" ---\n---\n\nb", kOpening},
        {"\xEF\xBB\xBF---\n---\n\nb", kOpening},
        {"--- \n---\n\nb", kOpening},
        {"----\n---\n\nb", kOpening},
        {"", kOpening},
        // Closing fence.
        {"---\n", kClosing},
        {"---\r\n", kClosing},
        {"---\nid: a\n--- \n", kClosing},
        {"---\nid: a\n----\n", kClosing},
        // Not fences: the YAML reader sees them (here as the rest of a plain scalar).
        {"---\nid: a\n ---\n---\n\nb", "id=a --- idr= summary= project= parent= tags=[] updated=0 sha= | b"},
        {"---\nid: a\n----\n---\n\nb", "error: parse YAML frontmatter: "},
        // Keys.
        {"---\nID: X\nSummary: Y\nextra: {a: [1, 2]}\nid: a\n---\n\n",
         "id=a idr= summary= project= parent= tags=[] updated=0 sha= | "},
        {"---\nid: a\nid: b\n---\n\n", "error: parse YAML frontmatter: duplicate key `id` at line 2 column 1"},
        {"---\nsummary: yes\nproject: 123\nparent: ''\nid: ~\nid_readable: null\ncontent_sha256:\n---\n\n",
         "id=~ idr=null summary=yes project=123 parent= tags=[] updated=0 sha= | "},
        {"---\nsummary: |\n  two\n  lines\n---\n\n",
         "id= idr= summary=two\nlines\n project= parent= tags=[] "
         "updated=0 sha= | "},
        {"---\nsummary: naïve café — 東京\n---\n\n",
         "id= idr= summary=naïve café — 東京 project= parent= tags=[] "
         "updated=0 sha= | "},
        {"---\ntags:\n- howto\n- 'yes'\n---\n\n",
         "id= idr= summary= project= parent= tags=[howto,yes] updated=0 sha= | "},
        {"---\ntags: [a, b c]\n---\n\n", "id= idr= summary= project= parent= tags=[a,b c] updated=0 sha= | "},
        {"---\ntags: []\n---\n\n", kDefaults + " | "},
        {"---\ntags:\n---\n\n", kDefaults + " | "},
        {"---\nupdated: -5\n---\n\n", "id= idr= summary= project= parent= tags=[] updated=-5 sha= | "},
        {"---\nupdated: 9223372036854775807\n---\n\n",
         "id= idr= summary= project= parent= tags=[] updated=9223372036854775807 sha= | "},
        // Wrong shapes.
        {"---\nsummary: [a]\n---\n\n", "error: parse YAML frontmatter: invalid type: sequence for key `summary`"},
        {"---\nid: {a: b}\n---\n\n", "error: parse YAML frontmatter: invalid type: mapping for key `id`"},
        {"---\ntags: {a: b}\n---\n\n", "error: parse YAML frontmatter: invalid type: mapping for key `tags`"},
        {"---\ntags: howto\n---\n\n", "error: parse YAML frontmatter: invalid type: string `howto` for key `tags`"},
        {"---\ntags:\n- [a]\n---\n\n", "error: parse YAML frontmatter: invalid type: sequence for key `tags`"},
        {"---\nupdated: soon\n---\n\n", "error: parse YAML frontmatter: invalid type: string `soon` for key `updated`"},
        {"---\nupdated: '12'\n---\n\n", "error: parse YAML frontmatter: invalid type: string `12` for key `updated`"},
        {"---\nupdated: 1.5\n---\n\n", "error: parse YAML frontmatter: invalid type: string `1.5` for key `updated`"},
        {"---\nupdated: 9223372036854775808\n---\n\n", "error: parse YAML frontmatter: invalid value: "},
        {"---\n- a\n- b\n---\n\n",
         "error: parse YAML frontmatter: invalid type: sequence, expected struct ArticleFrontmatter"},
        {"---\njust words\n---\n\n",
         "error: parse YAML frontmatter: invalid type: string, expected struct ArticleFrontmatter"},
        {"---\nsummary: 'unterminated\n---\n\n", "error: parse YAML frontmatter: "},
    };
    // An expectation starting with "error: " is matched as a prefix, so a row can leave out the
    // YAML reader's own detail (line, column, message); every other row must match exactly.
    for (const auto& c : cases) {
        const std::string got = read_shown(c.text);
        if (c.expected.starts_with("error: ")) EXPECT_TRUE(got.starts_with(c.expected)) << c.text << "\ngot: " << got;
        else EXPECT_EQ(got, c.expected) << c.text;
    }
}

// write uses a fixed key order whatever was set, and quotes a value when its plain form would read
// back as another type or shape.
TEST(ArticleFrontmatterWrite, FixedKeyOrderAndTheQuotingThatReadsBack) {
    ArticleFrontmatter fm{.id = "226-4",
                          .id_readable = "DOC-A-17",
                          .summary = "Release checklist",
                          .project = "DOC",
                          .parent = "",
                          .tags = {"howto", "release"},
                          .updated = 1793610000000,
                          .content_sha256 = std::string(64, 'a')};
    // A non-empty tag list is written as a block list, one "- " item per line, while an empty one
    // is written as "[]".
    EXPECT_EQ(frontmatter::write(fm, "# Body\n"),
              "---\nid: 226-4\nid_readable: DOC-A-17\nsummary: Release checklist\nproject: DOC\nparent: ''\n"
              "tags:\n- howto\n- release\nupdated: 1793610000000\ncontent_sha256: " +
                  std::string(64, 'a') + "\n---\n\n# Body\n");
    EXPECT_EQ(frontmatter::write(ArticleFrontmatter{}, ""), kEmptyText);

    // The summary line as written, and that it reads back as the same text.
    struct Case {
        std::string summary;
        std::string written;  // the YAML between "summary:" and "project:"
    };
    // Text YAML would read as a boolean, number, null, date, list item or mapping is
    // single-quoted; a line break switches to a literal block, "|-" without a final break and "|"
    // with one; tab and carriage return force double quotes with escapes; non-ASCII text and an
    // inner apostrophe stay plain.
    const std::vector<Case> cases = {
        {"yes", " 'yes'\n"},
        {"No", " 'No'\n"},
        {"123", " '123'\n"},
        {"1e3", " '1e3'\n"},
        {"", " ''\n"},
        {"~", " '~'\n"},
        {"null", " 'null'\n"},
        {"2024-01-31", " '2024-01-31'\n"},
        {"naïve café — 東京", " naïve café — 東京\n"},
        {"Release 🚀 notes", " Release 🚀 notes\n"},
        {"two\nlines", " |-\n  two\n  lines\n"},
        {"ends with a break\n", " |\n  ends with a break\n"},
        {"- looks like a list", " '- looks like a list'\n"},
        {"key: value", " 'key: value'\n"},
        {"it's", " it's\n"},
        {" leading blank", " ' leading blank'\n"},
        {"tab\there", " \"tab\\there\"\n"},
        {"carriage\rreturn", " \"carriage\\rreturn\"\n"},
        {std::string(300, 'x'), " " + std::string(300, 'x') + "\n"},  // no line-width limit
    };
    for (const auto& c : cases) {
        ArticleFrontmatter s;
        s.summary = c.summary;
        const std::string text = frontmatter::write(s, "b");
        // "summary:" is 8 characters long, so the slice starts just after its colon and keeps the
        // leading space and every line up to "project:".
        const auto from = text.find("summary:") + 8, to = text.find("project:");
        EXPECT_EQ(text.substr(from, to - from), c.written) << c.summary;
        // Each written form must also read back to the exact summary, so the quoting is checked
        // both ways.
        EXPECT_EQ(frontmatter::read(text).frontmatter.summary, c.summary);
    }

    // A summary that is not valid UTF-8 makes write throw instead of returning text; error_line
    // gives the thrown message on one line.
    ArticleFrontmatter bad;
    bad.summary = "\xFF\xFE";
    EXPECT_TRUE(vorn::testing::error_line([&] { frontmatter::write(bad, ""); }).starts_with("serialize frontmatter: "));
}

// Any record and any body come back exactly as they were written.
TEST(ArticleFrontmatterRoundTrip, GeneratedRecordsAndBodies) {
    // Fragments that touch YAML syntax, line ends, fence lines, special plain scalars and unusual
    // characters; random runs of them become field values and bodies.
    const std::vector<std::string> pieces = {
        "a",
        "word",
        " ",
        "  ",
        "\n",
        "\r\n",
        "\r",
        "\t",
        "---",
        "- ",
        ": ",
        "#",
        "# ",
        "'",
        "\"",
        "\\",
        "{",
        "}",
        "[",
        "]",
        ",",
        "&a",
        "*a",
        "!t",
        "%",
        "@",
        "`",
        "|",
        ">",
        "?",
        "~",
        "null",
        "yes",
        "No",
        "on",
        "123",
        "0x1F",
        "1e3",
        "-1",
        ".5",
        "2024-01-31",
        "é",
        "東京",
        "😀",
        "\x01",
        "\x7f",
        "\xC2\x85",
        "\xE2\x80\xA8",
        "\xEF\xBB\xBF",
        "...",
        "=",
        "<<",
    };
    // A fixed seed builds the same 400 cases on every run, so a failure reported by its case
    // number can be reproduced.
    std::mt19937_64 rng(20240531);
    // uniform_int_distribution includes both bounds, so pick(n) yields 0 to n: pick(pieces.size()
    // - 1) is always a valid index and pick(1) is a coin flip.
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n)(rng); };
    // Joins between zero and max_pieces fragments, so any field or body can come out empty.
    auto text = [&](std::size_t max_pieces) {
        std::string out;
        for (std::size_t i = pick(max_pieces); i > 0; --i) out += pieces[pick(pieces.size() - 1)];
        return out;
    };
    // Edge values for updated, including both ends of int64, for the writer's integer form and the
    // reader's range check.
    const std::vector<std::int64_t> instants = {0, -1, 1, 1793610000000, INT64_MAX, INT64_MIN};

    for (int n = 0; n < 400; ++n) {
        ArticleFrontmatter fm;
        fm.id = text(3);
        fm.id_readable = text(3);
        fm.summary = text(8);
        fm.project = text(2);
        fm.parent = text(2);
        for (std::size_t t = pick(3); t > 0; --t) fm.tags.push_back(text(3));
        // Half the time an edge value; otherwise a raw 64-bit draw cast to signed, which also
        // yields negative numbers.
        fm.updated = pick(1) ? instants[pick(instants.size() - 1)] : static_cast<std::int64_t>(rng());
        // Hashing the summary puts a real 64-character hex digest in the field.
        fm.content_sha256 = frontmatter::sha256_hex(fm.summary);
        const std::string body = text(20);

        const std::string written = frontmatter::write(fm, body);
        ArticleFrontmatter back;
        std::string back_body;
        // A failed read is reported with the written text and the case is skipped, so the rest of
        // the loop still runs.
        try {
            auto file = frontmatter::read(written);
            back = file.frontmatter;
            back_body = file.body;
        } catch (const Error& e) {
            ADD_FAILURE() << "case " << n << ": " << e.one_line() << "\n" << written;
            continue;
        }
        // Records are compared whole, so every field, including tag order, must survive; the body
        // is checked apart because it sits outside the front matter.
        EXPECT_EQ(back, fm) << "case " << n << "\n" << written;
        EXPECT_EQ(back_body, body) << "case " << n;
    }
}

// sha256_hex is checked against the standard SHA-256 digests of "" and "abc", as lowercase hex.
TEST(ArticleFrontmatter, HashAndTheRecordOfAFetchedArticle) {
    EXPECT_EQ(frontmatter::sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(frontmatter::sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_NE(frontmatter::sha256_hex("a\n"), frontmatter::sha256_hex("a\r\n"));  // no normalisation

    // from_article copies ids, summary and updated; it takes the project's short name, the
    // parent's internal id (not its readable id), the tag names only, and the hash of the content.
    tracker::models::Article a;
    a.id = "226-4";
    a.idReadable = "DOC-A-17";
    a.summary = "Checklist";
    a.content = "abc";
    a.updated = 42;
    a.parentArticle = tracker::models::ArticleRef{"226-1", "DOC-A-1", "Parent"};
    a.project = tracker::models::ArticleProjectRef{"0-1", "DOC", "Docs"};
    a.tags = {{"6-1", "howto"}, {"6-2", "release"}};
    EXPECT_EQ(show(ArticleFrontmatter::from_article(a)),
              "id=226-4 idr=DOC-A-17 summary=Checklist project=DOC parent=226-1 tags=[howto,release] updated=42 "
              "sha=ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // With no parent, project, tags or content, the record gets empty strings and the hash of
    // empty content, not an empty hash.
    a.parentArticle.reset();
    a.project.reset();
    a.tags.clear();
    a.content.clear();
    const auto bare = ArticleFrontmatter::from_article(a);
    EXPECT_EQ(bare.project, "");
    EXPECT_EQ(bare.parent, "");
    EXPECT_EQ(bare.content_sha256, frontmatter::sha256_hex(""));
}

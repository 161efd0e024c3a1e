/*
 * Tests the YAML reader and writer. read_mapping reads a single mapping, keeps only the requested
 * keys and returns each value's scalar text as written. It rejects anything that is not one
 * mapping of scalars and bounds alias expansion. MappingWriter writes keys in call order and
 * quotes only where needed, and its output must read back unchanged through read_mapping.
 */
#include <gtest/gtest.h>

#include "support/errors.hpp"
#include "util/error.hpp"
#include "util/yaml.hpp"

using namespace vorn;

namespace {

// Reads a, b and c; every text is rendered "key=text" (absent keys skipped).
std::string summary(std::string_view text) {
    // Only the listed keys are kept. An empty or comment-only document gives no mapping at all.
    const auto mapping = yaml::read_mapping(text, {"a", "b", "c"});
    if (!mapping) return "<none>";
    std::string out;
    for (const char* key : {"a", "b", "c"}) {
        // find returns null for a key the document does not have, and such keys are left out of
        // the summary.
        const auto* node = mapping->find(key);
        if (!node) continue;
        if (!out.empty()) out += ' ';
        out += std::string(key) + "=" + mapping->text(key);
    }
    return out;
}

std::string error_of(std::string_view text) {
    // summary is run only to raise its error; its result is dropped.
    return vorn::testing::error_line([&] { summary(text); });
}

}  // namespace

TEST(YamlRead, ScalarsKeepTheirTextAndUnknownKeysAreSkipped) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Values stay as written: 0012, 1.50, ~, null and yes are not converted. Keys are
    // case-sensitive, so "A" is skipped, and unknown keys may hold sequences or repeat.
    const Case cases[] = {
        {"", "<none>"},
        {"  \n\n", "<none>"},
        {"# only a comment\n", "<none>"},
        {"---\n", "<none>"},
        {"---\n...\n", "<none>"},
        {"a: 1\n", "a=1"},
        {"a: 0012\n", "a=0012"},
        {"a: ~\nb: null\nc: yes\n", "a=~ b=null c=yes"},
        {"a:\nb: ''\n", "a= b="},
        {"a: 'x y'\nb: \"tab\\there\"\n", "a=x y b=tab\there"},
        {"a: |\n  one\n  two\n", "a=one\ntwo\n"},
        {"a: 1.50\nb: 1e3\n", "a=1.50 b=1e3"},
        {"x: [1, {y: 2}]\nA: upper\na: lower\n", "a=lower"},
        {"x: 1\nx: 2\na: ok\n", "a=ok"},  // unknown keys may repeat
        {"{a: flow, b: style}", "a=flow b=style"},
        {"a: &t shared\nb: *t\n", "a=shared b=shared"},
        {"\"a\": quoted key\n", "a=quoted key"},
        {"a: wörk ✓\n", "a=wörk ✓"},
    };
    for (const auto& c : cases) EXPECT_EQ(summary(c.text), c.expected) << c.text;
}

TEST(YamlRead, RejectsWhatIsNotAMappingOfScalars) {
    struct Case {
        const char* text;
        const char* message_part;
    };
    // A duplicate is caught even when the key is quoted differently. A nested value is an error
    // only for a requested key.
    const Case cases[] = {
        {"a: 1\na: 2\n", "duplicate key `a` at line 2 column 1"},
        {"a: 1\n'a': 2\n", "duplicate key `a`"},
        {"word\n", "invalid type: string, expected a mapping"},
        {"42\n", "invalid type: string, expected a mapping"},
        {"- a\n- b\n", "invalid type: sequence, expected a mapping"},
        {"a: [1, 2]\n", "invalid type: sequence for key `a`, expected a string at line 1 column 4"},
        {"a: {x: 1}\n", "invalid type: mapping for key `a`"},
        {"a: 1\n---\nb: 2\n", "found more than one"},
        {"a: [1\n", "line"},
        {"a: b: c\n", "mapping values are not allowed"},
        {"a: *nowhere\n", "unknown anchor 'nowhere'"},
    };
    // Each expected part only has to appear somewhere in the error message.
    for (const auto& c : cases)
        EXPECT_NE(error_of(c.text).find(c.message_part), std::string::npos) << c.text << " -> " << error_of(c.text);
}

TEST(YamlRead, AliasExpansionIsBounded) {
    // Each level doubles the previous one: 2^30 nodes if expanded blindly.
    std::string text = "l0: &l0 [x, x]\n";
    for (int i = 1; i <= 30; ++i) text += fmt::format("l{}: &l{} [*l{}, *l{}]\n", i, i, i - 1, i - 1);
    // Position 0 means the message begins with this text.
    EXPECT_EQ(error_of(text).find("document too large after alias expansion"), 0u) << error_of(text);

    // Many nodes without any alias: too large, but nothing was expanded.
    std::string many = "a: [";
    // 100001 sequence items with no alias at all.
    for (int i = 0; i < 100001; ++i) many += "x,";
    many += "]\n";
    EXPECT_EQ(error_of(many).find("document too large"), 0u) << error_of(many);
    // Nothing was expanded here, so the message must not mention aliases.
    EXPECT_EQ(error_of(many).find("alias"), std::string::npos) << error_of(many);
}

TEST(YamlWrite, QuotesOnlyWhereThePlainFormWouldReadDifferently) {
    struct Case {
        const char* value;
        const char* line;  // as written after "a: "
    };
    // Values that would read back as a number, time, date, infinity, null, boolean or merge key
    // are single-quoted. Text containing ": " is single-quoted as well. A control character forces
    // double quotes with an escape, and a line break gives a "|-" block, which drops the final
    // newline.
    const Case cases[] = {
        {"https://acme.example.com/tracker", "https://acme.example.com/tracker"},
        {"perm:abc.DEF==", "perm:abc.DEF=="},
        {"1.2.3", "1.2.3"},
        {"Sprint 12", "Sprint 12"},
        {"wörk", "wörk"},
        // Characters above U+FFFF as they are, in the style the text would
        // have without them; the writer's own stand-in character likewise.
        {"Release 🚀 notes", "Release 🚀 notes"},
        {"𝄞", "𝄞"},
        {"\U0010FFFD\uE000🚀\uE000", "\U0010FFFD\uE000🚀\uE000"},
        {"🚀: launch", "'🚀: launch'"},
        {"bell\x07🚀", "\"bell\\a🚀\""},
        {"🚀\n\uE000 two", "|-\n  🚀\n  \uE000 two"},
        {"", "''"},
        {"123", "'123'"},
        {"0012", "'0012'"},
        {"1e3", "'1e3'"},
        {"0x1F", "'0x1F'"},
        {"12:30", "'12:30'"},
        {"2024-01-31", "'2024-01-31'"},
        {".inf", "'.inf'"},
        {"~", "'~'"},
        {"null", "'null'"},
        {"yes", "'yes'"},
        {"Off", "'Off'"},
        {"<<", "'<<'"},
    };
    for (const auto& c : cases) {
        yaml::MappingWriter writer;
        writer.text("a", c.value);
        EXPECT_EQ(writer.finish(), std::string("a: ") + c.line + "\n") << c.value;
    }
}

// Round trip: each value is written before a second key and also alone, then read back and
// compared.
TEST(YamlWrite, TrickyTextsReadBackUnchanged) {
    const std::vector<std::string> values = {
        "",
        " lead",
        "trail ",
        "- item",
        "-",
        "?",
        ":",
        "a: b",
        "a #b",
        "#c",
        "[x",
        "{x",
        "&a",
        "*a",
        "!t",
        "|",
        ">",
        "'",
        "\"",
        "%",
        "@",
        "`",
        "x, y",
        "it's",
        "tab\there",
        "bell\x07",
        "cr\rhere",
        "line\n",
        "two\nlines",
        "keep\n\n",
        "\n lead",
        "~",
        "null",
        "NO",
        "1_000",
        "+1",
        "-.5",
        ".",
        "é\u00a0nbsp",
        std::string(300, 'x'),
        "yes please",
        "= sign",
        "😀",
        " 😀",
        "- 😀",
        "'😀'",
        "\"😀\"",
        "😀\n",
        "\t😀\r",
        "\uE000",
        "\uE000😀\n\uE000",
    };
    for (const auto& v : values) {
        yaml::MappingWriter writer;
        writer.text("a", v);
        writer.text("b", "after");
        const std::string text = writer.finish();
        const auto mapping = yaml::read_mapping(text, {"a", "b"});
        ASSERT_TRUE(mapping) << text;
        EXPECT_EQ(mapping->text("a"), v) << text;
        EXPECT_EQ(mapping->text("b"), "after") << text;
        // Characters above U+FFFF must be written as they are, never escaped.
        EXPECT_EQ(text.find("\\U"), std::string::npos) << "no escapes of characters above U+FFFF: " << text;
        if (v.find('\n') == std::string::npos) {
            // The first newline must directly precede "b: after", so a value without line breaks
            // takes one line.
            EXPECT_EQ(text.find('\n'), text.find("b: after") - 1) << "stays on one line: " << text;
        }
        // As the last value too, where block scalars end the document.
        yaml::MappingWriter last;
        last.text("a", v);
        const std::string alone = last.finish();
        // A block scalar as the last value must not be closed with a document end marker.
        EXPECT_EQ(alone.find("\n..."), std::string::npos) << alone;
        EXPECT_EQ(yaml::read_mapping(alone, {"a"})->text("a"), v) << alone;
    }
}

TEST(YamlWrite, SequencesIntegersAndInvalidUtf8) {
    yaml::MappingWriter writer;
    // An empty text is written as '' so that it does not read back as null.
    writer.text("parent", "");
    writer.texts("tags", {"howto", "release", "🚀"});
    // An empty list is written in flow form as [].
    writer.texts("none", {});
    writer.integer("updated", -1700000000000);
    EXPECT_EQ(writer.finish(), "parent: ''\ntags:\n- howto\n- release\n- 🚀\nnone: []\nupdated: -1700000000000\n");

    // Not UTF-8, including lead bytes past U+10FFFF that the library's own
    // check lets through and then writes as an escape no reader accepts.
    for (const char* text : {"\xff\xfe", "--\xf6\x91\x95\x9clxt", "\xf4\x90\x80\x80"}) {
        yaml::MappingWriter bad;
        // Invalid UTF-8 throws Error for both a single text and a list item.
        EXPECT_THROW(bad.text("a", text), Error) << text;
        yaml::MappingWriter bad_list;
        EXPECT_THROW(bad_list.texts("a", {text}), Error) << text;
    }
}

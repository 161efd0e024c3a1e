// The pure pieces of the issue link and attachment commands: which tracker
// wording a typed link type stands for, the size text, and which attachment
// names may be saved under their own name.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "commands/issue/attachment.hpp"
#include "commands/issue/link_verb.hpp"
#include "support/errors.hpp"
#include "util/error.hpp"
#include "util/text.hpp"

using namespace vorn;
using vorn::commands::issue::format_size;
using vorn::commands::issue::is_plain_file_name;
using vorn::commands::issue::resolve_link_verb;
using vorn::tracker::models::IssueLinkType;

namespace {

// Builds a link type from a name and its outward and inward wordings; the other two fields are the
// same for every case.
IssueLinkType type(std::string name, std::optional<std::string> outward, std::optional<std::string> inward) {
    return IssueLinkType{std::move(name), std::nullopt, std::move(outward), std::move(inward), true};
}

// A resolved verb is prefixed with "verb: " so it cannot be mistaken for an error text in the same
// comparison.
std::string error_of(std::string_view typed, const std::vector<IssueLinkType>& types) {
    try {
        return "verb: " + resolve_link_verb(typed, types);
    } catch (const Error& e) {
        return e.one_line();
    }
}

}  // namespace

// The cases show a first pass that matches the typed text against outward and inward wordings,
// ignoring ASCII letter case and surrounding blanks, and returns the matched wording. A second
// pass matches names and returns the outward wording, or the lower-cased name when that wording is
// empty or absent. Because wordings are tried first, "blocks" finds Other's wording before the
// name of Blocks.
TEST(LinkVerb, FirstPassByWordingsThenByNames) {
    const std::vector<IssueLinkType> types = {
        type("Depend", "depends on", "is required for"), type("Relates", "relates to", "relates to"),
        type("Subtask", std::nullopt, "subtask of"),     type("Parent", "", "child of"),
        type("Blocks", "is blocking", "is blocked by"),  type("Other", "blocks", "blocked"),
        type("ÉTAPE", std::nullopt, std::nullopt),       type("Élan", "Élan to", std::nullopt),
    };
    struct Case {
        std::string typed;
        std::string result;
    };
    // The typed "étape" finds nothing while "ÉTAPE" matches the name as written, so the comparison
    // does not fold non-ASCII case. The error quotes the typed text untrimmed and lists only
    // outward wordings, with "Élan to" last since its first byte sorts above ASCII.
    const std::vector<Case> cases = {
        {"DEPENDS ON", "verb: depends on"},
        {"Depends On", "verb: depends on"},
        {"is required for", "verb: is required for"},
        {"depend", "verb: depends on"},  // second pass: the name, its outward wording
        {"relates", "verb: relates to"},
        {"subtask", "verb: subtask"},             // no outward wording: the name lower-cased
        {"parent", "verb: parent"},               // an empty outward wording counts as none
        {"blocks", "verb: blocks"},               // a wording of a later type beats an earlier name
        {"  depends on \t", "verb: depends on"},  // blanks around are ignored
        {"étape", "link type 'étape' not found; available: blocks, depends on, is blocking, relates to, Élan to"},
        {"ÉTAPE", "verb: étape"},  // full Unicode lower-casing of the name
        {"élan to", "link type 'élan to' not found; available: blocks, depends on, is blocking, relates to, Élan to"},
        {" nope ", "link type ' nope ' not found; available: blocks, depends on, is blocking, relates to, Élan to"},
        {" \t ", "link type must not be empty"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of(c.typed, types), c.result) << c.typed;
}

// Only non-empty outward wordings are listed, each once, in byte order, so the capital
// "Duplicates" precedes "affects"; when none remain the list reads "(none)".
TEST(LinkVerb, AvailableListIsSortedByBytesWithoutDuplicatesOrNone) {
    EXPECT_EQ(error_of("x", {type("A", "relates to", "x1"), type("B", "Duplicates", "x2"),
                             type("C", "relates to", "x3"), type("D", "affects", "x4")}),
              "link type 'x' not found; available: Duplicates, affects, relates to");
    EXPECT_EQ(error_of("x", {type("A", std::nullopt, "in"), type("B", "", "in2")}),
              "link type 'x' not found; available: (none)");
    EXPECT_EQ(error_of("x", {}), "link type 'x' not found; available: (none)");
}

// Lower-casing applies full Unicode mappings: sigma at the end of a word takes its final form, "İ"
// becomes "i" plus a combining dot, and the invalid byte 0xFF is replaced by the three-byte
// replacement character.
TEST(UnicodeLowerCase, FullMappingsAndInvalidBytes) {
    EXPECT_EQ(text::to_lower_unicode("Subtask"), "subtask");
    EXPECT_EQ(text::to_lower_unicode("ÀÉÎ ΣΟΦΟΣ"), "àéî σοφος");  // final sigma
    EXPECT_EQ(text::to_lower_unicode("İ"), "i\xcc\x87");          // one letter becomes two
    EXPECT_EQ(text::to_lower_unicode("AB\xff"
                                     "C"),
              "ab\xef\xbf\xbd"
              "c");
}

TEST(AttachmentSize, UnitsAndRounding) {
    struct Case {
        std::int64_t size;
        std::string text;
    };
    const std::vector<Case> cases = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1.00 KB"},
        {1536, "1.50 KB"},
        {1048575, "1024.00 KB"},
        {1048576, "1.00 MB"},
        {1073741824, "1.00 GB"},
        {-5, "0 B"},
        {5368709120, "5.00 GB"},
        {1152, "1.12 KB"},
        {1408, "1.38 KB"},  // exact ties go to the even digit
        {5000000000000000000, "4656612873.08 GB"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_size(c.size), c.text) << c.size;
}

// Spaces, a leading dot, non-ASCII characters and "..." are allowed. The empty name, "." and "..",
// either slash, a colon and an embedded NUL are refused. The NUL case is built with an explicit
// length of 3 so the byte after it is kept.
TEST(AttachmentName, OnlyPlainFileNamesAreSavedUnderTheirOwnName) {
    for (const char* name : {"report.pdf", "a b.txt", ".hidden", "naïve…", "..."})
        EXPECT_TRUE(is_plain_file_name(name)) << name;
    for (const std::string& name :
         {std::string(""), std::string("."), std::string(".."), std::string("../x"), std::string("/etc/passwd"),
          std::string("a\\b"), std::string("C:x"), std::string("a\0b", 3)})
        EXPECT_FALSE(is_plain_file_name(name)) << name;
}

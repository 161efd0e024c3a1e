#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "util/text.hpp"

namespace text = vorn::text;

namespace {
const std::string r = "\xEF\xBF\xBD";
}

TEST(Utf8Lossy, ReplacesEachMaximalInvalidSequence) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain ascii", "plain ascii"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},  // 2, 3, 4 bytes
        {"a\x80"
         "b",
         "a" + r + "b"},      // lone continuation
        {"\xC0\xAF", r + r},  // overlong: each byte
        {"\xE2\x82"
         "x",
         r + "x"},                            // truncated 3-byte: one U+FFFD
        {"\xF0\x9F\x98", r},                  // truncated at the end
        {"\xED\xA0\x80", r + r + r},          // surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},  // past U+10FFFF
        {"\xFF", r},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
        // A cut sequence ends where the next one starts, which is kept whole.
        {"\xE2\x82\xC3\xA9", r + "\xC3\xA9"},
        {"\xF0\x9F\xE2\x82\xAC", r + "\xE2\x82\xAC"},
        {"\xF1\x80\x80"
         "x",
         r + "x"},
        // The second byte's range decides: E0 80 is overlong, F0 8F too low.
        {"\xE0\x80\x80", r + r + r},
        {"\xE0\xA0", r},
        {"\xF0\x8F\xBF\xBF", r + r + r + r},
    };
    for (const auto& [in, want] : cases) {
        EXPECT_EQ(text::utf8_lossy(in), want) << ::testing::PrintToString(in);
        EXPECT_EQ(text::is_valid_utf8(in), in == want) << ::testing::PrintToString(in);
    }
}

// Walking by characters: an ill-formed byte is one character of its own, so
// the walk never skips a well-formed character that follows a cut sequence.
TEST(Utf8Chars, IllFormedBytesAreOneByteEach) {
    struct Case {
        std::string text;
        std::vector<char32_t> values;
    };
    const Case cases[] = {
        {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {U'a', U'\u00E9', U'\u20AC', U'\U0001F600'}},
        {"\xE2\x82\xC3\xA9", {0xFFFD, 0xFFFD, U'\u00E9'}},
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
    };
    for (const auto& c : cases) {
        std::vector<char32_t> got;
        for (std::size_t pos = 0; pos < c.text.size(); pos += text::char_at(c.text, pos).length)
            got.push_back(text::char_at(c.text, pos).value);
        EXPECT_EQ(got, c.values) << ::testing::PrintToString(c.text);
    }
}

TEST(Trim, EachSetRemovesOnlyItsOwnBytes) {
    struct Case {
        std::string in;
        std::string_view set;
        std::string want;
    };
    const Case cases[] = {
        {" \tdebug \t", text::blanks, "debug"},
        {"debug\n", text::blanks, "debug\n"},
        {"\r\n  abc  def\r\n", text::ascii_space, "abc  def"},
        {"\v\f", text::ascii_space, ""},
        {"", text::ascii_space, ""},
        // A no-break space is white space to a person, not to a header line.
        {"\xC2\xA0x\xC2\xA0", text::ascii_space, "\xC2\xA0x\xC2\xA0"},
    };
    for (const auto& c : cases) EXPECT_EQ(text::trim(c.in, c.set), c.want) << ::testing::PrintToString(c.in);
    EXPECT_EQ(text::trim_space("\xC2\xA0\xE3\x80\x80 x \xE2\x80\xA8"), "x");
    EXPECT_EQ(text::trim_space("x\xE2\x82"), "x\xE2\x82");
}

TEST(AsciiCase, OnlyAsciiLettersFoldTheirCase) {
    EXPECT_TRUE(text::iequals_ascii("Last-Modified", "last-modified"));
    EXPECT_FALSE(text::iequals_ascii("\xC3\x89", "\xC3\xA9"));  // É and é
    EXPECT_FALSE(text::iequals_ascii("[", "{"));                // 0x5B and 0x7B differ by 0x20 too
    EXPECT_FALSE(text::iequals_ascii("abc", "ab"));
    EXPECT_TRUE(text::starts_with_ascii_ci("HTTPS://x", "https://"));
    EXPECT_FALSE(text::starts_with_ascii_ci("http", "https://"));
    EXPECT_EQ(text::ascii_lower("AcMe-\xC3\x89"), "acme-\xC3\x89");
}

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
        {"a\x80" "b", "a" + r + "b"},                        // lone continuation
        {"\xC0\xAF", r + r},                                 // overlong: each byte
        {"\xE2\x82" "x", r + "x"},                           // truncated 3-byte: one U+FFFD
        {"\xF0\x9F\x98", r},                                 // truncated at the end
        {"\xED\xA0\x80", r + r + r},                         // surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},                 // past U+10FFFF
        {"\xFF", r},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
        // A cut sequence ends where the next one starts, which is kept whole.
        {"\xE2\x82\xC3\xA9", r + "\xC3\xA9"},
        {"\xF0\x9F\xE2\x82\xAC", r + "\xE2\x82\xAC"},
        {"\xF1\x80\x80" "x", r + "x"},
        // The second byte's range decides: E0 80 is overlong, F0 8F too low.
        {"\xE0\x80\x80", r + r + r},
        {"\xE0\xA0", r},
        {"\xF0\x8F\xBF\xBF", r + r + r + r},
    };
    for (const auto& [in, want] : cases) {
        EXPECT_EQ(text::utf8_lossy(in), want) << testing::PrintToString(in);
        EXPECT_EQ(text::is_valid_utf8(in), in == want) << testing::PrintToString(in);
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
        EXPECT_EQ(got, c.values) << testing::PrintToString(c.text);
    }
}

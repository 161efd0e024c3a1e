#include <gtest/gtest.h>

#include <cstddef>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "util/terminal.hpp"

using vorn::terminal::Breaks;
using vorn::terminal::escape;
using vorn::terminal::SafeOutputBuf;

TEST(TerminalEscape, ControlCharactersShowInAVisibleForm) {
    struct Case {
        std::string in;
        std::string keep;    // Breaks::Keep
        std::string escape;  // Breaks::Escape
    };
    const std::vector<Case> cases = {
        {"plain text, ünïcode, 漢字", "plain text, ünïcode, 漢字", "plain text, ünïcode, 漢字"},
        {"two\nlines", "two\nlines", "two\\nlines"},
        // A retitle, a screen clear and a bell.
        {"\x1b]0;owned\x07 \x1b[2J", "\\u{1b}]0;owned\\u{7} \\u{1b}[2J", "\\u{1b}]0;owned\\u{7} \\u{1b}[2J"},
        // A carriage return would let later text overwrite what came before.
        {"real\rfake", "real\\rfake", "real\\rfake"},
        {"a\tb", "a\\tb", "a\\tb"},
        {std::string("nul\0", 4) + "\x7f", "nul\\u{0}\\u{7f}", "nul\\u{0}\\u{7f}"},
        // C1 controls (CSI as a character) and the bidi override and isolates.
        {"\xc2\x9b"
         "31m \xc2\x85",
         "\\u{9b}31m \\u{85}", "\\u{9b}31m \\u{85}"},
        {"txt.\xe2\x80\xaegpj.exe \xe2\x81\xa6x\xe2\x81\xa9", "txt.\\u{202e}gpj.exe \\u{2066}x\\u{2069}",
         "txt.\\u{202e}gpj.exe \\u{2066}x\\u{2069}"},
        // The bidi marks: left-to-right, right-to-left, Arabic letter.
        {"1\xe2\x80\x8e"
         "2\xe2\x80\x8f"
         "3\xd8\x9c"
         "4",
         "1\\u{200e}2\\u{200f}3\\u{61c}4", "1\\u{200e}2\\u{200f}3\\u{61c}4"},
        // Bytes that are not UTF-8: a lone 0x9b is CSI to an 8-bit terminal.
        {"a\x9b"
         "b\xff",
         "a\\x{9b}b\\x{ff}", "a\\x{9b}b\\x{ff}"},
        // Characters next to the escaped ranges stay, the zero-width joiner
        // of an emoji sequence among them.
        {"\xc2\xa0\xe2\x80\xa9\xe2\x81\xaa\xe2\x80\x8d\xe2\x80\x90\xd8\x9b",
         "\xc2\xa0\xe2\x80\xa9\xe2\x81\xaa\xe2\x80\x8d\xe2\x80\x90\xd8\x9b",
         "\xc2\xa0\xe2\x80\xa9\xe2\x81\xaa\xe2\x80\x8d\xe2\x80\x90\xd8\x9b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(escape(c.in, Breaks::Keep), c.keep);
        EXPECT_EQ(escape(c.in, Breaks::Escape), c.escape);
    }
}

// The buffer in front of standard output escapes whatever a command prints,
// even a character that reaches it in two writes, and leaves line breaks,
// tabs and ordinary text alone.
TEST(TerminalEscape, SafeOutputEscapesEverythingWrittenThroughIt) {
    std::ostringstream target;
    {
        SafeOutputBuf buf(target.rdbuf());
        std::ostream out(&buf);
        out << "id\tsummary\n"
            << "\x1b[2J"
            << "ü"
            << "\xe2\x80";
        out << "\xae"
            << "end\n";
        out << '\r' << '\x9b';
        out.flush();
        EXPECT_TRUE(out.good());
        EXPECT_EQ(target.str(), "id\tsummary\n\\u{1b}[2Jü\\u{202e}end\n\\r\\x{9b}");
        out << "\xe2";
    }
    // A sequence still cut off when the output ends is shown as its bytes.
    EXPECT_EQ(target.str(), "id\tsummary\n\\u{1b}[2Jü\\u{202e}end\n\\r\\x{9b}\\x{e2}");
}

TEST(Terminal, DisplayWidth) {
    const std::pair<std::string, std::size_t> cases[] = {
        {"", 0},
        {"abc", 3},
        {"Zoë", 3},
        {"e\xcc\x81", 1} /* e + combining acute */,
        {"日本語", 6},
        {"\xff", 1} /* stray byte */,
        {"\xe6\x97", 2} /* cut sequence */,
    };
    for (const auto& [text, width] : cases) EXPECT_EQ(vorn::terminal::display_width(text), width) << text;
}

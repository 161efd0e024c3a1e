#pragma once
// Text as a terminal shows it: the columns UTF-8 characters take, the width
// of the terminal on a standard stream, and the one escaping that keeps text
// from the tracker (or any other outside text) from acting as terminal control.
#include <cstddef>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>

namespace vorn::terminal {

// Columns a character takes: 2 for East Asian wide and fullwidth characters,
// 0 for combining marks and zero-width characters, 1 otherwise.
std::size_t char_width(char32_t c);
std::size_t display_width(std::string_view text);

// The column count of the terminal on the file descriptor `fd` (standard
// output or standard error); nullopt when it is not a terminal or its width
// is not known.
std::optional<std::size_t> width(int fd);

// Whether a line break stays a line break (a multi-line view, a table cell)
// or is shown escaped as well (a field of a one-line-per-record listing).
enum class Breaks { Keep, Escape };

// `text` with everything that a terminal would take as control shown in a
// visible form: C0 controls ("\r", "\t", "\u{1b}", ...), DEL, C1 controls
// (U+0080-U+009F), the bidi marks, embeddings, overrides and isolates, and
// bytes that are not UTF-8 ("\x{9b}"). With Breaks::Keep a line break stays
// as it is; with Breaks::Escape it becomes "\n" too, so the text fills one line.
std::string escape(std::string_view text, Breaks breaks);

// escape(text, Breaks::Escape): for a field shown within a line, where a line
// break would start a line of its own that passes for another row or key.
std::string one_line(std::string_view text);

// Whether `c` is shown escaped by escape() (line break aside).
bool needs_escape(char32_t c);

// The last line of defence for human-readable output: a stream buffer that
// passes everything written to it on to `target`, escaped as by
// escape(..., Breaks::Keep) except that a tab also passes, since the program's
// own listings use it as a separator. Output that escaped its fields already
// passes unchanged; JSON, whose printer escapes the same characters, too.
class SafeOutputBuf : public std::streambuf {
public:
    explicit SafeOutputBuf(std::streambuf* target) : target_(target) {}
    ~SafeOutputBuf() override;

    // The errno of the first failed write or flush of the target, 0 when
    // none failed. Taken at the failure: the C library forgets it afterwards.
    int error() const noexcept { return error_; }

protected:
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* data, std::streamsize count) override;
    int sync() override;

private:
    // Writes the complete characters of pending_, keeping a sequence that
    // may still be completed by the next write; `final` writes everything.
    bool drain(bool final);

    std::streambuf* target_;
    std::string pending_;
    bool failed_ = false;
    int error_ = 0;
};

}  // namespace vorn::terminal

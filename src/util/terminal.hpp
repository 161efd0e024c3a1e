#pragma once
// Text as a terminal shows it: UTF-8 characters and the columns they take,
// and the width of the terminal on standard output.
#include <cstddef>
#include <optional>
#include <string_view>

namespace vorn::terminal {

// One character of UTF-8 text. A byte that does not start a well-formed
// sequence counts as one character of its own (value U+FFFD, length 1), so
// walking any text always advances and never splits a valid character.
struct Char {
    char32_t value;
    std::size_t length;  // bytes, at least 1
};
Char char_at(std::string_view text, std::size_t pos);

// Columns a character takes: 2 for East Asian wide and fullwidth characters,
// 0 for combining marks and zero-width characters, 1 otherwise.
std::size_t char_width(char32_t c);
std::size_t display_width(std::string_view text);

// The column count of the terminal on standard output; nullopt when standard
// output is not a terminal or its width is not known.
std::optional<std::size_t> stdout_width();

}  // namespace vorn::terminal

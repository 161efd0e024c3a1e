#pragma once
// Text as a terminal shows it: the columns UTF-8 characters take, and the
// width of the terminal on standard output.
#include <cstddef>
#include <optional>
#include <string_view>

namespace vorn::terminal {

// Columns a character takes: 2 for East Asian wide and fullwidth characters,
// 0 for combining marks and zero-width characters, 1 otherwise.
std::size_t char_width(char32_t c);
std::size_t display_width(std::string_view text);

// The column count of the terminal on standard output; nullopt when standard
// output is not a terminal or its width is not known.
std::optional<std::size_t> stdout_width();

}  // namespace vorn::terminal

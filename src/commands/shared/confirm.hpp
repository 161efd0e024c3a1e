#pragma once
// The question a command asks before it deletes something.
#include <string_view>

#include "commands/context.hpp"

namespace vorn::commands {

// Prints `question` (which ends in "? [y/N] ") without a line end, also under
// the quiet flag, flushes the output (a failed flush is ignored) and reads one
// line of input. True only for "y" or "yes", once white space is removed at
// both ends and ASCII capitals are made small; any other answer, an empty line
// or the end of the input is a refusal. A failed read, or a line of more than
// 4 KiB, fails with the context "read confirmation from stdin". Skipping the question (-y) is the caller's.
bool confirm(const Context& ctx, std::string_view question);

}  // namespace vorn::commands

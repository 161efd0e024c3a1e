#pragma once
// The hidden prompt: asks on the terminal device itself, so the question does
// not land in redirected output and a redirected standard input is not read.
#include <string_view>

#include "util/error.hpp"
#include "util/secret.hpp"

namespace vorn::prompt {

// The failure when there is no terminal to ask on: standard input is not
// read in its place.
class NoTerminal : public Error {
public:
    using Error::Error;
};

// Shows `question` on the terminal at `tty_path` and reads one line with echo
// switched off; the line comes back without its line end. Echo is restored on
// every way out: return, error, and a signal that ends the program (see
// util/interrupt; the signal then takes its usual course). A signal that is ignored as the prompt opens stays
// ignored, and echo stays off through it. Throws NoTerminal when there is no
// terminal, and the operating-system error when the read fails.
Secret read_hidden_line(std::string_view question, const char* tty_path = "/dev/tty");

}  // namespace vorn::prompt

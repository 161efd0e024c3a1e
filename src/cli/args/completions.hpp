#pragma once
// `vorn completions`: the records that its command line is read into and that its
// command takes; and the grammar's side, its declared commands and the reader
// that fills the records (both in args/completions.cpp).

namespace vorn::cli {

struct Command;
struct Matches;

enum class Shell { Bash, Elvish, Fish, Powershell, Zsh };

struct CompletionsArgs {
    Shell shell = Shell::Bash;
};

// The family's commands as declared: arguments, defaults and help texts.
Command completions_command();
// Fills the records from the matches below the command word; throws
// ReadError when they disagree.
CompletionsArgs read_completions(Matches& m);

}  // namespace vorn::cli

// `vorn completions`: the declared commands and the reader of their matches side by
// side, so that each argument id is read next to where it is declared.
#include "cli/args/completions.hpp"

#include "cli/declare.hpp"
#include "cli/take.hpp"

namespace vorn::cli {

using namespace declare;

namespace {

Shell shell_value(const std::string& name) {
    if (name == "bash") return Shell::Bash;
    if (name == "elvish") return Shell::Elvish;
    if (name == "fish") return Shell::Fish;
    if (name == "powershell") return Shell::Powershell;
    if (name == "zsh") return Shell::Zsh;
    throw std::logic_error("shell '" + name + "' is not declared");
}

}  // namespace

Command completions_command() {
    return leaf("completions", "Print shell completions for the given shell",
                {pos("shell", "Shell to generate completions for")
                     .choices({{"bash", ""}, {"elvish", ""}, {"fish", ""}, {"powershell", ""}, {"zsh", ""}})
                     .req()});
}

CompletionsArgs read_completions(Matches& m) { return {shell_value(Take(m).text("shell"))}; }

}  // namespace vorn::cli

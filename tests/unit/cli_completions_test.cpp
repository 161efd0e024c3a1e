// Completion scripts: each shell's own syntax check, bash and fish completing
// for real, help texts that must stay inert, and a PowerShell golden sample.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cli/cli.hpp"
#include "support/files.hpp"

using namespace vorn::cli;
namespace stdfs = std::filesystem;
using vorn::testing::read_text;
using vorn::testing::TempDir;
using vorn::testing::write_text;

namespace {

// Every kind of character that could end a quote or start code in a shell.
const std::string kHostile =
    "it's \"quoted\" `touch pwned` $(touch pwned) ${HOME} {braces} a:b [x] \\ %s; \u2018smart\u2019 touch pwned #";

class Scratch {
public:
    // Writes `text` to `name` inside the scratch folder and returns the full path, so a later
    // write to the same name replaces the earlier file.
    stdfs::path write(const std::string& name, const std::string& text) const {
        write_text(dir_ / name, text);
        return dir_ / name;
    }
    // Runs `command` in the scratch folder; returns its exit status, output in `out`.
    int run(const std::string& command, std::string* out = nullptr) const {
        const stdfs::path log = dir_ / "out.txt";
        // Both standard output and standard error of `command` are redirected into out.txt, so a
        // failing check's diagnostics reach the assertion message through `out`.
        const std::string line = "cd '" + dir_.string() + "' && (" + command + ") >'" + log.string() + "' 2>&1";
        const int rc = std::system(line.c_str());
        // The log is read whatever the status, so a nonzero exit still shows what the shell
        // printed.
        if (out) *out = read_text(log);
        // A command ended by a signal yields -1, which can never equal the 0 the tests expect.
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    bool exists(const std::string& name) const { return stdfs::exists(dir_ / name); }
    const stdfs::path& dir() const { return dir_; }

private:
    TempDir temp_;
    // Declared after `temp_`, so `temp_` is already built when this initializer asks it for its
    // path.
    stdfs::path dir_ = temp_.path();
};

std::string script(Shell shell) {
    std::ostringstream s;
    write_completions(shell, s);
    return s.str();
}

// A small tree whose every text is hostile.
Command hostile_tree() {
    Arg mode;
    mode.id = "mode";
    mode.kind = ArgKind::Option;
    mode.long_name = "mode";
    mode.value_name = "MODE";
    mode.type = ValueType::Choice;
    // The first choice carries the hostile help and the second an apostrophe, so both a choice
    // list and its descriptions are put through each shell's quoting.
    mode.choices = {{"fast", kHostile}, {"slow", "it's slow"}};
    mode.help = kHostile;
    // Copies `mode`'s hostile help, then is hidden; every test below checks that `--secret` never
    // appears in a script's output.
    Arg secret = mode;
    secret.id = "secret";
    secret.long_name = "secret";
    secret.hidden = true;
    // Without its choices and as plain text, `secret` is an ordinary hidden option rather than a
    // second choice list.
    secret.choices.clear();
    secret.type = ValueType::Text;
    Arg file;
    file.id = "file";
    file.kind = ArgKind::Positional;
    file.value_name = "FILE";
    file.type = ValueType::Path;
    file.help = kHostile;
    Command run;
    run.name = "run";
    run.about = kHostile;
    run.args = {mode, secret, file};
    Command root;
    root.name = "vorn";
    root.about = kHostile;
    // Makes the root a bare group, so completing after `vorn` must offer `run`.
    root.subcommand_required = true;
    root.subcommands = {run};
    return root;
}

std::string hostile_script(Shell shell) {
    std::ostringstream s;
    write_completions(hostile_tree(), shell, s);
    return s.str();
}

// elvish knows the editor module only when interactive; a stand-in lets the
// script compile and run in a test.
const std::string kElvishEditor =
    "var edit: = (ns [&completion:=(ns [&arg-completer=[&]]) "
    "&complex-candidate~={|x &display=''| put $x' '$display} &complete-filename~={|x| put 'FILES:'$x}])\n";

}  // namespace

TEST(CliCompletions, ScriptsPassEachShellsSyntaxCheck) {
    struct Case {
        Shell shell;
        std::string file;
        std::string check;
        std::string preamble;
    };
    const std::vector<Case> cases = {
        {Shell::Bash, "s.bash", "bash -n s.bash", ""},
        {Shell::Zsh, "s.zsh", "zsh -n s.zsh", ""},
        {Shell::Fish, "s.fish", "fish --no-execute s.fish", ""},
        {Shell::Elvish, "s.elv", "elvish -compileonly s.elv", kElvishEditor},
    };
    Scratch tmp;
    for (const auto& c : cases) {
        // Each shell is checked twice: once on the real tree and once on the hostile tree.
        for (const auto& text : {script(c.shell), hostile_script(c.shell)}) {
            SCOPED_TRACE(c.check);
            EXPECT_NE(text.find("vorn"), std::string::npos);
            // Only elvish has a preamble; it must come before the script so the stub `edit:`
            // namespace exists when the script refers to it.
            tmp.write(c.file, c.preamble + text);
            std::string out;
            EXPECT_EQ(tmp.run(c.check, &out), 0) << out;
        }
    }
}

TEST(CliCompletions, BashCompletesWordsOptionsValuesAndPaths) {
    Scratch tmp;
    tmp.write("vorn.bash", script(Shell::Bash));
    tmp.write("notes.md", "");
    struct Case {
        std::string words;     // bash array items; the last is the word under the cursor
        std::string expected;  // COMPREPLY, one per line
    };
    const std::vector<Case> cases = {
        {"vorn iss", "issue\n"},
        {"vorn issue attachment \"\"", "list\nadd\nget\nremove\nhelp\n"},
        {"vorn list --gr", "--group-by\n"},
        {"vorn list --a", "--assignee\n"},  // the hidden --all is not offered
        {"vorn list --group-by \"\"", "project\nnone\n"},
        {"vorn --config c.yml -q list -s S1 --group-by n", "none\n"},
        {"vorn completions \"\"", "bash\nelvish\nfish\npowershell\nzsh\n"},
        {"vorn version update --dr", "--dry-run\n"},
        {"vorn article push no", "notes.md\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        // Sources the script, fills COMP_WORDS with the case's words and points COMP_CWORD at the
        // last one (for "vorn iss", 2 words and index 1), calls _vorn, then prints COMPREPLY one
        // item per line.
        const std::string cmd = "bash -c 'source vorn.bash; COMP_WORDS=(" + c.words +
                                "); COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 )); _vorn; "
                                "printf \"%s\\n\" \"${COMPREPLY[@]}\"'";
        std::string out;
        ASSERT_EQ(tmp.run(cmd, &out), 0) << out;
        EXPECT_EQ(out, c.expected);
    }
}

TEST(CliCompletions, HelpTextsStayInertAndVerbatim) {
    Scratch tmp;
    tmp.write("h.bash", hostile_script(Shell::Bash));
    tmp.write("h.fish", hostile_script(Shell::Fish));
    tmp.write("h.zsh", hostile_script(Shell::Zsh));
    // After the stub and the script come three calls of the registered completer: the word after
    // `vorn`, the value of `--mode`, and options after `-`.
    tmp.write("h.elv", kElvishEditor + hostile_script(Shell::Elvish) +
                           "$edit:completion:arg-completer[vorn] vorn ''\n"
                           "$edit:completion:arg-completer[vorn] vorn run --mode ''\n"
                           "$edit:completion:arg-completer[vorn] vorn run -\n");
    std::string out;

    // `complete -C` prints fish's candidates as name, tab, description; three command lines are
    // completed in one run.
    ASSERT_EQ(tmp.run("fish -c 'source h.fish; complete -C \"vorn \"; complete -C \"vorn run --\"; "
                      "complete -C \"vorn run --mode \"'",
                      &out),
              0)
        << out;
    // The description must equal kHostile byte for byte, which shows that no character of it was
    // lost to or interpreted by fish's quoting.
    EXPECT_NE(out.find("run\t" + kHostile), std::string::npos) << out;
    EXPECT_NE(out.find("--mode\t" + kHostile), std::string::npos) << out;
    EXPECT_NE(out.find("fast"), std::string::npos) << out;
    EXPECT_EQ(out.find("--secret"), std::string::npos) << out;

    ASSERT_EQ(tmp.run("elvish h.elv", &out), 0) << out;
    // The stub's complex-candidate joins name and display with a space, so each choice appears
    // here with its help text after it.
    EXPECT_NE(out.find("slow it''s slow"), std::string::npos) << out;
    EXPECT_NE(out.find("{braces} a:b"), std::string::npos) << out;
    EXPECT_EQ(out.find("--secret"), std::string::npos) << out;

    ASSERT_EQ(tmp.run("bash -c 'source h.bash; COMP_WORDS=(vorn run --mode \"\"); COMP_CWORD=3; _vorn; "
                      "printf \"%s\\n\" \"${COMPREPLY[@]}\"'",
                      &out),
              0)
        << out;
    // Bash gets the choice names only, without their help texts.
    EXPECT_EQ(out, "fast\nslow\n");
    // zsh, with the completion system's functions standing in as printers.
    tmp.write("z.zsh",
              "compdef() { :; }\n"
              "_describe() { local arr=${@[-1]}; print -rl -- ${(P)arr}; }\n"
              "_files() { print -r -- FILES; }\n"
              "_message() { print -r -- MESSAGE; }\n"
              "source h.zsh\n"
              "words=(vorn ''); CURRENT=2; _vorn\n"
              "words=(vorn run --mode ''); CURRENT=4; _vorn\n"
              "words=(vorn run -); CURRENT=3; _vorn\n");
    // `-f` keeps zsh from reading startup files, so only the stubs and the script are defined.
    ASSERT_EQ(tmp.run("zsh -f z.zsh", &out), 0) << out;
    // The `_describe` stub prints the array named by its last argument, one `name:description`
    // entry per line, so the hostile help must follow the colon unchanged.
    EXPECT_NE(out.find("run:" + kHostile + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("slow:it's slow\n"), std::string::npos) << out;
    EXPECT_NE(out.find("--mode:" + kHostile + "\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("--secret"), std::string::npos) << out;

    // No `pwned` file after all four shells ran means no help text was executed as code.
    EXPECT_FALSE(tmp.exists("pwned"));
}

TEST(CliCompletions, PowerShellMatchesGoldenSample) {
    const stdfs::path golden = stdfs::path(VORN_TEST_GOLDEN_DIR) / "completions_hostile.ps1";
    const std::string actual = hostile_script(Shell::Powershell);
    // With VORN_UPDATE_GOLDEN set, the golden file is first rewritten from the current output
    // (binary, so line endings stay as generated), and the comparison then passes.
    if (std::getenv("VORN_UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << actual;
    EXPECT_EQ(actual, read_text(golden));
}

TEST(CliCompletions, RealTreeScriptsOfferTheirWords) {
    // Spot checks that every generator covers the whole tree, hidden options aside.
    for (Shell s : {Shell::Bash, Shell::Zsh, Shell::Fish, Shell::Elvish, Shell::Powershell}) {
        const std::string text = script(s);
        // The words come from several depths of the tree, including a value of the completions
        // shell choice.
        for (const char* word : {"daily-sync", "--group-by", "--base-url", "--ignore-stale", "powershell"})
            EXPECT_NE(text.find(word), std::string::npos) << word;
        // `--all` is a hidden option of `list` and must be left out of every shell's script.
        EXPECT_EQ(text.find("--all"), std::string::npos);
    }
}

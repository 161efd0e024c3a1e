// The built binary's exit status and streams for help, version, bare groups
// and usage errors, and its completion scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <pty.h>
#include <unistd.h>

#include "support/run_vorn.hpp"

namespace fs = std::filesystem;
using vorn::testing::RunResult;
using vorn::testing::TempHome;

namespace {

// Fixture that gives each test its own TempHome; vorn runs the binary there with the given
// arguments.
class CliBinary : public ::testing::Test {
protected:
    RunResult vorn(const std::vector<std::string>& args) { return home_.run(args); }
    TempHome home_;
};

}  // namespace

TEST_F(CliBinary, StatusAndStreamOfHelpVersionBareGroupsAndUsageErrors) {
    enum Stream { Out, Err, None };
    struct Case {
        std::vector<std::string> args;
        int status;
        Stream stream;
        std::string starts;  // the written stream starts with this
    };
    // A bare program or group prints its help on standard error with status 2. --help, -h and help
    // print on standard output with status 0. Usage errors start with "vorn:" and give status 2,
    // while a missing config file is an ordinary failure with status 1.
    const std::vector<Case> cases = {
        {{}, 2, Err, "Command-line interface for YouTrack\n"},
        {{"auth"}, 2, Err, "Authenticate against a YouTrack instance\n"},
        {{"issue", "sprint"}, 2, Err, "Show or update sprint membership for an issue\n"},
        {{"--help"}, 0, Out, "Command-line interface for YouTrack\n"},
        {{"issue", "link", "-h"}, 0, Out, "Link or unlink an issue to another issue\n"},
        {{"help", "work"}, 0, Out, "Manage work items\n"},
        {{"work", "help", "add"}, 0, Out, "Log a work item\n"},
        {{"--version"}, 0, Out, "vorn "},
        {{"auth", "--version"}, 2, Err, "vorn: unexpected argument '--version'"},
        {{"list", "--group-by", "Project"}, 2, Err, "vorn: invalid value 'Project'"},
        {{"issue", "--quiet"}, 2, Err, "vorn: 'vorn issue' requires a subcommand"},
        {{"frobnicate"}, 2, Err, "vorn: unrecognized subcommand 'frobnicate'"},
        {{"config", "show", "--config", "/does/not/exist.yml"}, 1, Err, "Error: config file not found at"},
        {{"version"}, 0, Out, "vorn "},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        const RunResult r = vorn(c.args);
        EXPECT_EQ(r.status, c.status);
        // Out selects standard output as the written stream; any other value selects standard
        // error.
        const std::string& written = c.stream == Out ? r.out : r.err;
        const std::string& silent = c.stream == Out ? r.err : r.out;
        EXPECT_EQ(silent, "");
        if (c.stream == None) {
            EXPECT_EQ(r.out + r.err, "");
            continue;
        }
        // rfind at position 0 is a prefix check.
        EXPECT_EQ(written.rfind(c.starts, 0), 0u) << written;
        // Usage errors, recognised by their "vorn:" start, also carry a "Usage: vorn" line further
        // on.
        if (c.status == 2 && c.stream == Err && c.starts.rfind("vorn:", 0) == 0) {
            EXPECT_NE(written.find("\nUsage: vorn"), std::string::npos) << written;
        }
    }
}

TEST_F(CliBinary, VersionBannerHasItsFixedForm) {
    // -V gives the same banner form as --version.
    const RunResult r = vorn({"-V"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(
        std::regex_match(r.out,
                         std::regex(R"(vorn \d+\.\d+\.\d+ \([0-9a-f]{12}, built \d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ\)\n)")))
        << r.out;
}

TEST_F(CliBinary, CompletionScriptsPassTheirShellsAndNameTheProgram) {
    struct Case {
        std::string shell;
        std::string check;  // %s is the script file
        std::string preamble;
    };
    // Each script is fed to its shell in parse-only mode. powershell has no check command, so only
    // its content is checked.
    const std::vector<Case> cases = {
        {"bash", "bash -n", ""},
        {"zsh", "zsh -n", ""},
        {"fish", "fish --no-execute", ""},
        // The editor module exists only in an interactive elvish.
        {"elvish", "elvish -compileonly", "var edit: = (ns [&completion:=(ns [&arg-completer=[&]])])\n"},
        {"powershell", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shell);
        const RunResult r = vorn({"completions", c.shell});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_NE(r.out.find("vorn"), std::string::npos);
        EXPECT_EQ(r.out.find("vorn_e2e"), std::string::npos);
        if (c.check.empty()) continue;
        const fs::path file = home_.home() / ("script." + c.shell);
        // The preamble is written ahead of the script, so the elvish one finds an edit namespace
        // to refer to.
        std::ofstream(file) << c.preamble << r.out;
        // The path is quoted and all output discarded; only the shell's exit status counts.
        const std::string cmd = c.check + " '" + file.string() + "' >/dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << c.check;
    }
}

TEST_F(CliBinary, HelpFitsTheTerminalItIsShownOn) {
    // A pseudo-terminal 80 columns wide as standard output, drained while the
    // program writes to it.
    int master = -1, slave = -1;
    // The terminal is created with 80 columns and 24 rows, a width the program can read from its
    // standard output.
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 24;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &size), 0);
    std::string shown;
    // Reading runs in parallel, because the program could block once the terminal's buffer is
    // full.
    std::thread drain([&] {
        char buffer[4096];
        for (ssize_t got; (got = ::read(master, buffer, sizeof buffer)) > 0;) shown.append(buffer, got);
    });
    vorn::testing::RunOptions on_terminal;
    // The slave side's device path becomes the program's standard output.
    on_terminal.stdout_path = ::ttyname(slave);
    const RunResult r = home_.run({"list", "--help"}, on_terminal);
    ::close(slave);  // the reader sees the end once no one holds the terminal
    drain.join();
    ::close(master);
    EXPECT_EQ(r.status, 0) << r.err;
    // The terminal turns each newline into a carriage return and a newline; dropping the carriage
    // returns leaves the lines as written.
    std::erase(shown, '\r');
    EXPECT_NE(shown.find("Usage: vorn list"), std::string::npos) << shown;
    std::istringstream lines(shown);
    // Every line of the terminal help must fit in 80 columns.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;

    // Into a file, help keeps its wider form: the same text as for the widest terminal.
    const RunResult to_file = vorn({"list", "--help"});
    // Written to a file, the help differs from the terminal text and has at least one line wider
    // than 80.
    EXPECT_NE(to_file.out, shown);
    std::size_t widest = 0;
    std::istringstream file_lines(to_file.out);
    for (std::string line; std::getline(file_lines, line);) widest = std::max(widest, line.size());
    EXPECT_GT(widest, 80u);
}

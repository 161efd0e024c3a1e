// The built binary's exit status and streams for help, version, bare groups
// and usage errors, and its completion scripts.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string read_all(int fd) {
    std::string s;
    char buf[65536];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<std::size_t>(n));
    return s;
}

// Runs vorn with `args`, an empty configuration home and no fallback variables.
Outcome run_vorn(const std::vector<std::string>& args, const fs::path& home) {
    // Output goes to files so that neither pipe can fill up and block.
    const fs::path out_file = home / "stdout";
    const fs::path err_file = home / "stderr";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        ::unsetenv("VORNCTL_CONFIG");
        ::unsetenv("VORNCTL_INSTANCE");
        std::vector<char*> argv{const_cast<char*>(VORN_BINARY)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(VORN_BINARY, argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    Outcome r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const int out = ::open(out_file.c_str(), O_RDONLY);
    const int err = ::open(err_file.c_str(), O_RDONLY);
    r.out = read_all(out);
    r.err = read_all(err);
    ::close(out);
    ::close(err);
    return r;
}

class CliBinary : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "vorn-e2e-XXXXXX").string();
        home_ = ::mkdtemp(tmpl.data());
    }
    void TearDown() override { fs::remove_all(home_); }
    Outcome vorn(const std::vector<std::string>& args) { return run_vorn(args, home_); }
    fs::path home_;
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
        {{"list", "--config", "/does/not/exist.yml"}, 0, None, ""},
        {{"version"}, 0, None, ""},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        const Outcome r = vorn(c.args);
        EXPECT_EQ(r.status, c.status);
        const std::string& written = c.stream == Out ? r.out : r.err;
        const std::string& silent = c.stream == Out ? r.err : r.out;
        EXPECT_EQ(silent, "");
        if (c.stream == None) {
            EXPECT_EQ(r.out + r.err, "");
            continue;
        }
        EXPECT_EQ(written.rfind(c.starts, 0), 0u) << written;
        if (c.status == 2 && c.stream == Err && c.starts.rfind("vorn:", 0) == 0) {
            EXPECT_NE(written.find("\nUsage: vorn"), std::string::npos) << written;
        }
    }
}

TEST_F(CliBinary, VersionBannerHasItsFixedForm) {
    const Outcome r = vorn({"-V"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(std::regex_match(
        r.out, std::regex(R"(vorn \d+\.\d+\.\d+ \([0-9a-f]{12}, built \d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ\)\n)")))
        << r.out;
}

TEST_F(CliBinary, CompletionScriptsPassTheirShellsAndNameTheProgram) {
    struct Case {
        std::string shell;
        std::string check;  // %s is the script file
        std::string preamble;
    };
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
        const Outcome r = vorn({"completions", c.shell});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_NE(r.out.find("vorn"), std::string::npos);
        EXPECT_EQ(r.out.find("vorn_e2e"), std::string::npos);
        if (c.check.empty()) continue;
        const fs::path file = home_ / ("script." + c.shell);
        std::ofstream(file) << c.preamble << r.out;
        const std::string cmd = c.check + " '" + file.string() + "' >/dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << c.check;
    }
}

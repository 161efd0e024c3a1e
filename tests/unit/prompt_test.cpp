#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/files.hpp"
#include "util/error.hpp"
#include "util/fs.hpp"
#include "util/prompt.hpp"

using namespace vorn;
using vorn::testing::entries;

namespace {

// A child process whose controlling terminal is a fresh pseudo-terminal; it
// asks for the token through /dev/tty and reports the line on a pipe. The
// signals that end a program have their default action, apart from those in
// `ignored`, whatever the test runner was started with. With `side_file`,
// a second thread of the child starts writing that file when told to
// (`start_side_write`) and never finishes it.
class PromptChild {
public:
    explicit PromptChild(const std::vector<int>& ignored = {}, const std::filesystem::path& side_file = {}) {
        if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
        int fds[2];
        if (::pipe(fds) != 0 || ::pipe(go_) != 0 || ::pipe(begun_) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(master_);
            ::close(fds[0]);
            ::setsid();
            ::ioctl(slave_, TIOCSCTTY, 0);
            for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::signal(sig, SIG_DFL);
            for (int sig : ignored) ::signal(sig, SIG_IGN);
            const rlimit no_core{0, 0};
            ::setrlimit(RLIMIT_CORE, &no_core);
            if (!side_file.empty()) {
                std::thread([this, side_file] {
                    char c;
                    if (::read(go_[0], &c, 1) != 1) return;
                    fs::AtomicFile file(side_file, fs::Access::Keep);
                    file.write("half of it");
                    (void)!::write(begun_[1], "w", 1);
                    for (;;) ::pause();
                }).detach();
            }
            std::string report;
            int code = 0;
            try {
                report = std::string(prompt::read_hidden_line("API token: ").expose());
            } catch (const Error& e) {
                report = "error: " + e.one_line();
                code = 1;
            }
            (void)!::write(fds[1], report.data(), report.size());
            ::_exit(code);
        }
        ::close(fds[1]);
        result_ = fds[0];
        ::close(go_[0]);
        ::close(begun_[1]);
    }
    ~PromptChild() {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(master_);
        ::close(slave_);
        ::close(result_);
        ::close(go_[1]);
        ::close(begun_[0]);
    }

    // Reads what the child shows on the terminal until `text` has appeared.
    bool wait_for(const std::string& text) {
        while (screen_.find(text) == std::string::npos) {
            pollfd p{master_, POLLIN, 0};
            // Generous: on a busy machine the child may wait long for a core.
            if (::poll(&p, 1, 60'000) <= 0) return false;
            char buf[256];
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) return false;
            screen_.append(buf, static_cast<size_t>(n));
        }
        return true;
    }
    // Has the child's second thread begin its file; whether it did.
    bool start_side_write() {
        if (::write(go_[1], "g", 1) != 1) return false;
        pollfd p{begun_[0], POLLIN, 0};
        char c;
        return ::poll(&p, 1, 60'000) > 0 && ::read(begun_[0], &c, 1) == 1;
    }
    void type(const std::string& keys) { ASSERT_EQ(::write(master_, keys.data(), keys.size()), (ssize_t)keys.size()); }
    bool echo_on() const {
        termios t{};
        ::tcgetattr(slave_, &t);
        return (t.c_lflag & ECHO) != 0;
    }
    // Waits for the child; the status and what it reported.
    std::pair<int, std::string> finish() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        reaped_ = true;
        std::string report;
        char buf[256];
        ssize_t n;
        while ((n = ::read(result_, buf, sizeof buf)) > 0) report.append(buf, static_cast<size_t>(n));
        return {status, report};
    }
    pid_t pid() const { return pid_; }
    // Whether the child ignores, or has a handler for, `sig` now (its
    // "SigIgn" or "SigCgt" mask in /proc).
    bool in_mask(const char* mask, int sig) const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        const std::string key = std::string(mask) + ":";
        for (std::string line; std::getline(status, line);)
            if (line.starts_with(key)) return (std::stoull(line.substr(key.size()), nullptr, 16) >> (sig - 1)) & 1;
        ADD_FAILURE() << "no " << mask << " for " << pid_;
        return false;
    }
    void drain() {
        pollfd p{master_, POLLIN, 0};
        char buf[256];
        while (::poll(&p, 1, 100) > 0) {
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) break;
            screen_.append(buf, static_cast<size_t>(n));
        }
    }
    const std::string& screen() const { return screen_; }

private:
    int master_ = -1, slave_ = -1, result_ = -1;
    int go_[2] = {-1, -1}, begun_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool reaped_ = false;
    std::string screen_;
};

}  // namespace

TEST(HiddenPrompt, ReadsOneLineWithoutEchoAndRestoresEcho) {
    PromptChild child;
    ASSERT_TRUE(child.wait_for("API token: "));
    EXPECT_FALSE(child.echo_on());
    child.type("  perm:s3cret \n");
    const auto [status, report] = child.finish();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << report;
    EXPECT_EQ(report, "  perm:s3cret ");  // trimming is the caller's business
    EXPECT_TRUE(child.echo_on());
    child.drain();
    EXPECT_EQ(child.screen().find("s3cret"), std::string::npos) << child.screen();
}

TEST(HiddenPrompt, EchoComesBackWhenASignalEndsTheProgram) {
    struct Case {
        const char* name;
        int signal;
        bool from_keyboard;  // Ctrl-C typed on the terminal, else kill()
    };
    const Case cases[] = {{"Ctrl-C", SIGINT, true},
                          {"SIGINT", SIGINT, false},
                          {"SIGTERM", SIGTERM, false},
                          {"Ctrl-\\", SIGQUIT, true},
                          {"SIGHUP", SIGHUP, false}};
    for (const auto& c : cases) {
        PromptChild child;
        ASSERT_TRUE(child.wait_for("API token: ")) << c.name;
        child.type("half-typed");
        ASSERT_FALSE(child.echo_on()) << c.name;
        if (c.from_keyboard) child.type(c.signal == SIGINT ? "\x03" : "\x1c");
        else ::kill(child.pid(), c.signal);
        const auto [status, report] = child.finish();
        ASSERT_TRUE(WIFSIGNALED(status)) << c.name << " " << report;
        EXPECT_EQ(WTERMSIG(status), c.signal) << c.name;
        EXPECT_TRUE(child.echo_on()) << c.name;
    }
}

TEST(HiddenPrompt, ASignalIgnoredAsThePromptOpensStaysIgnoredAndEchoStaysOff) {
    struct Case {
        const char* name;
        std::vector<int> ignored;
        int signal;
    };
    const Case cases[] = {
        {"SIGINT", {SIGINT}, SIGINT},
        {"SIGTERM", {SIGTERM}, SIGTERM},
        {"both, SIGINT", {SIGINT, SIGTERM}, SIGINT},
    };
    for (const auto& c : cases) {
        PromptChild child(c.ignored);
        ASSERT_TRUE(child.wait_for("API token: ")) << c.name;
        // The handlers are in place before the question is shown.
        for (int sig : {SIGINT, SIGTERM}) {
            const bool ignored = std::find(c.ignored.begin(), c.ignored.end(), sig) != c.ignored.end();
            EXPECT_EQ(child.in_mask("SigIgn", sig), ignored) << c.name << " " << sig;
            EXPECT_EQ(child.in_mask("SigCgt", sig), !ignored) << c.name << " " << sig;
        }
        ::kill(child.pid(), c.signal);
        EXPECT_FALSE(child.echo_on()) << c.name;
        child.type("s3cret\n");
        const auto [status, report] = child.finish();
        ASSERT_TRUE(WIFEXITED(status)) << c.name;
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.name << " " << report;
        EXPECT_EQ(report, "s3cret") << c.name;
        child.drain();
        EXPECT_EQ(child.screen().find("s3cret"), std::string::npos) << c.name << ": " << child.screen();
    }

    // Only the ignored one: SIGTERM with its default action still puts echo
    // back and ends the program while SIGINT is ignored.
    PromptChild child({SIGINT});
    ASSERT_TRUE(child.wait_for("API token: "));
    ::kill(child.pid(), SIGTERM);
    const auto [status, report] = child.finish();
    ASSERT_TRUE(WIFSIGNALED(status)) << report;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_TRUE(child.echo_on());
}

// A file begun while the prompt is open is removed by the signal that puts
// echo back; the program then dies of it.
TEST(HiddenPrompt, ASignalAlsoRemovesAFileBegunWhileThePromptIsOpen) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        TempDir dir;
        PromptChild child({}, dir / "out.txt");
        ASSERT_TRUE(child.wait_for("API token: "));
        ASSERT_TRUE(child.start_side_write());
        ASSERT_EQ(entries(dir.path()).size(), 1u);
        ::kill(child.pid(), signal);
        const auto [status, report] = child.finish();
        ASSERT_TRUE(WIFSIGNALED(status)) << report;
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_TRUE(child.echo_on());
        EXPECT_EQ(entries(dir.path()), std::vector<std::string>{});
    }
}

TEST(HiddenPrompt, NoTerminalIsAnError) {
    char file[] = "/tmp/vorn-not-a-tty-XXXXXX";
    const int fd = ::mkstemp(file);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const std::pair<const char*, const char*> cases[] = {
        {"/nonexistent/tty", "No such file or directory (os error 2)"},
        {file, "no terminal to ask on: the answer is typed at a terminal, not read from standard input"},
    };
    for (const auto& [path, message] : cases) {
        try {
            prompt::read_hidden_line("API token: ", path);
            ADD_FAILURE() << path;
        } catch (const Error& e) {
            EXPECT_EQ(e.one_line(), message);
        }
    }
    ::unlink(file);
}

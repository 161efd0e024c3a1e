#include "util/prompt.hpp"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "util/fs.hpp"

namespace vorn::prompt {

namespace {

// What a signal handler needs to put the terminal back. Only one prompt is
// open at a time; the handler reads these with async-signal-safe calls only.
volatile sig_atomic_t g_tty_fd = -1;
struct termios g_saved_mode;
struct sigaction g_old_int, g_old_term;
// Whether the prompt's handler was installed for the signal.
volatile sig_atomic_t g_hooked_int = 0, g_hooked_term = 0;

void put_back_signals() {
    if (g_hooked_int) ::sigaction(SIGINT, &g_old_int, nullptr);
    if (g_hooked_term) ::sigaction(SIGTERM, &g_old_term, nullptr);
    g_hooked_int = 0;
    g_hooked_term = 0;
}

void restore_and_reraise(int sig) {
    if (g_tty_fd >= 0) ::tcsetattr(g_tty_fd, TCSANOW, &g_saved_mode);
    put_back_signals();
    ::raise(sig);
}

// Installs `action` for `sig` unless the signal is ignored. A program started
// with it ignored (under nohup, as a background job of a script) was asked
// not to stop for it: it stays ignored and echo stays off through it, where
// a handler would switch echo on and read the rest of the token visibly.
void hook(int sig, struct sigaction& old, volatile sig_atomic_t& hooked, const struct sigaction& action) {
    if (::sigaction(sig, nullptr, &old) != 0) return;
    if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) return;
    hooked = 1;
    ::sigaction(sig, &action, nullptr);
}

// Echo off for its lifetime, with the signal handlers that undo it.
class EchoOff {
public:
    explicit EchoOff(int fd) : fd_(fd) {
        if (::tcgetattr(fd, &saved_) != 0) throw fs::os_error(errno);
        struct termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ICANON;

        g_saved_mode = saved_;
        g_tty_fd = fd;
        struct sigaction action {};
        action.sa_handler = restore_and_reraise;
        sigemptyset(&action.sa_mask);
        hook(SIGINT, g_old_int, g_hooked_int, action);
        hook(SIGTERM, g_old_term, g_hooked_term, action);

        if (::tcsetattr(fd, TCSAFLUSH, &quiet) != 0) {
            const int err = errno;
            release_signals();
            throw fs::os_error(err);
        }
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;
    ~EchoOff() {
        ::tcsetattr(fd_, TCSANOW, &saved_);
        release_signals();
    }

private:
    void release_signals() {
        put_back_signals();
        g_tty_fd = -1;
    }
    int fd_;
    struct termios saved_ {};
};



}  // namespace

Secret read_hidden_line(std::string_view question, const char* tty_path) {
    // Without a controlling terminal, opening it fails with ENXIO, whose
    // text ("No such device or address") would not tell anyone what is wrong.
    constexpr const char* kNoTerminal = "no terminal to ask on: the answer is typed at a terminal, not read from standard input";
    fs::UniqueFd tty(::open(tty_path, O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (tty.get() < 0) {
        if (errno == ENXIO) throw Error(kNoTerminal);
        throw fs::os_error(errno);
    }
    if (!::isatty(tty.get())) throw Error(kNoTerminal);

    Secret line;
    {
        EchoOff echo_off(tty.get());
        fs::write_all(tty.get(), question);
        char c = 0;
        const WipeOnExit wipe_c(&c, sizeof c);
        for (;;) {
            const ssize_t n = ::read(tty.get(), &c, 1);
            if (n < 0) {
                if (errno == EINTR) continue;
                throw fs::os_error(errno);
            }
            if (n == 0 || c == '\n') break;
            line.push_back(c);
        }
    }
    // The typed line end was not echoed; end the prompt's line for the user.
    fs::write_all(tty.get(), "\n");
    std::string_view text = line.expose();
    if (text.ends_with('\r')) line.assign(text.substr(0, text.size() - 1));
    return line;
}

}  // namespace vorn::prompt

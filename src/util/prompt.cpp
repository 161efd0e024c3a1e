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

void restore_and_reraise(int sig) {
    if (g_tty_fd >= 0) ::tcsetattr(g_tty_fd, TCSANOW, &g_saved_mode);
    ::sigaction(SIGINT, &g_old_int, nullptr);
    ::sigaction(SIGTERM, &g_old_term, nullptr);
    ::raise(sig);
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
        ::sigaction(SIGINT, &action, &g_old_int);
        ::sigaction(SIGTERM, &action, &g_old_term);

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
        ::sigaction(SIGINT, &g_old_int, nullptr);
        ::sigaction(SIGTERM, &g_old_term, nullptr);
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

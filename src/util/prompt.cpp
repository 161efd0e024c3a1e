#include "util/prompt.hpp"

#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "util/fs.hpp"
#include "util/interrupt.hpp"

namespace vorn::prompt {

namespace {

// Echo off for its lifetime. An interrupt meanwhile puts the mode back
// before the program ends; a signal ignored as the prompt opens stays
// ignored (a program started under nohup, or as a background job of a
// script, was asked not to stop for it), and echo stays off through it,
// where switching it on would show the rest of the token as it is typed.
class EchoOff {
public:
    explicit EchoOff(int fd) : fd_(fd) {
        if (::tcgetattr(fd, &saved_) != 0) throw fs::os_error(errno);
        restore_.emplace(fd, saved_);
        struct termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ICANON;
        if (::tcsetattr(fd, TCSAFLUSH, &quiet) != 0) throw fs::os_error(errno);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;
    ~EchoOff() { ::tcsetattr(fd_, TCSANOW, &saved_); }

private:
    int fd_;
    struct termios saved_ {};
    std::optional<interrupt::RestoreTerminalOnInterrupt> restore_;
};

}  // namespace

Secret read_hidden_line(std::string_view question, const char* tty_path) {
    // Without a controlling terminal, opening it fails with ENXIO, whose
    // text ("No such device or address") would not tell anyone what is wrong.
    constexpr const char* kNoTerminal =
        "no terminal to ask on: the answer is typed at a terminal, not read from standard input";
    fs::UniqueFd tty(::open(tty_path, O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (tty.get() < 0) {
        if (errno == ENXIO) throw NoTerminal(kNoTerminal);
        throw fs::os_error(errno);
    }
    if (!::isatty(tty.get())) throw NoTerminal(kNoTerminal);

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

#include "util/interrupt.hpp"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <mutex>
#include <utility>

#include <signal.h>
#include <termios.h>
#include <unistd.h>

namespace vorn::interrupt {

namespace {

// The handler reads these with async-signal-safe calls only. A slot is
// claimed, filled, then armed; the handler looks at armed slots alone.
constexpr int kSlots = 8;
struct Slot {
    std::atomic<bool> claimed{false};
    std::atomic<bool> armed{false};
    char path[PATH_MAX + 1] = {};
};
Slot g_slots[kSlots];
std::atomic<int> g_child{0};

// The texts to write before the end, in slot order. A slot is claimed, its
// descriptor filled in, then its text set; the handler looks at set texts
// alone. A text is freed only after it was unset or replaced; a signal sent
// to the process goes to its main thread, which registers and replaces the
// texts and blocks none of the signals, so the handler interrupts it rather
// than running beside it, and a text it writes is never freed under it.
constexpr int kSayings = 4;
struct Saying {
    std::atomic<bool> claimed{false};
    std::atomic<int> fd{-1};
    std::atomic<const std::string*> text{nullptr};
};
Saying g_sayings[kSayings];

// The terminal to put back; armed once the mode is filled in.
std::atomic<bool> g_tty_armed{false};
int g_tty_fd = -1;
struct termios g_tty_mode {};

// Open holds, and the first signal that arrived during one (0: none).
std::atomic<int> g_holds{0};
std::atomic<int> g_kept{0};

// Installing and removing the handlers; counted, so that nested users share them.
std::mutex g_mutex;
int g_users = 0;
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];
bool g_installed[kSignalCount] = {};

void clean_up() {
    if (g_tty_armed.load()) ::tcsetattr(g_tty_fd, TCSANOW, &g_tty_mode);
    if (const int pid = g_child.load(); pid > 0) ::kill(pid, SIGKILL);
    for (auto& slot : g_slots)
        if (slot.armed.load()) ::unlink(slot.path);
}

void write_whole(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

// Writes the registered texts. A reader that has gone away must not end the
// process by SIGPIPE in place of the signal: SIGPIPE stays blocked, as the
// process ends right after. Async-signal-safe.
void say_all() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    ::sigprocmask(SIG_BLOCK, &pipe, nullptr);
    for (auto& saying : g_sayings)
        if (const std::string* text = saying.text.load()) write_whole(saying.fd.load(), text->data(), text->size());
}

// Cleans up, then gives the signal its default action: the process ends as
// it would have. Async-signal-safe, so the handler uses it too.
void end_by(int signal) {
    clean_up();
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    ::raise(signal);
    // Still here: the signal is blocked in this thread (inside the handler,
    // or by the caller). Let it through.
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::_exit(128 + signal);
}

extern "C" void on_interrupt(int signal) {
    const int saved_errno = errno;
    if (g_holds.load() > 0) {
        int none = 0;
        g_kept.compare_exchange_strong(none, signal);
        errno = saved_errno;
        return;
    }
    say_all();
    end_by(signal);
}

// A signal kept by a hold that an exception ended: acted on once the error
// has been reported and the program ends.
void end_by_kept_signal() {
    const int signal = g_kept.exchange(0);
    if (signal == 0) return;
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    end_by(signal);
}

void start_use() {
    std::lock_guard lock(g_mutex);
    if (g_users++ > 0) return;
    for (int i = 0; i < kSignalCount; ++i) {
        struct sigaction old {};
        if (::sigaction(kSignals[i], nullptr, &old) != 0) continue;
        if ((old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL) continue;
        struct sigaction action {};
        action.sa_handler = on_interrupt;
        // A kept signal must not cut short the read or the request it waits for.
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        for (int s : kSignals) sigaddset(&action.sa_mask, s);
        g_installed[i] = ::sigaction(kSignals[i], &action, nullptr) == 0;
    }
}

void end_use() {
    std::lock_guard lock(g_mutex);
    if (--g_users > 0) return;
    for (int i = 0; i < kSignalCount; ++i) {
        if (!g_installed[i]) continue;
        ::signal(kSignals[i], SIG_DFL);
        g_installed[i] = false;
    }
}

// The index of a free entry of `slots`, now claimed; -1 when all are taken.
template <class Entry, int N>
int claim(Entry (&slots)[N]) {
    for (int i = 0; i < N; ++i) {
        bool expected = false;
        if (slots[i].claimed.compare_exchange_strong(expected, true)) return i;
    }
    return -1;
}

}  // namespace

RemoveOnInterrupt::RemoveOnInterrupt(const std::string& path) : slot_(-1) {
    if (path.size() > PATH_MAX) return;
    slot_ = claim(g_slots);
    // More files at once than slots: the extra ones are not removed on an
    // interrupt, which leaves them as a kill would.
    if (slot_ < 0) return;
    std::memcpy(g_slots[slot_].path, path.c_str(), path.size() + 1);
    // Armed first: once a handler is seen installed, it removes this file.
    g_slots[slot_].armed.store(true);
    start_use();
}

RemoveOnInterrupt::~RemoveOnInterrupt() {
    if (slot_ < 0) return;
    g_slots[slot_].armed.store(false);
    end_use();
    g_slots[slot_].claimed.store(false);
}

KillOnInterrupt::KillOnInterrupt() { start_use(); }

KillOnInterrupt::~KillOnInterrupt() {
    g_child.store(0);
    end_use();
}

void KillOnInterrupt::watch(int pid) { g_child.store(pid); }

RestoreTerminalOnInterrupt::RestoreTerminalOnInterrupt(int fd, const struct termios& mode) {
    g_tty_armed.store(false);
    g_tty_fd = fd;
    g_tty_mode = mode;
    g_tty_armed.store(true);
    start_use();
}

RestoreTerminalOnInterrupt::~RestoreTerminalOnInterrupt() {
    g_tty_armed.store(false);
    end_use();
}

SayOnInterrupt::SayOnInterrupt(int fd, std::string text)
    : slot_(claim(g_sayings)), text_(std::make_unique<const std::string>(std::move(text))) {
    // More texts at once than slots: the extra ones are not written, as
    // before they were registered.
    if (slot_ < 0) return;
    g_sayings[slot_].fd.store(fd);
    g_sayings[slot_].text.store(text_.get());
    start_use();
}

SayOnInterrupt::~SayOnInterrupt() {
    if (slot_ < 0) return;
    g_sayings[slot_].text.store(nullptr);
    end_use();
    g_sayings[slot_].claimed.store(false);
}

void SayOnInterrupt::replace(std::string text) {
    auto fresh = std::make_unique<const std::string>(std::move(text));
    if (slot_ >= 0) g_sayings[slot_].text.store(fresh.get());
    text_ = std::move(fresh);
}

HoldSignals::HoldSignals() : unwinding_(std::uncaught_exceptions()) {
    g_holds.fetch_add(1);
    start_use();
}

HoldSignals::~HoldSignals() {
    if (released_) return;
    if (g_holds.fetch_sub(1) == 1 && g_kept.load() != 0) {
        if (std::uncaught_exceptions() > unwinding_) {
            static std::once_flag registered;
            std::call_once(registered, [] { std::atexit(end_by_kept_signal); });
        } else if (const int signal = g_kept.exchange(0); signal != 0) {
            end_by(signal);
        }
    }
    end_use();
}

void HoldSignals::release(const std::function<void()>& say) {
    if (released_) return;
    released_ = true;
    if (g_holds.fetch_sub(1) == 1) {
        if (const int signal = g_kept.exchange(0); signal != 0) {
            // A signal from here on is not held: it ends the run at once,
            // also while `say` waits on its output.
            try {
                if (say) say();
            } catch (...) {
                // The signal is still what ends the run.
            }
            std::cout.flush();
            std::cerr.flush();
            std::fflush(nullptr);
            end_by(signal);
        }
    }
    end_use();
}

}  // namespace vorn::interrupt

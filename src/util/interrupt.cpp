#include "util/interrupt.hpp"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <mutex>

#include <signal.h>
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

// Installing and removing the handlers; counted, so that nested users share them.
std::mutex g_mutex;
int g_users = 0;
bool g_installed[2] = {false, false};
constexpr int kSignals[2] = {SIGINT, SIGTERM};

extern "C" void on_interrupt(int signal) {
    const int saved_errno = errno;
    if (const int pid = g_child.load(); pid > 0) ::kill(pid, SIGKILL);
    for (auto& slot : g_slots)
        if (slot.armed.load()) ::unlink(slot.path);
    errno = saved_errno;
    // Then the signal's own action: the process ends as it would have.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void start_use() {
    std::lock_guard lock(g_mutex);
    if (g_users++ > 0) return;
    for (int i = 0; i < 2; ++i) {
        struct sigaction old {};
        if (::sigaction(kSignals[i], nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
        struct sigaction action {};
        action.sa_handler = on_interrupt;
        sigemptyset(&action.sa_mask);
        for (int s : kSignals) sigaddset(&action.sa_mask, s);
        g_installed[i] = ::sigaction(kSignals[i], &action, nullptr) == 0;
    }
}

void end_use() {
    std::lock_guard lock(g_mutex);
    if (--g_users > 0) return;
    for (int i = 0; i < 2; ++i) {
        if (!g_installed[i]) continue;
        ::signal(kSignals[i], SIG_DFL);
        g_installed[i] = false;
    }
}

}  // namespace

RemoveOnInterrupt::RemoveOnInterrupt(const std::string& path) : slot_(-1) {
    if (path.size() > PATH_MAX) return;
    for (int i = 0; i < kSlots; ++i) {
        bool expected = false;
        if (!g_slots[i].claimed.compare_exchange_strong(expected, true)) continue;
        std::memcpy(g_slots[i].path, path.c_str(), path.size() + 1);
        slot_ = i;
        break;
    }
    // More files at once than slots: the extra ones are not removed on an
    // interrupt, which leaves them as a kill would.
    if (slot_ < 0) return;
    start_use();
    g_slots[slot_].armed.store(true);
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

}  // namespace vorn::interrupt

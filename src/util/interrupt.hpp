#pragma once
// Clean-up when SIGINT or SIGTERM ends the program: temporary files that a
// half-done write leaves are removed, and a child process that runs on our
// behalf is stopped, before the process dies of the signal as it would have.
//
// The handlers are installed only while something is registered, and only
// for a signal whose action is the default one: a program started with the
// signal ignored keeps ignoring it.
#include <string>

namespace vorn::interrupt {

// While it lives, an interrupt removes the file at `path` (never a link's
// target: the name itself). Register a file right after creating it and drop
// the registration once the file has been renamed away or removed.
class RemoveOnInterrupt {
public:
    explicit RemoveOnInterrupt(const std::string& path);
    ~RemoveOnInterrupt();
    RemoveOnInterrupt(const RemoveOnInterrupt&) = delete;
    RemoveOnInterrupt& operator=(const RemoveOnInterrupt&) = delete;

private:
    int slot_;
};

// While it lives, an interrupt kills (SIGKILL) the process last given to
// `watch`.
class KillOnInterrupt {
public:
    KillOnInterrupt();
    ~KillOnInterrupt();
    KillOnInterrupt(const KillOnInterrupt&) = delete;
    KillOnInterrupt& operator=(const KillOnInterrupt&) = delete;
    // Safe to call from a plain function pointer callback.
    static void watch(int pid);
};

}  // namespace vorn::interrupt

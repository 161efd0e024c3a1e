#pragma once
// The one owner of the signals that end the program from outside: SIGINT,
// SIGTERM, SIGHUP (the terminal went away) and SIGQUIT. When one arrives,
// temporary files that a half-done write leaves are removed, a child process
// that runs on our behalf is stopped and a terminal whose echo is off gets its
// mode back, before the process dies of the signal as it would have.
//
// The handlers are installed only while something is registered, and only
// for a signal whose action is the default one: a program started with the
// signal ignored keeps ignoring it.
#include <functional>
#include <memory>
#include <string>

struct termios;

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

// While it lives, an interrupt puts the terminal at `fd` back into `mode`.
// One terminal at a time, as there is one prompt open at a time.
class RestoreTerminalOnInterrupt {
public:
    RestoreTerminalOnInterrupt(int fd, const struct termios& mode);
    ~RestoreTerminalOnInterrupt();
    RestoreTerminalOnInterrupt(const RestoreTerminalOnInterrupt&) = delete;
    RestoreTerminalOnInterrupt& operator=(const RestoreTerminalOnInterrupt&) = delete;
};

// While it lives, an interrupt that ends the program first writes `text` to
// `fd`: a run cut short while the outcome of a step it cannot take back is
// unknown says so, so that the user does not take the step for undone and do
// it a second time. The handler may only write, so the text is prepared here,
// whole. Several texts are written in the order they were registered (the
// outer before the inner). Within a hold nothing is written: the held step is
// finished, and the hold's release says what it did.
class SayOnInterrupt {
public:
    SayOnInterrupt(int fd, std::string text);
    ~SayOnInterrupt();
    SayOnInterrupt(const SayOnInterrupt&) = delete;
    SayOnInterrupt& operator=(const SayOnInterrupt&) = delete;

    // Writes `text` from now on in place of the one given before, for a
    // report that grows as the run goes on.
    void replace(std::string text);

private:
    int slot_;
    std::unique_ptr<const std::string> text_;
};

// While it lives, the signals above wait: one that arrives is kept and acted
// on when the outermost hold ends, with the usual clean-up, so the program
// still dies of it. For a step that must not be cut in two: a request that
// changes the tracker and the write that records its answer locally.
//
// A hold covers only such a bounded step: the request (bounded by its
// time-out) and its local record (the file read again through the capped
// reader, which refuses a FIFO or a device and stops at its limit, then the
// atomic write). A lookup before the request is made before the hold, so
// that a signal during it ends the run at once with nothing sent; and
// nothing that may wait without end (a prompt, output to a stalled reader)
// is done inside one, where only SIGKILL would end it.
//
// A hold that ends because an exception passes through it leaves the kept
// signal for the end of the program, so that the error is still reported.
class HoldSignals {
public:
    HoldSignals();
    ~HoldSignals();
    HoldSignals(const HoldSignals&) = delete;
    HoldSignals& operator=(const HoldSignals&) = delete;

    // Ends the hold here; the destructor then does nothing. When this is the
    // outermost hold and a signal was kept, `say` runs first, with signals no
    // longer held, and the program then dies of the signal: a run cut short
    // says what its held step did, so that the user does not take the step
    // for undone and do it a second time.
    void release(const std::function<void()>& say);

private:
    int unwinding_;
    bool released_ = false;
};

}  // namespace vorn::interrupt

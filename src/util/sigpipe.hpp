#pragma once
// Writes that must never end the process: a log line or the final error
// report sent to a pipe whose reader has gone would otherwise raise SIGPIPE
// and kill the program mid-command.
#include <signal.h>

namespace vorn::sigpipe {

// While alive, SIGPIPE is held back from the calling thread; one raised by a
// write in that time is discarded, so the write only fails.
class Suppress {
public:
    Suppress() noexcept;
    ~Suppress();
    Suppress(const Suppress&) = delete;
    Suppress& operator=(const Suppress&) = delete;

private:
    sigset_t saved_;  // the thread's signal mask before
    bool was_pending_ = false;
};

}  // namespace vorn::sigpipe

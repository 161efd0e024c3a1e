/*
 * Blocks SIGPIPE for the calling thread while the object lives. On destruction, a SIGPIPE that
 * became pending in that time is taken off with a zero-wait sigtimedwait before the saved mask
 * returns. One already pending at the start is left alone.
 */
#include "util/sigpipe.hpp"

#include <pthread.h>
#include <signal.h>

#include <ctime>

namespace vorn::sigpipe {

namespace {
sigset_t only_sigpipe() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    return set;
}
}  // namespace

Suppress::Suppress() noexcept {
    const sigset_t set = only_sigpipe();
    pthread_sigmask(SIG_BLOCK, &set, &saved_);
    // A SIGPIPE already waiting belongs to someone else: leave it alone.
    sigset_t pending;
    sigemptyset(&pending);
    was_pending_ = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
}

Suppress::~Suppress() {
    const sigset_t set = only_sigpipe();
    if (!was_pending_) {
        sigset_t pending;
        sigemptyset(&pending);
        if (sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
            const timespec now{0, 0};
            sigtimedwait(&set, nullptr, &now);
        }
    }
    pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

}  // namespace vorn::sigpipe

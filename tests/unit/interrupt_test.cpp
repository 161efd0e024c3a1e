#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "util/interrupt.hpp"

using namespace vorn;

namespace {

// How a forked child that runs `steps` ended, and the marks it wrote on
// the way (`mark` writes one).
struct HeldRun {
    int status = 0;
    std::string marks;
};

int g_marks_fd = -1;
void mark(const char* text) { (void)!::write(g_marks_fd, text, std::char_traits<char>::length(text)); }

HeldRun run_held(void (*steps)(), bool ignore_sigint) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        g_marks_fd = fds[1];
        ::signal(SIGINT, ignore_sigint ? SIG_IGN : SIG_DFL);
        steps();
        ::_exit(0);
    }
    ::close(fds[1]);
    HeldRun run;
    char buf[256];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) run.marks.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    ::waitpid(pid, &run.status, 0);
    return run;
}

// One run in a child: its steps, whether SIGINT is ignored there, the marks
// it leaves and the signal it dies of.
struct RunCase {
    const char* name;
    void (*steps)();
    bool ignored;
    const char* marks;
    int signal;  // 0: exits normally
};

template <std::size_t N>
void expect_runs(const RunCase (&cases)[N]) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HeldRun run = run_held(c.steps, c.ignored);
        EXPECT_EQ(run.marks, c.marks);
        if (c.signal != 0) {
            EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == c.signal) << run.status;
        } else {
            EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
        }
    }
}

}  // namespace

// A signal that arrives during a hold ends the program when the hold ends;
// when an error ends the hold, only once the error has been dealt with and
// the program exits; when the hold is released, once the run has said what
// it did. An ignored signal stays ignored.
TEST(HoldSignals, ASignalWaitsForTheEndOfTheHold) {
    const RunCase cases[] = {
        {"hold ends",
         [] {
             {
                 const interrupt::HoldSignals hold;
                 ::raise(SIGINT);
                 mark("held ");
             }
             mark("after");
         },
         false, "held ", SIGINT},
        {"error ends the hold",
         [] {
             try {
                 const interrupt::HoldSignals hold;
                 ::raise(SIGINT);
                 throw std::runtime_error("failed");
             } catch (const std::exception&) {
                 mark("reported");
             }
             std::exit(1);
         },
         false, "reported", SIGINT},
        {"released",
         [] {
             interrupt::HoldSignals hold;
             ::raise(SIGINT);
             hold.release([] { mark("said "); });
             mark("after");
         },
         false, "said ", SIGINT},
        {"released without a signal",
         [] {
             interrupt::HoldSignals hold;
             hold.release([] { mark("said "); });
             mark("after");
         },
         false, "after", 0},
        {"ignored",
         [] {
             {
                 const interrupt::HoldSignals hold;
                 ::raise(SIGINT);
             }
             mark("after");
         },
         true, "after", 0},
    };
    expect_runs(cases);
}

// A registered text is written when a signal ends the program, before it
// dies of the signal: the latest text of each registration, the outer one
// first. Nothing is written once the registration is gone, while a hold keeps
// the signal (the hold's release speaks instead), or when the signal is
// ignored.
TEST(SayOnInterrupt, TheTextIsWrittenBeforeTheSignalEndsTheProgram) {
    const RunCase cases[] = {
        {"registered",
         [] {
             const interrupt::SayOnInterrupt say(g_marks_fd, "may be done\n");
             ::raise(SIGINT);
             mark("after");
         },
         false, "may be done\n", SIGINT},
        {"replaced",
         [] {
             interrupt::SayOnInterrupt say(g_marks_fd, "");
             say.replace("one done ");
             say.replace("two done ");
             ::raise(SIGINT);
         },
         false, "two done ", SIGINT},
        {"two at once",
         [] {
             const interrupt::SayOnInterrupt outer(g_marks_fd, "outer ");
             const interrupt::SayOnInterrupt inner(g_marks_fd, "inner ");
             ::raise(SIGINT);
         },
         false, "outer inner ", SIGINT},
        {"gone",
         [] {
             { const interrupt::SayOnInterrupt say(g_marks_fd, "may be done "); }
             mark("after ");
             ::raise(SIGINT);
         },
         false, "after ", SIGINT},
        {"held",
         [] {
             interrupt::HoldSignals hold;
             {
                 const interrupt::SayOnInterrupt say(g_marks_fd, "may be done ");
                 ::raise(SIGINT);
                 mark("held ");
             }
             hold.release([] { mark("done"); });
         },
         false, "held done", SIGINT},
        {"ignored",
         [] {
             const interrupt::SayOnInterrupt say(g_marks_fd, "may be done ");
             ::raise(SIGINT);
             mark("after");
         },
         true, "after", 0},
    };
    expect_runs(cases);
}

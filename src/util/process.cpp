/*
 * Starts child processes through posix_spawn with an argument vector, never a shell.
 * spawn_detached gives the child /dev/null as input and output and returns at once. run_capture
 * connects two pipes to the child's output and error, and reads both with poll until each closes
 * or the time limit passes. It then reaps the child with waitpid and records how it ended, which
 * status_text turns into words.
 */
#include "util/process.hpp"

#include "util/fs.hpp"

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/core.h>

#include "util/error.hpp"

extern char** environ;

namespace vorn::process {

namespace {

// Both ends are close-on-exec, so the child keeps only the copies that dup2 places on descriptors
// 1 and 2.
void make_pipe(fs::UniqueFd& read_end, fs::UniqueFd& write_end) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw fs::os_error(errno);
    read_end.reset(fds[0]);
    write_end.reset(fds[1]);
}

// Ties destroy to scope, so a throw after init still frees the action list.
struct SpawnActions {
    posix_spawn_file_actions_t a;
    SpawnActions() { posix_spawn_file_actions_init(&a); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&a); }
};

}  // namespace

std::string ProcessResult::status_text() const {
    if (exit_code) return fmt::format("exit status: {}", *exit_code);
    if (signal) {
        // sigabbrev_np gives the name without its prefix, such as "KILL" for 9, and null for a
        // number it does not know.
        const char* name = ::sigabbrev_np(*signal);
        if (name) return fmt::format("signal: {} (SIG{})", *signal, name);
        return fmt::format("signal: {}", *signal);
    }
    return "unknown status";
}

namespace {

// argv[0] is the program string and a null pointer ends the list; the pointers borrow the strings'
// storage, so they must outlive the spawn call.
std::vector<char*> argument_vector(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

void spawn_detached(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv = argument_vector(program, args);
    // Standard input and output on /dev/null: a child that outlives us must
    // not hold open a pipe whose reader waits for our output to end, mix its
    // own words into that output, or read input meant for us. Standard error
    // stays, for its diagnostics.
    SpawnActions actions;
    posix_spawn_file_actions_addopen(&actions.a, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions.a, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawnp reports a program it could not execute (missing, not
    // executable) as its own result, so the caller can try another one.
    const int rc = ::posix_spawnp(&pid, program.c_str(), &actions.a, nullptr, argv.data(), environ);
    // posix_spawnp returns the error number itself rather than setting errno.
    if (rc != 0) throw fs::os_error(rc);
}

ProcessResult run_capture(const std::string& program, const std::vector<std::string>& args, const RunOptions& options) {
    fs::UniqueFd out_r, out_w, err_r, err_w;
    make_pipe(out_r, out_w);
    make_pipe(err_r, err_w);

    SpawnActions actions;
    posix_spawn_file_actions_addopen(&actions.a, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions.a, out_w.get(), 1);
    posix_spawn_file_actions_adddup2(&actions.a, err_w.get(), 2);

    std::vector<char*> argv = argument_vector(program, args);

    pid_t pid = 0;
    // Unlike posix_spawnp, this does no PATH search: `program` is used as the path it is.
    int rc = ::posix_spawn(&pid, program.c_str(), &actions.a, nullptr, argv.data(), environ);
    if (rc != 0) throw fs::os_error(rc);
    if (options.on_started) options.on_started(pid);
    // The parent's write ends must close, or the reads below would never see end of file once the
    // child exits.
    out_w.reset();
    err_w.reset();

    ProcessResult result;
    const auto deadline = options.time_limit ? std::optional(std::chrono::steady_clock::now() + *options.time_limit)
                                             : std::nullopt;
    bool out_open = true, err_open = true;
    char buf[8192];
    while (out_open || err_open) {
        pollfd fds[2];
        nfds_t n = 0;
        if (out_open) fds[n++] = {out_r.get(), POLLIN, 0};
        if (err_open) fds[n++] = {err_r.get(), POLLIN, 0};
        int wait_ms = -1;
        if (deadline) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline -
                                                                              std::chrono::steady_clock::now());
            // Past the deadline this is 0, so poll returns at once; it counts as the time limit
            // only when neither pipe has data ready.
            wait_ms = left.count() > 0 ? static_cast<int>(left.count()) : 0;
        }
        int ready = ::poll(fds, n, wait_ms);
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;  // cannot watch the pipes any more; collect the status below
        }
        if (ready == 0) {  // time limit reached
            result.timed_out = true;
            ::kill(pid, SIGKILL);
            break;
        }
        for (nfds_t i = 0; i < n; ++i) {
            // POLLHUP and POLLERR lead to a read too, which returns 0 or fails and drops that pipe
            // from the set.
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const bool is_out = fds[i].fd == out_r.get();
            ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                (is_out ? out_open : err_open) = false;
                continue;
            }
            std::string& sink = is_out ? result.out : result.err;
            // Bytes past capture_limit are still read and dropped, so the pipe keeps draining.
            // Example: limit 10 with 8 kept and 5 read keeps 2.
            std::size_t room = options.capture_limit > sink.size() ? options.capture_limit - sink.size() : 0;
            sink.append(buf, std::min<std::size_t>(room, static_cast<std::size_t>(got)));
        }
    }

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) throw fs::os_error(errno);
    }
    // A status that is neither exit nor signal leaves both unset, and status_text then reports an
    // unknown status.
    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

}  // namespace vorn::process

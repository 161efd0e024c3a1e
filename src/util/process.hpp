#pragma once
// Starting a child process without a shell and collecting what it prints.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vorn::process {

struct ProcessResult {
    // Exactly one of the two is set: the exit code of a normal end, or the
    // signal that ended the child.
    std::optional<int> exit_code;
    std::optional<int> signal;
    bool timed_out = false;  // the child was killed after the time limit
    std::string out;         // standard output (cut at the capture limit)
    std::string err;         // standard error (cut at the capture limit)

    bool success() const { return exit_code && *exit_code == 0; }
    // "exit status: 3" or "signal: 9 (SIGKILL)".
    std::string status_text() const;
};

struct RunOptions {
    // Killed (SIGKILL) when still running after this long; none: wait forever.
    std::optional<std::chrono::milliseconds> time_limit;
    // Bytes kept of each output stream; the rest is read and dropped.
    std::size_t capture_limit = 1 << 20;
    // Told the child's process id as soon as it runs (for a caller that must
    // stop it when interrupted).
    void (*on_started)(int pid) = nullptr;
};

// Runs `program` with `args` (argv[0] is `program` itself), standard input
// from /dev/null, and waits for it. The program is executed directly, never
// through a shell. Throws Error (the system's text) when it cannot be started.
ProcessResult run_capture(const std::string& program, const std::vector<std::string>& args,
                          const RunOptions& options = {});

// Starts `program` with `args` (argv[0] is `program` itself) and does not
// wait for it: a name without "/" is looked up on PATH, and no shell ever
// sees the program or its arguments. The child's standard input and output
// are /dev/null; it shares this process's standard error. Throws Error (the system's text, such as "No such file or
// directory") when it cannot be started.
void spawn_detached(const std::string& program, const std::vector<std::string>& args);

}  // namespace vorn::process

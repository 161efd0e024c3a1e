#pragma once
// Runs the built vorn program for end-to-end tests: a temporary HOME and
// configuration home, an environment of the test's choosing (nothing of the
// test runner's own VORN*/VORNCTL*, proxy or locale variables), optional
// standard input, an optional pseudo-terminal as the controlling terminal,
// and a time limit. Standard output and standard error are captured apart.
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/files.hpp"

// The program to run: the end-to-end tests are built knowing its path.
#ifdef VORN_BINARY
#define VORN_RUN_BINARY VORN_BINARY
#else
#define VORN_RUN_BINARY ""
#endif

namespace vorn::testing {

struct RunOptions {
    // Variables added to (value) or removed from (nullopt) the base
    // environment: PATH, HOME, XDG_CONFIG_HOME, NO_COLOR=1 (and the runner's
    // sanitizer settings, if any).
    std::map<std::string, std::optional<std::string>> env{};
    // Fed to standard input; none: /dev/null.
    std::optional<std::string> stdin_text{};
    // An existing file or device to take standard input instead (such as
    // /dev/zero); `stdin_text` is then ignored.
    std::optional<std::filesystem::path> stdin_path{};
    // With a value, the program gets a fresh pseudo-terminal as its
    // controlling terminal (standard streams stay as above); once `prompt`
    // appears on it, `typed` is written to it as keystrokes. Without one the
    // program has no controlling terminal at all.
    std::optional<std::string> typed{};
    std::string prompt = "API token: ";
    // Only there to end a run that hangs: a busy machine may take a minute
    // over a run that takes a second when it is idle.
    std::chrono::milliseconds timeout{std::chrono::minutes(3)};
    // The folder the program starts in; none: the test's own.
    std::optional<std::filesystem::path> cwd{};
    // A limit in bytes on the size of any file the program writes (writes
    // beyond it fail with "File too large"), to make a write fail half way.
    std::optional<std::size_t> file_size_limit{};
    // An existing file or device to take standard output instead of the
    // captured one (such as /dev/full); `out` is then empty.
    std::optional<std::filesystem::path> stdout_path{};
    // Once this file exists, the program is sent `signal_number` (to
    // interrupt it at a chosen step).
    std::optional<std::filesystem::path> signal_when_exists{};
    // Once this holds (it is asked every few milliseconds), the program is
    // sent `signal_number`: to interrupt it at a moment that another party,
    // such as the fake tracker, brings about.
    std::function<bool()> signal_when{};
    int signal_number = 15;
};

// Options that only change the environment.
RunOptions with_env(std::map<std::string, std::optional<std::string>> env);

struct RunResult {
    int status = -1;  // exit status; -1 when killed by a signal or the time limit
    int signal = 0;   // the signal that ended the program, if one did
    std::string out;
    std::string err;
    std::string terminal;  // what the program wrote on its terminal (pseudo-terminal runs)
    bool timed_out = false;
};

// A temporary home for one test, removed with it.
class TempHome {
public:
    const std::filesystem::path& home() const { return dir_.path(); }
    // XDG_CONFIG_HOME of the runs.
    std::filesystem::path config_home() const { return home() / "config"; }
    // The instance folder: config_home()/vornctl.
    std::filesystem::path store() const { return config_home() / "vornctl"; }
    std::filesystem::path instance_file(const std::string& name) const { return store() / ("config-" + name + ".yml"); }

    // Writes the instance file "config-{name}.yml" with `url` and `token`
    // (and any further YAML lines), creating the folders.
    std::filesystem::path write_instance(const std::string& name, const std::string& url, const std::string& token,
                                         const std::string& extra_yaml = "") const;
    // Writes the default pointer naming `name`.
    void set_default(const std::string& name) const;
    // Writes `text` to `relative` under the home (folders created); the path.
    std::filesystem::path write_file(const std::string& relative, const std::string& text) const;

    RunResult run(const std::vector<std::string>& args, const RunOptions& options = {},
                  const std::string& binary = VORN_RUN_BINARY) const;

private:
    TempDir dir_;
};

// Checks `done` every few milliseconds until it holds or `limit` has passed;
// whether it held. For a state that another process brings about: on a busy
// machine that process may wait seconds for a core, so the limit is generous.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::minutes(1));

// Runs vorn with `args` against `home` (HOME=home, XDG_CONFIG_HOME=home/config).
RunResult run_vorn(const std::vector<std::string>& args, const std::filesystem::path& home,
                   const RunOptions& options = {}, const std::string& binary = VORN_RUN_BINARY);

}  // namespace vorn::testing

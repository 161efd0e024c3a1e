#pragma once
// The command frame: what every command may use besides its own arguments.
// Commands take it instead of reaching for process-wide state, so a test can
// hand a command its own streams, environment and flags.
#include <cstddef>
#include <filesystem>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "config/config.hpp"
#include "tracker/client.hpp"

namespace vorn::cli {
struct Cli;
}

namespace vorn::commands {

// The client rule, applied before the first request of every command that
// talks to the tracker: both url and token must be set, else
// "url and token must be set; run 'vorn auth login --base-url <url>'".
// Values are taken as stored (no trimming, no check of the URL's form).
void require_url_and_token(const ::vorn::config::Config& cfg);

// After a command's output: flushes standard output and throws
// "write standard output" with the system's reason when any of it could not
// be written (a full disk must not leave a cut-off file behind as a success).
// A reader that closed the pipe is no failure.
void finish_standard_output();

struct Context {
    std::optional<std::filesystem::path> config_path{};  // the global --config
    std::optional<std::string> instance{};               // the global --instance
    ::vorn::Env env{};                                   // what the configuration rules read
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    // The columns a table on `out` may take: the width of the terminal on
    // standard output, none when it is not a terminal (tables keep their
    // natural width).
    std::optional<std::size_t> width{};
    bool quiet = false;    // the global -q/--quiet
    bool dry_run = false;  // the global --dry-run
    // The descriptor that `out` writes to, for a text that a signal handler
    // writes itself; -1 when there is none (a test's own stream).
    int out_fd = -1;
    // Where the configuration that active() loaded came from, for the hints
    // that name it (a tracker that refuses the token).
    mutable std::optional<::vorn::config::ConfigSource> loaded_from{};

    // The frame of this process: the global options of `cli`, the process
    // environment, standard input, output and error, the width of the
    // terminal on standard output, and the process-wide quiet and dry-run
    // flags (which must be installed before).
    static Context for_process(const cli::Cli& cli);

    // The active configuration chosen by --config, --instance or the default
    // instance; its load error is thrown unchanged.
    ::vorn::config::Active active() const;

    // The client rule, then the tracker client for the configured url and
    // token. Under --dry-run the client holds every write back (HeldWrite):
    // whatever a command forgets to test, a dry run changes nothing. Its
    // failures carry the next step where it is known: a refused token (how
    // to replace it, when active() told where it is kept), a tracker that
    // cannot be reached, an issue that does not exist.
    tracker::Client client(const ::vorn::config::Config& cfg) const;

    // A step whose last request changes the tracker, made with this frame's
    // client. Normally the step's result. Under --dry-run the step makes its
    // reads and checks (their failures fail the dry run) and its write is
    // held back; the report is then "DRY-RUN: would {what}." and, on a line
    // of its own, the request that would have been sent (method, path, body),
    // printed whatever -q says, and the step yields nothing.
    template <class Step>
    auto write_step(std::string_view what, Step&& step) const -> std::optional<decltype(step())> {
        try {
            return step();
        } catch (const tracker::HeldWrite& held) {
            report_held_write(what, held);
            return std::nullopt;
        }
    }

private:
    void report_held_write(std::string_view what, const tracker::HeldWrite& held) const;
};

}  // namespace vorn::commands

#include "commands/context.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include <unistd.h>

#include <fmt/core.h>

#include "cli/cli.hpp"
#include "runtime/flags.hpp"
#include "util/error.hpp"
#include "util/fd_input.hpp"
#include "util/terminal.hpp"

namespace vorn::commands {

namespace {
// Everything the commands print passes the terminal escaping, so no text from
// the tracker can act as terminal control, whatever command prints it.
terminal::SafeOutputBuf& safe_buffer() {
    static terminal::SafeOutputBuf buffer(std::cout.rdbuf());
    return buffer;
}
std::ostream& standard_output() {
    static std::ostream out(&safe_buffer());
    return out;
}
}  // namespace

void finish_standard_output() {
    standard_output().flush();
    errno = 0;
    int error = safe_buffer().error();
    if (std::fflush(stdout) != 0 && error == 0) error = errno != 0 ? errno : EIO;
    if (error == 0 && std::ferror(stdout)) error = EIO;
    // A reader that went away wanted no more: nothing to report.
    if (error == 0 || error == EPIPE) return;
    throw Error::from_chain({"write standard output", std::strerror(error)});
}

void require_url_and_token(const ::vorn::config::Config& cfg) {
    if (cfg.url.empty() || cfg.token.empty())
        throw Error("url and token must be set; run 'vorn auth login --base-url <url>'");
}

Context Context::for_process(const cli::Cli& cli) {
    // Read directly, so that a failed read of standard input is an error
    // rather than an empty answer.
    static fd_input::FdInput standard_input(STDIN_FILENO);
    return Context{
        .config_path = cli.config,
        .instance = cli.instance,
        .env = ::vorn::process_env(),
        .in = standard_input,
        .out = standard_output(),
        .err = std::cerr,
        .width = terminal::width(STDOUT_FILENO),
        .quiet = runtime::is_quiet(),
        .dry_run = runtime::is_dry_run(),
        .out_fd = STDOUT_FILENO,
    };
}

namespace {
// The client's hints for the tracker at `base_url`, worded here since only
// the frame knows where the configuration came from. Without `source` a
// refused token gets no hint: the way to a new one depends on where the old
// one is kept.
tracker::ClientOptions::Hints client_hints(std::string_view base_url,
                                           const std::optional<::vorn::config::ConfigSource>& source) {
    using ::vorn::config::ConfigSource;
    const std::string_view base = tracker::trim_base_url(base_url);
    tracker::ClientOptions::Hints hints;
    if (source) {
        if (const auto* file = std::get_if<ConfigSource::File>(&source->where))
            hints.token_refused = fmt::format("the tracker refused the token; check the token in {}",
                                              file->path.string());
        else
            hints.token_refused = fmt::format(
                "the tracker refused the token; save a new one with 'vorn auth login --base-url {} --instance {}'",
                base, std::get<ConfigSource::Instance>(source->where).name);
    }
    hints.unreachable = fmt::format("is the tracker running at {}?", base);
    hints.issue_not_found = "check the issue id ('vorn search' finds issues)";
    return hints;
}
}  // namespace

::vorn::config::Active Context::active() const {
    ::vorn::config::Active active = ::vorn::config::Config::load_active(config_path, instance, env);
    loaded_from = active.source;
    return active;
}

tracker::Client Context::client(const ::vorn::config::Config& cfg) const {
    require_url_and_token(cfg);
    tracker::ClientOptions options;
    options.hold_writes = dry_run;
    options.hints = client_hints(cfg.url, loaded_from);
    return tracker::Client(cfg.url, cfg.token.expose(), options);
}

void Context::report_held_write(std::string_view what, const tracker::HeldWrite& held) const {
    out << "DRY-RUN: would " << what << ".\n" << held.method() << ' ' << held.path();
    if (!held.body().empty()) out << ' ' << held.body();
    out << '\n';
}

}  // namespace vorn::commands

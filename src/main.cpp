#include <cstdio>
#include <exception>
#include <string>

#include <curl/curl.h>

#include "cli/cli.hpp"
#include "commands/dispatch.hpp"
#include "runtime/flags.hpp"
#include "runtime/logging.hpp"
#include "util/error.hpp"
#include "util/sigpipe.hpp"
#include "util/terminal.hpp"

namespace {

// A set-up failure that leaves the program unable to work at all.
[[noreturn]] void fatal_stop(const char* what, const std::string& why) {
    std::fprintf(stderr, "%s: %s\n", what, why.c_str());
    std::fflush(stderr);
    std::exit(101);
}

void report(const vorn::Error& error) {
    const std::string text = vorn::terminal::escape(vorn::render_report(error), vorn::terminal::Breaks::Keep);
    // A reader that has gone away must not turn a failure into a kill by SIGPIPE.
    const vorn::sigpipe::Suppress no_sigpipe;
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
    if (const CURLcode rc = curl_global_init(CURL_GLOBAL_DEFAULT); rc != CURLE_OK)
        fatal_stop("cannot initialise the HTTP client", curl_easy_strerror(rc));

    // Help, version and usage errors end the process here, before logging
    // and the flags are set up.
    vorn::cli::Cli cli = vorn::cli::Cli::parse(argc, argv);

    try {
        vorn::runtime::init_logging(cli.verbose);
    } catch (const std::exception& e) {
        fatal_stop("Unable to install global subscriber", e.what());
    }
    vorn::runtime::set_flags(cli.quiet, cli.dry_run);

    int status = 0;
    try {
        vorn::commands::dispatch(std::move(cli));
    } catch (const vorn::Error& e) {
        report(e);
        status = 1;
    } catch (const std::exception& e) {
        // Anything else that escapes a command (out of memory, a library's own
        // exception) is still reported as one error, never as a crash.
        report(vorn::Error(e.what()));
        status = 1;
    }
    std::fflush(stdout);
    curl_global_cleanup();
    return status;
}

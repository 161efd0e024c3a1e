// Standalone fake tracker for end-to-end tests, the demo and the benchmarks.
//
//   fake-tracker [--port N] [--issues N] [--token T] [--whole-lists]
//
// Listens on 127.0.0.1:N (0, the default, picks a free port), prints the port
// as the first line of standard output and serves until it is killed.
//   --issues N  serve N generated open issues (each in one or two sprints)
//               instead of the small sample data set
//   --token T   answer 401 to requests without "Authorization: Bearer T"
//   --whole-lists  answer a collection request without $top with every
//               entry, not with the tracker's first 42
// GET /__stats reports the connections and requests received so far.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <memory>
#include <optional>

#include "fake_tracker.hpp"
#include "tracker_data.hpp"
#include "tracker_routes.hpp"

namespace {

const std::string kUsageLine = vorn::testing::standalone_usage_line();

int usage(const char* why) {
    std::fprintf(stderr, "fake-tracker: %s\n%s", why, kUsageLine.c_str());
    return 2;
}

int help() {
    std::fputs(vorn::testing::standalone_help().c_str(), stdout);
    return 0;
}

bool read_number(const char* text, long max, long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text, &end, 10);
    return *text != '\0' && *end == '\0' && errno == 0 && value >= 0 && value <= max;
}

}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    std::optional<long> issues;
    bool whole_lists = false;
    vorn::testing::RouteOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        long value = 0;
        if (arg == "--help" || arg == "-h") {
            return help();
        } else if (arg == "--port" && i + 1 < argc) {
            if (!read_number(argv[++i], 65535, value)) return usage("--port needs a number from 0 to 65535");
            port = static_cast<int>(value);
        } else if (arg == "--issues" && i + 1 < argc) {
            if (!read_number(argv[++i], 10000000, value)) return usage("--issues needs a number up to 10000000");
            issues = value;
        } else if (arg == "--token" && i + 1 < argc) {
            options.token = argv[++i];
        } else if (arg == "--whole-lists") {
            whole_lists = true;
        } else {
            return usage("unexpected argument");
        }
    }

    // Block the stop signals before any thread starts, so that only the main
    // thread receives them and can shut the server down cleanly.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    try {
        // Lenient: the demo and the benchmarks may ask anything.
        vorn::testing::FakeTracker tracker(port, vorn::testing::Strictness::Lenient);
        auto store = std::make_shared<vorn::testing::TrackerStore>();
        store->data = issues ? vorn::testing::generated_data(static_cast<std::size_t>(*issues))
                             : vorn::testing::sample_data();
        if (whole_lists) store->data.untopped_limit.reset();
        vorn::testing::install_stats_route(tracker);
        vorn::testing::install_tracker_routes(tracker, store, options);
        std::printf("%d\n", tracker.port());
        std::fflush(stdout);
        int signal = 0;
        sigwait(&stop_signals, &signal);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fake-tracker: %s\n", e.what());
        return 1;
    }
    return 0;
}

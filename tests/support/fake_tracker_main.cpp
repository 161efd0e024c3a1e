// Standalone fake tracker for end-to-end tests, the demo and the benchmarks.
//
//   fake-tracker [--port N]
//
// Listens on 127.0.0.1:N (0, the default, picks a free port), prints the port
// as the first line of standard output and serves until it is killed.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fake_tracker.hpp"

namespace {

int usage(const char* why) {
    std::fprintf(stderr, "fake-tracker: %s\nusage: fake-tracker [--port N]\n", why);
    return 2;
}

// The in-memory tracker data routes (issues, projects, boards, ...) are
// registered here once they exist.
void install_data_routes(vorn::testing::FakeTracker& /*tracker*/) {}

}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--port" && i + 1 < argc) {
            char* end = nullptr;
            const long value = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || value < 0 || value > 65535) return usage("--port needs a number from 0 to 65535");
            port = static_cast<int>(value);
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
        vorn::testing::FakeTracker tracker(port);
        install_data_routes(tracker);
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

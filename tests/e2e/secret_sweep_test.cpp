// The secret sweep: every command that talks to the tracker or touches the
// configuration runs with a marker token at the most verbose log level,
// once succeeding and once failing, and the token shows up on neither stream
// nor in any file except the instance file that holds it. The commands come
// from the declared command tree (support/command_rows.hpp).
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "commands_support.hpp"
#include "support/command_rows.hpp"

using namespace vorn::testing;
namespace fs = std::filesystem;

namespace {

const std::string kMarker = "tok-MARKER-8c1f2e";

// Commands that need no answer from the tracker, so a broken one does not fail them.
const std::set<std::string> kOffline = {"auth list",   "auth use",    "auth logout", "config set",
                                        "config view", "config show", "open"};

enum class Failure { Status, Transport, Decode };

// Answers every request, whatever its path, with `reply`.
void answer_everything(FakeTracker& tracker, const Reply& reply) {
    std::string pattern;
    for (int depth = 1; depth <= 8; ++depth) {
        pattern += "/{s" + std::to_string(depth) + "}";
        for (const char* method : {"GET", "POST", "PUT", "DELETE"})
            tracker.on(method, pattern, [reply](const Request&) { return reply; });
    }
}

// Where the marker turned up in one run: streams and files (other than the
// instance files under the store, which hold it by design).
std::vector<std::string> leaks(const TempHome& home, const RunResult& r, bool shows_config) {
    std::vector<std::string> found;
    if (r.out.find(kMarker) != std::string::npos && !shows_config) found.push_back("stdout");
    if (r.err.find(kMarker) != std::string::npos) found.push_back("stderr");
    for (const auto& e : fs::recursive_directory_iterator(home.home())) {
        if (!e.is_regular_file()) continue;
        const auto& p = e.path();
        // The test's own captures of the streams, checked above.
        if (p.parent_path().filename() == ".run") continue;
        const auto name = p.filename().string();
        if (p.parent_path() == home.store() && name.starts_with("config-") && name.ends_with(".yml")) continue;
        if (read_text(p).find(kMarker) != std::string::npos) found.push_back(p.string());
    }
    return found;
}

// One command: twice succeeding (-vvv, VORN_LOG=trace), once failing in
// `failure` with both. Returns the findings, one line each.
std::vector<std::string> sweep(const std::string& leaf, const CommandRow& row, Failure failure) {
    std::vector<std::string> findings;
    const bool shows_config = leaf == "config view";
    // A write whose answer body it does not read succeeds on a garbled body.
    const auto note = [&](const std::string& mode, const RunResult& r, const TempHome& home, bool want_ok) {
        if (want_ok && r.status != 0) findings.push_back(leaf + " [" + mode + "] failed: " + r.err);
        if (!want_ok && (r.timed_out || (r.status == 0 && !kOffline.count(leaf))))
            findings.push_back(leaf + " [" + mode + "] did not fail: " + std::to_string(r.status));
        for (const auto& where : leaks(home, r, shows_config))
            findings.push_back(leaf + " [" + mode + "] token in " + where);
    };
    const auto run = [&](const TempHome& home, const std::string& url, const std::vector<std::string>& flags,
                         const RunOptions& options) {
        prepare_command_row(home, row);
        return run_command_row(home, row, url, kMarker, flags, options);
    };

    for (const bool by_env : {false, true}) {
        // The sample tracker, taking only the marker as a token.
        FakeTracker tracker;
        auto store = std::make_shared<TrackerStore>();
        store->data = sample_data();
        install_tracker_routes(tracker, store, RouteOptions{kMarker});
        TempHome home;
        home.write_instance("work", tracker.url(), kMarker);
        home.set_default("work");
        const RunOptions options = by_env ? with_env({{"VORN_LOG", "trace"}}) : RunOptions{};
        const RunResult r = run(home, tracker.url(),
                                by_env ? std::vector<std::string>{} : std::vector<std::string>{"-vvv"}, options);
        note(by_env ? "ok, VORN_LOG=trace" : "ok, -vvv", r, home, true);
    }

    FakeTracker broken;
    std::string url = broken.url();
    const char* mode = "";
    switch (failure) {
        case Failure::Status:
            answer_everything(broken, Reply::json(R"({"error":"forbidden","error_description":"no"})", 403));
            mode = "bad status";
            break;
        case Failure::Decode:
            answer_everything(broken, Reply::json(R"({"id": [)"));
            mode = "decode error";
            break;
        case Failure::Transport:
            url = "http://127.0.0.1:1";
            mode = "transport error";
            break;
    }
    TempHome home;
    home.write_instance("work", url, kMarker);
    home.set_default("work");
    const RunResult r = run(home, url, {"-vvv"}, with_env({{"VORN_LOG", "trace"}}));
    if (failure == Failure::Decode && r.status == 0) note(mode, r, home, true);
    else note(mode, r, home, false);
    return findings;
}

}  // namespace

TEST(SecretSweep, NoCommandShowsOrStoresTheTokenAtTheMostVerboseLevel) {
    // One failure kind per command, taken in turn, keeps the sweep quick
    // while every kind meets reads, writes and the configuration commands.
    // Eight workers: most of a failing read's time is the pause before each
    // new try.
    sweep_command_leaves(8, [](std::size_t i, const std::string& leaf, const CommandRow& row) {
        return sweep(leaf, row, static_cast<Failure>(i % 3));
    });
}

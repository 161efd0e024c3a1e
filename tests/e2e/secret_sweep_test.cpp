// The secret sweep: every command that talks to the tracker or touches the
// configuration runs with a marker token at the most verbose log level,
// once succeeding and once failing, and the token shows up on neither stream
// nor in any file except the instance file that holds it. The commands come
// from the declared command tree, so a new command without a row here fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <atomic>
#include <mutex>
#include <thread>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cli/cli.hpp"
#include "commands_support.hpp"

using namespace vorn::testing;
namespace fs = std::filesystem;

namespace {

const std::string kMarker = "tok-MARKER-8c1f2e";

// Each leaf of the tree, as its words ("issue attachment get").
void leaves(const vorn::cli::Command& c, const std::string& prefix, std::vector<std::string>& out) {
    for (const auto& sub : c.subcommands) {
        if (sub.name == "help") continue;
        const std::string name = prefix.empty() ? sub.name : prefix + " " + sub.name;
        if (sub.subcommands.empty()) out.push_back(name);
        else leaves(sub, name, out);
    }
}

struct SweepRow {
    std::vector<std::string> args;
    // Runs first, at the default level, to give the command something to work on.
    std::vector<std::vector<std::string>> setup = {};
    bool typed_token = false;  // the token is typed at the login prompt
};

// Minimal valid arguments of each command against the sample data.
const std::map<std::string, SweepRow>& rows() {
    static const std::map<std::string, SweepRow> r = {
        {"auth login", {{"auth", "login", "--base-url", "{url}", "--instance", "new"}, {}, true}},
        {"auth list", {{"auth", "list"}}},
        {"auth use", {{"auth", "use", "work"}}},
        {"auth logout", {{"auth", "logout", "--force"}}},
        {"auth verify", {{"auth", "verify"}}},
        {"board list", {{"board", "list"}}},
        {"sprint list", {{"sprint", "list", "--board", "Demo Board"}}},
        {"sprint current", {{"sprint", "current", "--board", "Demo Board"}}},
        {"sprint create", {{"sprint", "create", "--board", "Demo Board", "--name", "S"}}},
        {"sprint update", {{"sprint", "update", "Sprint 13", "--board", "Demo Board", "--name", "T"}}},
        {"issue create", {{"issue", "create", "--project", "DEMO", "--summary", "s"}}},
        {"issue update", {{"issue", "update", "DEMO-2", "--summary", "s"}}},
        {"issue delete", {{"issue", "delete", "DEMO-2", "-y"}}},
        {"issue comment", {{"issue", "comment", "DEMO-2", "hello"}}},
        {"issue inspect", {{"issue", "inspect", "DEMO-2"}}},
        {"issue history", {{"issue", "history", "DEMO-2"}}},
        {"issue sprint show", {{"issue", "sprint", "show", "DEMO-2"}}},
        {"issue sprint set", {{"issue", "sprint", "set", "DEMO-2", "--board", "Demo Board", "--sprint", "Sprint 13"}}},
        {"issue tag add", {{"issue", "tag", "add", "DEMO-2", "t"}}},
        {"issue tag remove", {{"issue", "tag", "remove", "DEMO-2", "t"}, {{"issue", "tag", "add", "DEMO-2", "t"}}}},
        {"issue link", {{"issue", "link", "DEMO-2", "DEMO-7"}}},
        {"issue unlink", {{"issue", "unlink", "DEMO-2", "DEMO-7"}, {{"issue", "link", "DEMO-2", "DEMO-7"}}}},
        {"issue attachment list", {{"issue", "attachment", "list", "DEMO-2"}}},
        {"issue attachment add", {{"issue", "attachment", "add", "DEMO-2", "a.txt"}}},
        {"issue attachment get",
         {{"issue", "attachment", "get", "DEMO-2", "a.txt", "--output", "got.txt"},
          {{"issue", "attachment", "add", "DEMO-2", "a.txt"}}}},
        {"issue attachment remove", {{"issue", "attachment", "remove", "DEMO-2", "117-1"},
                                     {{"issue", "attachment", "add", "DEMO-2", "a.txt"}}}},
        {"issue apply", {{"issue", "apply", "--command", "tag t", "DEMO-2"}}},
        {"issue get-field", {{"issue", "get-field", "DEMO-2", "State"}}},
        {"issue set-field", {{"issue", "set-field", "DEMO-2", "Priority", "Normal"}}},
        {"issue fields", {{"issue", "fields", "DEMO-2"}}},
        {"issue set-state", {{"issue", "set-state", "DEMO-2", "Fixed"}}},
        {"issue set-estimation", {{"issue", "set-estimation", "DEMO-2", "30"}}},
        {"issue daily-sync", {{"issue", "daily-sync", "DEMO-2", "--minutes", "30", "--comment", "c"}}},
        {"config set", {{"config", "set", "board", "Demo Board"}}},
        {"config view", {{"config", "view"}}},
        {"config show", {{"config", "show"}}},
        {"work add", {{"work", "add", "DEMO-2", "30", "done"}}},
        {"work check", {{"work", "check"}}},
        {"work list", {{"work", "list", "DEMO-2"}}},
        {"work delete", {{"work", "delete", "DEMO-2", "8-3", "-y"}}},
        {"user me", {{"user", "me"}}},
        {"user list", {{"user", "list"}}},
        {"user show", {{"user", "show", "jane.doe"}}},
        {"project list", {{"project", "list"}}},
        {"project show", {{"project", "show", "DEMO"}}},
        {"project states", {{"project", "states", "DEMO"}}},
        {"project vcs", {{"project", "vcs", "DEMO"}}},
        {"article list", {{"article", "list"}}},
        {"article inspect", {{"article", "inspect", "DEMO-A-1"}}},
        {"article pull", {{"article", "pull", "DEMO-A-1"}}},
        {"article push", {{"article", "push", "DEMO-A-1.md"}, {{"article", "pull", "DEMO-A-1"}}}},
        {"article create", {{"article", "create", "a.md", "--project", "DEMO"}}},
        {"article delete", {{"article", "delete", "DEMO-A-1", "--yes"}}},
        {"list", {{"list"}}},
        {"search", {{"search", "x"}}},
        {"open", {{"open", "DEMO-2"}}},
    };
    return r;
}

// Commands that neither talk to the tracker nor read the configuration.
const std::set<std::string> kOutside = {"completions", "version show", "version check", "version update"};

// Commands that need no answer from the tracker, so a broken one does not fail them.
const std::set<std::string> kOffline = {"auth list", "auth use", "auth logout", "config set", "config view",
                                        "config show", "open"};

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

std::vector<std::string> expand(std::vector<std::string> args, const std::string& url) {
    for (auto& a : args)
        if (a == "{url}") a = url;
    return args;
}

// One command: twice succeeding (-vvv, VORN_LOG=trace), once failing in
// `failure` with both. Returns the findings, one line each.
std::vector<std::string> sweep(const std::string& leaf, const SweepRow& row, Failure failure) {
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
                         RunOptions options) {
        home.write_file("work/a.txt", "attached\n");
        home.write_file("work/a.md", "# New\n\nbody\n");
        options.cwd = home.home() / "work";
        if (row.typed_token) options.typed = kMarker + "\r";
        for (const auto& s : row.setup) home.run(s, RunOptions{.cwd = home.home() / "work"});
        std::vector<std::string> args = flags;
        for (const auto& a : expand(row.args, url)) args.push_back(a);
        return home.run(args, options);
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
        const RunResult r = run(home, tracker.url(), by_env ? std::vector<std::string>{} : std::vector<std::string>{"-vvv"},
                                options);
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
    std::vector<std::string> all;
    leaves(vorn::cli::Cli::command(), "", all);
    std::vector<std::string> swept;
    for (const auto& leaf : all) {
        if (kOutside.count(leaf)) continue;
        EXPECT_TRUE(rows().count(leaf)) << "no sweep row for '" << leaf << "'";
        if (rows().count(leaf)) swept.push_back(leaf);
    }
    // One failure kind per command, taken in turn, keeps the sweep quick
    // while every kind meets reads, writes and the configuration commands.
    // Several workers: most of a failing read's time is the pause before each
    // new try, so the runs mostly wait.
    std::atomic<std::size_t> next{0};
    std::mutex lock;
    std::vector<std::string> findings;
    const auto worker = [&] {
        for (std::size_t i; (i = next++) < swept.size();) {
            auto found = sweep(swept[i], rows().at(swept[i]), static_cast<Failure>(i % 3));
            std::lock_guard<std::mutex> hold(lock);
            findings.insert(findings.end(), found.begin(), found.end());
        }
    };
    std::vector<std::thread> workers;
    for (int w = 0; w < 8; ++w) workers.emplace_back(worker);
    for (auto& w : workers) w.join();
    for (const auto& f : findings) ADD_FAILURE() << f;
}

#pragma once
// Every leaf of the declared command tree, with arguments that make it succeed
// against the sample tracker data (tracker_data.hpp). The sweeps over all
// commands take their list from here, so a new command without a row fails
// them, and so does a row left behind by a command renamed or removed.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli.hpp"
#include "support/run_vorn.hpp"

namespace vorn::testing {

namespace command_rows_detail {
inline void collect_leaves(const cli::Command& c, const std::string& prefix, std::vector<std::string>& out) {
    for (const auto& sub : c.subcommands) {
        if (sub.name == "help") continue;
        const std::string name = prefix.empty() ? sub.name : prefix + " " + sub.name;
        if (sub.subcommands.empty()) out.push_back(name);
        else collect_leaves(sub, name, out);
    }
}
}  // namespace command_rows_detail

// Each leaf of the tree, as its words ("issue attachment get").
inline std::vector<std::string> command_leaves() {
    std::vector<std::string> out;
    command_rows_detail::collect_leaves(cli::Cli::command(), "", out);
    return out;
}

struct CommandRow {
    // "{url}" stands for the tracker's address.
    std::vector<std::string> args;
    // Runs first, at the default level, to give the command something to work on.
    std::vector<std::vector<std::string>> setup = {};
    bool typed_token = false;  // the token is typed at the login prompt
};

// Minimal valid arguments of each command against the sample data, run in
// the folder that run_command_row prepares.
inline const std::map<std::string, CommandRow>& command_rows() {
    static const std::map<std::string, CommandRow> r = {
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
        {"issue attachment remove",
         {{"issue", "attachment", "remove", "DEMO-2", "117-1"}, {{"issue", "attachment", "add", "DEMO-2", "a.txt"}}}},
        {"issue apply", {{"issue", "apply", "--command", "tag t", "DEMO-2"}}},
        {"issue get-field", {{"issue", "get-field", "DEMO-2", "State"}}},
        {"issue set-field", {{"issue", "set-field", "DEMO-2", "Priority", "Normal"}}},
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
        {"article push", {{"article", "push", "edited.md", "--ignore-stale"}}},
        {"article create", {{"article", "create", "a.md", "--project", "DEMO"}}},
        {"article delete", {{"article", "delete", "DEMO-A-1", "--yes"}}},
        {"list", {{"list"}}},
        {"search", {{"search", "x"}}},
        {"open", {{"open", "DEMO-2"}}},
    };
    return r;
}

// Commands that neither talk to the tracker nor read the configuration.
inline const std::set<std::string> kCommandsOutsideTheTracker = {"completions", "version show", "version check",
                                                                 "version update"};

// The leaves that talk to the tracker or read the configuration. A leaf
// without a row fails the running test, and so does a row that names no leaf:
// it would pass every sweep while sweeping nothing.
inline std::vector<std::string> leaves_with_rows() {
    const std::vector<std::string> leaves = command_leaves();
    const std::set<std::string> declared(leaves.begin(), leaves.end());
    for (const auto& [name, row] : command_rows())
        EXPECT_TRUE(declared.count(name))
            << "the row for '" << name << "' in support/command_rows.hpp names no command of the declared tree";
    std::vector<std::string> out;
    for (const auto& leaf : leaves) {
        if (kCommandsOutsideTheTracker.count(leaf)) continue;
        EXPECT_TRUE(command_rows().count(leaf)) << "no row for '" << leaf << "' in support/command_rows.hpp";
        if (command_rows().count(leaf)) out.push_back(leaf);
    }
    return out;
}

// Runs `check(index, leaf, row)` for every leaf with a row on `workers`
// threads (a run mostly waits for the program to start and end, or for a
// retry's pause) and fails the running test with each line it returns.
template <class Check>
void sweep_command_leaves(int workers, Check check) {
    const std::vector<std::string> swept = leaves_with_rows();
    std::atomic<std::size_t> next{0};
    std::mutex lock;
    std::vector<std::string> findings;
    const auto worker = [&] {
        for (std::size_t i; (i = next++) < swept.size();) {
            auto found = check(i, swept[i], command_rows().at(swept[i]));
            std::lock_guard<std::mutex> hold(lock);
            findings.insert(findings.end(), found.begin(), found.end());
        }
    };
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) threads.emplace_back(worker);
    for (auto& t : threads) t.join();
    for (const auto& f : findings) ADD_FAILURE() << f;
}

// The folder a row runs in: home/work.
inline std::filesystem::path command_row_folder(const TempHome& home) { return home.home() / "work"; }

// Gives `row` what it works on in `home`: the files the rows name (a.txt,
// a.md, and edited.md, an edit of the article DEMO-A-1) in its folder, then its set-up runs against the home's tracker.
inline void prepare_command_row(const TempHome& home, const CommandRow& row) {
    home.write_file("work/a.txt", "attached\n");
    home.write_file("work/a.md", "# New\n\nbody\n");
    home.write_file("work/edited.md", "---\nid: 226-1\nsummary: Getting started\n---\n\nedited body\n");
    for (const auto& s : row.setup) home.run(s, RunOptions{.cwd = command_row_folder(home)});
}

// Runs `flags` followed by the arguments of `row` in its folder, with the
// tracker at `url`; a row that asks for the token is typed `token` at the prompt.
inline RunResult run_command_row(const TempHome& home, const CommandRow& row, const std::string& url,
                                 const std::string& token, const std::vector<std::string>& flags,
                                 RunOptions options = {}) {
    options.cwd = command_row_folder(home);
    if (row.typed_token) options.typed = token + "\r";
    std::vector<std::string> args = flags;
    for (const auto& a : row.args) args.push_back(a == "{url}" ? url : a);
    return home.run(args, options);
}

}  // namespace vorn::testing

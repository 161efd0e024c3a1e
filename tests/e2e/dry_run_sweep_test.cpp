// The dry-run sweep: every command that changes the tracker or local files,
// run with --dry-run against the sample tracker, exits 0, says "DRY-RUN:",
// sends reads only and leaves every file under the configuration home and
// the working folder as it was. Which commands change something is learnt by
// running each one for real after its dry run, so a new writer is swept as
// soon as it has its row in support/command_rows.hpp.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "commands_support.hpp"
#include "support/command_rows.hpp"

using namespace vorn::testing;

namespace {

// The commands that write local files under --dry-run too, because they do
// not consult the flag: `auth login` stores the instance it signs in to,
// `config set` saves the configuration, `issue attachment get` saves the
// download. Each must still send reads only, and must change a file (else it
// does not belong here).
const std::set<std::string> kWritesLocallyUnderDryRun = {"auth login", "config set", "issue attachment get"};

// One file, folder or link as a change to it would show: a rewrite with the
// same bytes shows in the inode (a replaced file) or the modification time.
struct DryRunSweepEntry {
    std::string kind;
    unsigned mode = 0;
    std::uintmax_t size = 0;
    std::size_t content = 0;  // hash of a file's bytes
    std::string target;       // a link's target
    std::uintmax_t inode = 0;
    std::int64_t modified_ns = 0;
};

// Every entry below the configuration home and the working folder of
// `home`, the two roots included, by path relative to the home.
std::map<std::string, DryRunSweepEntry> dry_run_sweep_snapshot(const TempHome& home) {
    namespace fs = std::filesystem;
    std::map<std::string, DryRunSweepEntry> out;
    const auto add = [&](const fs::path& p) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0) return;
        DryRunSweepEntry e;
        e.mode = st.st_mode & 07777;
        e.inode = st.st_ino;
        e.modified_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        if (S_ISREG(st.st_mode)) {
            e.kind = "file";
            e.size = static_cast<std::uintmax_t>(st.st_size);
            e.content = std::hash<std::string>{}(read_text(p));
        } else if (S_ISDIR(st.st_mode)) {
            e.kind = "folder";
        } else if (S_ISLNK(st.st_mode)) {
            e.kind = "link";
            e.target = fs::read_symlink(p).string();
        } else {
            e.kind = "special file";
        }
        out[fs::relative(p, home.home()).string()] = e;
    };
    for (const fs::path& root : {home.config_home(), command_row_folder(home)}) {
        add(root);
        std::error_code ec;
        if (!fs::is_directory(fs::symlink_status(root, ec))) continue;
        for (const auto& e : fs::recursive_directory_iterator(root)) add(e.path());
    }
    return out;
}

// What differs between two snapshots, one line per path. A folder whose
// entries only came and went (a temporary file) is named when nothing else
// changed: a changed entry explains its folder's new time.
std::vector<std::string> dry_run_sweep_changes(const std::map<std::string, DryRunSweepEntry>& before,
                                               const std::map<std::string, DryRunSweepEntry>& after) {
    std::vector<std::string> out;
    std::vector<std::string> touched_folders;
    for (const auto& [path, a] : before) {
        const auto it = after.find(path);
        if (it == after.end()) {
            out.push_back("removed " + path);
            continue;
        }
        const DryRunSweepEntry& b = it->second;
        if (a.kind != b.kind) out.push_back("made " + path + " a " + b.kind + " (was a " + a.kind + ")");
        else if (a.target != b.target) out.push_back("pointed link " + path + " at " + b.target);
        else if (a.mode != b.mode)
            out.push_back(fmt::format("changed the mode of {} from {:o} to {:o}", path, a.mode, b.mode));
        else if (a.size != b.size || a.content != b.content) out.push_back("changed the content of " + path);
        else if (a.inode != b.inode || a.modified_ns != b.modified_ns) {
            if (a.kind == "folder") touched_folders.push_back("added and removed entries in " + path);
            else out.push_back("wrote " + path + " again with the same content");
        }
    }
    for (const auto& [path, b] : after)
        if (!before.count(path)) out.push_back("added " + b.kind + " " + path);
    return out.empty() ? touched_folders : out;
}

// The requests other than reads since the last clear, as "METHOD target".
std::vector<std::string> dry_run_sweep_writes(const FakeTracker& tracker) {
    std::vector<std::string> out;
    for (const auto& r : tracker.requests())
        if (r.method != "GET") out.push_back(r.method + " " + r.target);
    return out;
}

bool dry_run_sweep_reports(std::string_view out) {
    return out.starts_with("DRY-RUN: ") || out.find("\nDRY-RUN: ") != std::string_view::npos;
}

// What is wrong with `leaf`, one line each. The dry run comes first, on a
// fresh home and tracker; the real run follows in the same home, which a
// sound dry run has left as it found it.
std::vector<std::string> dry_run_sweep(const std::string& leaf, const CommandRow& row) {
    std::vector<std::string> findings;
    const auto finding = [&](const std::string& what) { findings.push_back(leaf + ": " + what); };
    const bool writes_anyway = kWritesLocallyUnderDryRun.count(leaf) > 0;

    TrackerHome t;
    prepare_command_row(t.home, row);
    const auto fresh = dry_run_sweep_snapshot(t.home);
    t.tracker.clear_requests();
    const RunResult dry = run_command_row(t.home, row, t.tracker.url(), kToken, {"--dry-run"});
    if (dry.status != 0) finding("--dry-run exits " + std::to_string(dry.status) + ": " + dry.err);
    for (const auto& w : dry_run_sweep_writes(t.tracker)) finding("--dry-run sent " + w);
    const auto after_dry = dry_run_sweep_snapshot(t.home);
    const auto dry_changes = dry_run_sweep_changes(fresh, after_dry);
    if (writes_anyway) {
        if (dry_changes.empty()) finding("listed as writing under --dry-run, but its --dry-run changed no file");
        return findings;
    }
    for (const auto& c : dry_changes) finding("--dry-run " + c);

    t.tracker.clear_requests();
    const RunResult real = run_command_row(t.home, row, t.tracker.url(), kToken, {});
    if (real.status != 0) finding("fails when run for real: " + real.err);
    const bool changes_something = !dry_run_sweep_writes(t.tracker).empty() ||
                                   !dry_run_sweep_changes(after_dry, dry_run_sweep_snapshot(t.home)).empty();
    if (changes_something && !dry_run_sweep_reports(dry.out)) finding("--dry-run says no DRY-RUN line: " + dry.out);
    return findings;
}

}  // namespace

TEST(DryRunSweep, EveryCommandThatChangesSomethingOnlyReadsAndReportsUnderDryRun) {
    sweep_command_leaves(4, [](std::size_t, const std::string& leaf, const CommandRow& row) {
        return dry_run_sweep(leaf, row);
    });
}

// The dry-run sweep: every command that changes the tracker, run with
// --dry-run against the sample tracker, exits 0, says "DRY-RUN:" and sends
// reads only. Which commands change the tracker is learnt by running each one
// for real first, so a new writer is swept as soon as it has its row in
// support/command_rows.hpp.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "commands_support.hpp"
#include "support/command_rows.hpp"

using namespace vorn::testing;

namespace {

// The requests other than reads, as "METHOD target".
std::vector<std::string> dry_run_sweep_writes(const FakeTracker& tracker) {
    std::vector<std::string> out;
    for (const auto& r : tracker.requests())
        if (r.method != "GET") out.push_back(r.method + " " + r.target);
    return out;
}

// One command against a fresh sample tracker, after its set-up.
RunResult dry_run_sweep_run(const CommandRow& row, const std::vector<std::string>& flags,
                            std::vector<std::string>& writes) {
    TrackerHome t;
    prepare_command_row(t.home, row);
    t.tracker.clear_requests();
    const RunResult r = run_command_row(t.home, row, t.tracker.url(), kToken, flags);
    writes = dry_run_sweep_writes(t.tracker);
    return r;
}

// What is wrong with `leaf`, one line each: nothing for a command that only reads.
std::vector<std::string> dry_run_sweep(const std::string& leaf, const CommandRow& row) {
    std::vector<std::string> findings;
    std::vector<std::string> writes;
    const RunResult real = dry_run_sweep_run(row, {}, writes);
    if (real.status != 0) findings.push_back(leaf + ": fails when run for real: " + real.err);
    if (writes.empty()) return findings;

    const RunResult dry = dry_run_sweep_run(row, {"--dry-run"}, writes);
    if (dry.status != 0) findings.push_back(leaf + ": --dry-run exits " + std::to_string(dry.status) + ": " + dry.err);
    if (!dry.out.starts_with("DRY-RUN: ") && dry.out.find("\nDRY-RUN: ") == std::string::npos)
        findings.push_back(leaf + ": --dry-run says no DRY-RUN line: " + dry.out);
    for (const auto& w : writes) findings.push_back(leaf + ": --dry-run sent " + w);
    return findings;
}

}  // namespace

TEST(DryRunSweep, EveryCommandThatChangesTheTrackerOnlyReadsAndReports) {
    sweep_command_leaves(4, [](std::size_t, const std::string& leaf, const CommandRow& row) {
        return dry_run_sweep(leaf, row);
    });
}

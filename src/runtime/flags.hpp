#pragma once
// The two process-wide switches, set once before a command runs and only read
// afterwards.
namespace vorn::runtime {

void set_flags(bool quiet, bool dry_run);
bool is_quiet();
bool is_dry_run();

}  // namespace vorn::runtime

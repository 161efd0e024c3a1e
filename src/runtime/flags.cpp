/*
 * Keeps the two switches in atomics, written with release ordering and read with acquire ordering.
 */
#include "runtime/flags.hpp"

#include <atomic>

namespace vorn::runtime {
namespace {
std::atomic<bool> g_quiet{false};
std::atomic<bool> g_dry_run{false};
}  // namespace

void set_flags(bool quiet, bool dry_run) {
    // The two stores are separate, so a reader running between them can see the new quiet value
    // with the old dry-run value.
    g_quiet.store(quiet, std::memory_order_release);
    g_dry_run.store(dry_run, std::memory_order_release);
}

bool is_quiet() { return g_quiet.load(std::memory_order_acquire); }
bool is_dry_run() { return g_dry_run.load(std::memory_order_acquire); }

}  // namespace vorn::runtime

/*
 * One process-wide sink and filter sit behind a single mutex; install replaces both at once, and
 * enabled and event read them under that same lock.
 */
#include "util/log.hpp"

#include <mutex>

namespace vorn::log {
namespace {
std::mutex g_mutex;
Sink g_sink;
Filter g_filter;
}  // namespace

void install(Sink sink, Filter filter) {
    std::lock_guard lock(g_mutex);
    g_sink = std::move(sink);
    g_filter = std::move(filter);
}

void reset() { install(nullptr, nullptr); }

bool enabled(Level level, std::string_view target) {
    std::lock_guard lock(g_mutex);
    if (!g_sink) return false;
    return !g_filter || g_filter(level, target);
}

void event(Level level, std::string_view target, std::string_view message, std::vector<Field> fields) {
    std::lock_guard lock(g_mutex);
    if (!g_sink) return;
    if (g_filter && !g_filter(level, target)) return;
    // The sink runs with the lock held, so a sink that emits an event itself would block forever.
    g_sink(Event{level, target, message, fields});
}

}  // namespace vorn::log

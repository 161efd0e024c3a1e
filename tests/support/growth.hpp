#pragma once
// How the cost of a step grows with its input, measured so that a busy
// machine does not change the answer: the CPU time of the calling thread
// (time spent waiting for a core does not count), the least of a few runs
// (a run disturbed by others sharing the caches does not count either), and
// only the ratio of two sizes is judged, never a number of seconds.
#include <time.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <utility>

namespace vorn::testing {

inline double thread_cpu_seconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The cost of `large` over the cost of `small`. For an input k times larger,
// linear work gives about k, work that looks each element up among those
// before it about k*k. Each cost is the least of a few runs, taken in turns
// after one run of each that is not counted (it pays for the memory the
// allocator takes from the system once). Inputs are best kept to a few MB:
// beyond the processor's caches, linear work grows faster than its input.
inline double cost_ratio(const std::function<void()>& small, const std::function<void()>& large, int runs = 5) {
    small();
    large();
    double small_cost = std::numeric_limits<double>::infinity(), large_cost = small_cost;
    for (int i = 0; i < runs; ++i) {
        for (auto [step, least] : {std::pair{&small, &small_cost}, std::pair{&large, &large_cost}}) {
            const double start = thread_cpu_seconds();
            (*step)();
            *least = std::min(*least, thread_cpu_seconds() - start);
        }
    }
    return large_cost / std::max(small_cost, 1e-6);
}

}  // namespace vorn::testing

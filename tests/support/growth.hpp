#pragma once
// How the cost of a step grows with its input, measured so that a busy
// machine does not change the answer: the CPU time of the calling thread
// (time spent waiting for a core does not count), the least of several runs
// (a run disturbed by others does not count either), and only the ratio of
// two sizes is judged, never a number of seconds.
//
// Neighbours that share the caches slow a step the more, the more memory it
// touches, so a large input makes linear work look as if it grew faster than
// its input (compile jobs filling the machine took 4x the members from a
// ratio of 4 to one of 10). The steps measured here are therefore kept small:
// data well under a megabyte, which stays in the core's own cache, and a
// millisecond or so of work, which mostly runs within one turn on a core. The
// sizes differ by a larger factor instead, which keeps linear and quadratic
// growth far apart.
#include <time.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

namespace vorn::testing {

inline double thread_cpu_seconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The cost of `large` over the cost of `small`. Each cost is the least of
// `runs` runs, taken in turns after one run of each that is not counted (it
// pays for the memory the allocator takes from the system once).
inline double cost_ratio(const std::function<void()>& small, const std::function<void()>& large, int runs = 9) {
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
    return large_cost / std::max(small_cost, 1e-9);
}

// The most an input `factor` times larger may cost, relative to the smaller
// one, for the work to count as linear: midway (on a log scale) between
// linear work, which costs about `factor` times more, and work that looks
// each element up among those before it, about factor * factor times more.
inline double linear_growth_limit(double factor) { return factor * std::sqrt(factor); }

}  // namespace vorn::testing

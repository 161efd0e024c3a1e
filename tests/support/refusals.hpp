#pragma once
// Input that a command refuses before it asks the tracker anything.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_tracker.hpp"
#include "support/run_vorn.hpp"

namespace vorn::testing {

// The arguments after the command's words, and the whole standard error.
struct Refusal {
    std::vector<std::string> args;
    std::string err;
};

// Runs `words` followed by each refusal's arguments against `home`: each run
// exits 1 with that standard error and an empty standard output, and
// `tracker` receives no request at all.
inline void expect_refused_before_any_request(const TempHome& home, const FakeTracker& tracker,
                                              const std::vector<std::string>& words,
                                              const std::vector<Refusal>& refusals) {
    for (const auto& refusal : refusals) {
        std::vector<std::string> args = words;
        args.insert(args.end(), refusal.args.begin(), refusal.args.end());
        SCOPED_TRACE(::testing::PrintToString(args));
        const RunResult r = home.run(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, refusal.err);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(tracker.request_count(), 0u);
    }
}

}  // namespace vorn::testing

#pragma once
// What the tests of the tracker client share: a fake tracker with a client of
// it, and the request error a step throws.
#include <chrono>
#include <string>
#include <string_view>
#include <utility>

#include "support/errors.hpp"
#include "support/fake_tracker.hpp"
#include "tracker/api_error.hpp"
#include "tracker/client.hpp"

namespace vorn::testing {

// The client's read of every project (one page), and that request as a
// recorded line.
inline const std::string kProjectsPath =
    "/api/admin/projects?fields=id,shortName,name,description,archived,leader(id,login,fullName,email,banned)&$top=100&$skip=0";
inline const std::string kGetProjects = "GET " + kProjectsPath;

// Short pauses between the attempts of a read, so that a test of a retried
// request waits milliseconds instead of a second. The time-out only ends a
// request that hangs: a busy machine may take seconds over one that is quick.
inline vorn::tracker::ClientOptions quick_client_options() {
    using std::chrono::milliseconds;
    return vorn::tracker::ClientOptions{milliseconds(60'000), {milliseconds(10), milliseconds(40)}};
}

// A fake tracker and a client pointed at it, fresh for each test.
struct TrackerTest : ::testing::Test {
    FakeTracker tracker;
    vorn::tracker::Client client{tracker.url(), "perm:token", quick_client_options()};
};

// The whole body of a download (GET with Accept "*/*"), read through the
// client's streaming read into a text.
inline std::string downloaded(const vorn::tracker::Client& client, std::string_view path) {
    std::string body;
    client.get_bytes_to(path, [&](std::string_view piece) { body.append(piece); });
    return body;
}

template <class F>
vorn::tracker::ApiError api_error_of(F&& step) {
    return error_of(std::forward<F>(step), vorn::tracker::ApiError::invalid(""));
}

template <class F>
vorn::tracker::ClientError client_error_of(F&& step) {
    return error_of(std::forward<F>(step), vorn::tracker::ClientError(vorn::tracker::ClientError::Transport{"", ""}));
}

}  // namespace vorn::testing

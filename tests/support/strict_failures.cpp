// In the test programs a strict fake tracker's findings fail the test that
// owned the tracker.
#include <gtest/gtest.h>

#include "support/fake_tracker.hpp"

namespace {

const bool installed = [] {
    vorn::testing::FakeTracker::set_failure_reporter([](const std::string& failure) { ADD_FAILURE() << failure; });
    return true;
}();

}  // namespace

#pragma once
// The error a step throws, for tests that check its form and text.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "util/error.hpp"

namespace vorn::testing {

// The E that `step` throws. A step that throws nothing fails the test and
// gives `none` back, so the checks that follow fail too instead of crashing.
template <class E, class F>
E error_of(F&& step, E none) {
    try {
        std::forward<F>(step)();
    } catch (const E& e) {
        return e;
    }
    ADD_FAILURE() << "expected an error, none was thrown";
    return none;
}

// The one-line text of the Error that `step` throws, or "<no error>".
template <class F>
std::string error_line(F&& step) {
    try {
        std::forward<F>(step)();
    } catch (const Error& e) {
        return e.one_line();
    }
    return "<no error>";
}

}  // namespace vorn::testing

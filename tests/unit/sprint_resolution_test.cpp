/*
 * Tests how a board's current sprint is chosen. trailing_number reads the ASCII digits that end a
 * name, with -1 for none. determine_current_sprint prefers the first flagged sprint, then the
 * first whose start-to-finish window holds now. It then takes the highest trailing number, and for
 * equal numbers a later finish, then list order. The sprint helper fills only the fields these
 * rules read.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tracker/sprint_resolution.hpp"

using vorn::tracker::models::Millis;
using vorn::tracker::models::Sprint;
using vorn::tracker::sprint_resolution::determine_current_sprint;
using vorn::tracker::sprint_resolution::trailing_number;

namespace {

// A fixed instant keeps the window cases independent of the real clock; every window below is set
// relative to it.
constexpr Millis kNow = 1'700'000'000'000;

// By default a sprint is not flagged and has no start or finish.
Sprint sprint(std::string id, std::string name, bool current = false, std::optional<Millis> start = std::nullopt,
              std::optional<Millis> finish = std::nullopt) {
    Sprint s;
    s.id = std::move(id);
    s.name = std::move(name);
    s.isCurrent = current;
    s.start = start;
    s.finish = finish;
    return s;
}

// The digits must end the name, so a trailing space gives -1. Values above INT64_MAX give -1
// rather than wrapping, and leading zeros are skipped before overflow is judged.
TEST(SprintResolution, TrailingNumber) {
    const std::vector<std::pair<std::string, std::int64_t>> cases = {
        {"Sprint 12", 12},
        {"Q3 Sprint 12", 12},
        {"Release 2.10", 10},
        {"Sprint 007", 7},
        {"42", 42},
        {"Backlog", -1},
        {"Sprint 12 ", -1},
        {"", -1},
        {"S 9223372036854775807", 9223372036854775807},
        {"S 9223372036854775808", -1},
        {"S 99999999999999999999", -1},
        {"S 0000000000000000000000000000001", 1},  // leading zeros are not overflow
        {"Sprint \xD9\xA3", -1},                   // a non-ASCII digit is no digit
    };
    for (const auto& [name, want] : cases) EXPECT_EQ(trailing_number(name), want) << name;
}

// Window bounds are inclusive. A start of 0, or a missing finish, disqualifies a window. Among the
// rest, -1 ranks below 0, a finish beats none, and start plays no part. A sprint matching no rule
// is still returned, so only an empty list gives null.
TEST(SprintResolution, ChoosesFlagThenWindowThenNumbering) {
    struct Case {
        const char* what;
        std::vector<Sprint> sprints;
        std::string want_id;  // "" for none
    };
    const std::vector<Case> cases = {
        {"empty list", {}, ""},
        {"first flagged wins over dates and names",
         {sprint("a", "Sprint 1"), sprint("b", "Sprint 2", true), sprint("c", "Sprint 3", true, kNow - 1, kNow + 1)},
         "b"},
        {"window before higher number",
         {sprint("a", "Sprint 99"), sprint("b", "Sprint 1", false, kNow - 10, kNow + 10)},
         "b"},
        {"first of two windows",
         {sprint("a", "S 1", false, kNow - 5, kNow + 5), sprint("b", "S 2", false, kNow - 1, kNow + 1)},
         "a"},
        {"now on start", {sprint("a", "S 9"), sprint("b", "S 1", false, kNow, kNow + 10)}, "b"},
        {"now on finish", {sprint("a", "S 9"), sprint("b", "S 1", false, kNow - 10, kNow)}, "b"},
        {"window just past", {sprint("a", "S 9"), sprint("b", "S 1", false, kNow - 10, kNow - 1)}, "a"},
        {"start 0 never a window", {sprint("a", "S 9"), sprint("b", "S 1", false, 0, kNow + 10)}, "a"},
        {"negative finish never a window", {sprint("a", "S 9"), sprint("b", "S 1", false, -kNow, -1)}, "a"},
        {"start without finish never a window", {sprint("a", "S 9"), sprint("b", "S 1", false, kNow - 1)}, "a"},
        {"numbers not text order", {sprint("a", "Sprint 9"), sprint("b", "Sprint 10")}, "b"},
        {"tie: a finish before none", {sprint("a", "Sprint 4"), sprint("b", "Sprint 4", false, std::nullopt, 5)}, "b"},
        {"tie: later finish first",
         {sprint("a", "Sprint 4", false, std::nullopt, 5), sprint("b", "Sprint 4", false, std::nullopt, 9),
          sprint("c", "Sprint 4", false, std::nullopt, 7)},
         "b"},
        {"tie: same finish keeps list order",
         {sprint("a", "Sprint 4", false, 1, 9), sprint("b", "Sprint 4", false, 2, 9)},
         "a"},
        {"start takes no part in ranking", {sprint("a", "Sprint 4", false, 1), sprint("b", "Sprint 4", false, 8)}, "a"},
        {"no digits beaten by 0", {sprint("a", "Backlog"), sprint("b", "Sprint 0")}, "b"},
        {"nothing numbered, no finish: first", {sprint("a", "Alpha"), sprint("b", "Beta")}, "a"},
        {"overflowing number ranks as none",
         {sprint("a", "S 99999999999999999999"), sprint("b", "Backlog", false, std::nullopt, 3)},
         "b"},
        {"single sprint matching nothing", {sprint("a", "Backlog", false, kNow + 1, kNow + 2)}, "a"},
    };
    for (const auto& c : cases) {
        // The result is a pointer into the caller's vector, valid only while that vector lives
        // unchanged.
        const Sprint* got = determine_current_sprint(c.sprints, kNow);
        if (c.want_id.empty()) {
            EXPECT_EQ(got, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(got, nullptr) << c.what;
        EXPECT_EQ(got->id, c.want_id) << c.what;
        // One of the sprints passed in, not a copy.
        EXPECT_TRUE(got >= c.sprints.data() && got < c.sprints.data() + c.sprints.size()) << c.what;
    }
}

TEST(SprintResolution, NowVariantReadsThePresentClock) {
    const Millis before = vorn::tracker::sprint_resolution::now_millis();
    // This floor only checks that now_millis returns epoch milliseconds from a running clock.
    EXPECT_GT(before, 1'600'000'000'000);
    // A window around the present is found without injecting a time, when
    // the board names no sprint of its own.
    const std::vector<Sprint> sprints = {sprint("a", "S 9"),
                                         sprint("b", "S 1", false, before - 60'000, before + 60'000)};
    // The window reaches 60 seconds either side of the clock reading, leaving room for delay
    // before the call.
    const Sprint* got = vorn::tracker::sprint_resolution::board_current_sprint_now(sprints, "");
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->id, "b");
}

}  // namespace

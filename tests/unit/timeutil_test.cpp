/*
 * Tests the RFC 3339 and RFC 2822 timestamp parsers. Each returns an Instant of seconds and
 * nanoseconds, or std::nullopt for rejected text. Every accepted case, whatever its zone, offset
 * or letter case, must resolve to the same UTC moment kBase; the one exception is a time without
 * seconds.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "util/timeutil.hpp"

using vorn::timeutil::Instant;

// 2026-01-31T09:05:07Z.
constexpr std::int64_t kBase = 1769850307;

// The offset is subtracted: 10:35:07+01:30 gives 09:05:07. The fraction .25 becomes 250000000
// nanoseconds. The T and Z letters are case-insensitive, and a blank may replace T.
TEST(TimeParse, Rfc3339) {
    struct Case {
        const char* text;
        std::optional<Instant> want;
    } cases[] = {
        {"2026-01-31T09:05:07Z", Instant{kBase, 0}},
        {"2026-01-31t09:05:07z", Instant{kBase, 0}},
        {"2026-01-31 09:05:07.25Z", Instant{kBase, 250000000}},
        {"2026-01-31T10:35:07+01:30", Instant{kBase, 0}},
        {"2026-01-31T04:05:07-05:00", Instant{kBase, 0}},
        {"2026-02-29T00:00:00Z", std::nullopt},  // not a leap year
        {"2026-01-31T09:05:07", std::nullopt},   // no zone
        {"2026-01-31T09:05:07.Z", std::nullopt},
        {"2026-01-31T09:05:07+0100", std::nullopt},
        {"2026-01-31T09:05:07Z ", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(vorn::timeutil::parse_rfc3339(c.text), c.want) << c.text;
}

// Named zones such as EST (-5 hours) are resolved, but CET is rejected. A time without seconds,
// 10:05 +0100, is 09:05:00 UTC, which is kBase - 7.
TEST(TimeParse, Rfc2822) {
    struct Case {
        const char* text;
        std::optional<Instant> want;
    } cases[] = {
        {"Sat, 31 Jan 2026 09:05:07 GMT", Instant{kBase, 0}}, {"31 jan 2026 09:05:07 gmt", Instant{kBase, 0}},
        {"Sat,31 Jan 2026 04:05:07 EST", Instant{kBase, 0}},  {"31 Jan 2026 10:05 +0100", Instant{kBase - 7, 0}},
        {"31 Jan 26 09:05:07 UT", Instant{kBase, 0}},     // obsolete two-digit year
        {"Mon, 31 Jan 2026 09:05:07 GMT", std::nullopt},  // not that date's day
        {"Sat, 31 Jan 2026 09:05:07", std::nullopt},          {"Sat, 31 Jan 2026 09:05:07 CET", std::nullopt},
        {"Sat, 31 Jan 2026 9:05:07 GMT", std::nullopt},       {"Sat, 31 Jan 2026 09:05:07 +01", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(vorn::timeutil::parse_rfc2822(c.text), c.want) << c.text;
}

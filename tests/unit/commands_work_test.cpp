// The day window of the work check and its strict date reading.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "commands/work/day_window.hpp"
#include "support/errors.hpp"

using vorn::commands::work::window_for_date_ms;
using vorn::testing::error_line;

namespace {
// Durations are in milliseconds, so kHour is 3,600,000 and kDay is 86,400,000; every expected
// start and end below is written in these units.
constexpr std::int64_t kHour = 3600LL * 1000;
constexpr std::int64_t kDay = 24 * kHour;
// 2026-03-29 00:00 UTC (a Sunday on which clocks go forward in much of Europe).
constexpr std::int64_t k0329 = 1774742400000;
}  // namespace

// With no date given, the window is the local day that contains now at the given offset, expressed
// in UTC milliseconds and exactly one kDay long. For example, at -05:00 and 04:59 UTC on 03-29 it
// is 23:59 local on 03-28, so the start is 03-28 local midnight, which is k0329 - kDay + 5h in
// UTC.
TEST(WorkCheckWindow, LocalDayAtTheOffsetInForceNow) {
    struct Case {
        const char* name;
        std::int64_t now;
        std::int64_t offset_seconds;
        std::int64_t start;
    };
    // At +05:30 the local midnight falls at 18:30 UTC, so one minute earlier still belongs to
    // 03-29 (start k0329 - 5h30m) and 18:30 itself begins 03-30. The pre-1970 rows check that
    // negative times round down to the earlier day rather than toward zero: -1 ms at -01:00 is
    // 22:59:59.999 local on 1969-12-31, giving start -kDay + 1h.
    const Case cases[] = {
        {"UTC", k0329 + 10 * kHour, 0, k0329},
        {"-05:00 late evening local is still that day", k0329 + 4 * kHour + 59 * 60000, -5 * 3600,
         k0329 - kDay + 5 * kHour},
        {"-05:00 from 05:00 UTC", k0329 + 5 * kHour, -5 * 3600, k0329 + 5 * kHour},
        {"+05:30 before 18:30 UTC", k0329 + 18 * kHour + 29 * 60000, 5 * 3600 + 1800, k0329 - 5 * kHour - 30 * 60000},
        {"+05:30 from 18:30 UTC: the next day", k0329 + 18 * kHour + 30 * 60000, 5 * 3600 + 1800,
         k0329 + kDay - 5 * kHour - 30 * 60000},
        // After the change to +02:00 the day is measured with +02:00 from
        // its midnight, 24 hours long, not from the +01:00 midnight it had.
        {"clocks changed today", k0329 + 12 * kHour, 2 * 3600, k0329 - 2 * kHour},
        {"before 1970", -kDay + kHour, 0, -kDay},
        {"before 1970, negative offset", -1, -3600, -kDay + kHour},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // std::nullopt stands for a missing --date, which is what makes the label "today". The two
        // last checks hold start <= now < end for every row.
        const auto w = window_for_date_ms(std::nullopt, c.now, c.offset_seconds);
        EXPECT_EQ(w.start, c.start);
        EXPECT_EQ(w.end, c.start + kDay);
        EXPECT_EQ(w.label, "today");
        EXPECT_LE(w.start, c.now);
        EXPECT_LT(c.now, w.end);
    }
}

// A given date ignores both now and the offset: its window is that date's UTC midnight to the next
// one, and the label is the text as given. 2024-02-29 shows a leap day is accepted.
TEST(WorkCheckWindow, GivenDateIsThatUtcDayWhateverTheOffset) {
    const auto w = window_for_date_ms(std::string("2026-03-29"), 0, -5 * 3600);
    EXPECT_EQ(w.start, k0329);
    EXPECT_EQ(w.end, k0329 + kDay);
    EXPECT_EQ(w.label, "2026-03-29");
    EXPECT_EQ(window_for_date_ms(std::string("2024-02-29"), 0, 0).start, 1709164800000);
    EXPECT_EQ(window_for_date_ms(std::string("1969-12-31"), 0, 0).start, -kDay);
}

// Positions in these messages count from 1. In "2026/02/01" the '/' is the fifth character, and in
// "2026-2-01" the second '-' is the seventh. The month is checked before the day, and the last day
// allowed depends on the year, so 2025-02-29 is refused while 2024-02-29 is accepted.
TEST(WorkCheckWindow, StrictDateRefusals) {
    const std::pair<std::string, std::string> cases[] = {
        {"2026-2-01", "unexpected character at position 7"},
        {"2026-02-1", "the date ends early"},
        {" 2026-02-01", "unexpected character at position 1"},
        {"2026-02-01 ", "unexpected text after the day"},
        {"2026-02-01T10:00", "unexpected text after the day"},
        {"2026/02/01", "unexpected character at position 5"},
        {"", "the date ends early"},
        {"+2026-02-01", "unexpected character at position 1"},
        {"2026-02-30", "2026-02 has no day 30"},
        {"2025-02-29", "2025-02 has no day 29"},
        {"2026-13-01", "there is no month 13"},
        {"2026-00-10", "there is no month 0"},
        {"2026-04-00", "2026-04 has no day 0"},
    };
    // Every refusal reaches the user as one line: the prefix naming --date and the text, then the
    // specific fault.
    for (const auto& [text, fault] : cases)
        EXPECT_EQ(error_line([&] { window_for_date_ms(text, 0, 0); }),
                  "--date `" + text + "` not YYYY-MM-DD: " + fault);
}

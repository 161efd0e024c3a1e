/*
 * Turns an optional --date text into a 24-hour window in epoch milliseconds. A given date is
 * validated strictly and starts at UTC midnight; without one, the window is the local day holding
 * the present moment. Fixed-width digit parsing and a division that rounds toward negative
 * infinity keep instants before 1970 and negative offsets in the right day.
 */
#include "commands/work/day_window.hpp"

#include <chrono>
#include <ctime>

#include <fmt/core.h>

#include "tracker/sprint_resolution.hpp"
#include "util/error.hpp"

namespace vorn::commands::work {

namespace {

using tracker::models::Millis;
constexpr Millis kDayMs = 24LL * 3600 * 1000;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int number(std::string_view digits) {
    int n = 0;
    for (char c : digits) n = n * 10 + (c - '0');
    return n;
}

// Rounds toward negative infinity, unlike plain division: floor_div(-1, 1000) is -1, where -1 /
// 1000 is 0.
Millis floor_div(Millis a, Millis b) {
    Millis q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// The system's offset from UTC in force at `now`; none when it cannot be had.
std::optional<std::int64_t> local_offset_seconds(Millis now) {
    const std::time_t t = static_cast<std::time_t>(floor_div(now, 1000));
    std::tm local{};
    if (!::localtime_r(&t, &local)) return std::nullopt;
    // tm_gmtoff holds seconds east of UTC, for example 3600 at UTC+1.
    return static_cast<std::int64_t>(local.tm_gmtoff);
}

}  // namespace

std::string date_fault(std::string_view text) {
    constexpr std::string_view kShape = "dddd-dd-dd";
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        // The shape is checked position by position before any number is read, so number() only
        // ever sees digits.
        if (i >= text.size()) return "the date ends early";
        const bool ok = kShape[i] == 'd' ? is_digit(text[i]) : text[i] == '-';
        if (!ok) return fmt::format("unexpected character at position {}", i + 1);
    }
    if (text.size() > kShape.size()) return "unexpected text after the day";
    const int y = number(text.substr(0, 4));
    const unsigned m = static_cast<unsigned>(number(text.substr(5, 2)));
    const unsigned d = static_cast<unsigned>(number(text.substr(8, 2)));
    using namespace std::chrono;
    if (!month{m}.ok()) return fmt::format("there is no month {}", m);
    // The month is tested first so it gets its own message; year_month_day then refuses days such
    // as 2023-02-29, since 2023 is no leap year.
    if (!year_month_day{year{y}, month{m}, day{d}}.ok()) return fmt::format("{:04}-{:02} has no day {}", y, m, d);
    return {};
}

DayWindow window_for_date_ms(const std::optional<std::string>& date, Millis now, std::int64_t offset_seconds) {
    if (date) {
        const std::string fault = date_fault(*date);
        if (!fault.empty()) throw make_error("--date `{}` not YYYY-MM-DD: {}", *date, fault);
        using namespace std::chrono;
        const std::string_view text = *date;
        const year_month_day ymd{year{number(text.substr(0, 4))},
                                 month{static_cast<unsigned>(number(text.substr(5, 2)))},
                                 day{static_cast<unsigned>(number(text.substr(8, 2)))}};
        // sys_days counts days since 1970-01-01, so 1970-01-02 gives 1 * kDayMs = 86400000.
        const Millis start = sys_days{ymd}.time_since_epoch().count() * kDayMs;
        return {start, start + kDayMs, *date};
    }
    const Millis offset_ms = offset_seconds * 1000;
    // Shifts into local time, floors to a day, and shifts back. With offset 3600 and now 82800000,
    // now + offset is 86400000, which floors to 86400000, so start is 82800000.
    const Millis start = floor_div(now + offset_ms, kDayMs) * kDayMs - offset_ms;
    return {start, start + kDayMs, "today"};
}

DayWindow window_for_date_ms(const std::optional<std::string>& date) {
    const Millis now = tracker::sprint_resolution::now_millis();
    // A given date is UTC, so the local offset is looked up only when there is none.
    return window_for_date_ms(date, now, date ? 0 : local_offset_seconds(now).value_or(0));
}

}  // namespace vorn::commands::work

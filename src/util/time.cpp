/*
 * Formats an instant as an RFC 3339 UTC timestamp with microseconds and reads a strict YYYY-MM-DD
 * date, both through std::chrono calendar types.
 */
#include "util/time.hpp"

#include <fmt/core.h>

namespace vorn::timeutil {

using namespace std::chrono;

std::string rfc3339_utc_micros(system_clock::time_point instant) {
    const auto micros = time_point_cast<microseconds>(instant);
    // floor picks the day, so the time of day stays non-negative before 1970: one microsecond
    // before the epoch prints 1969-12-31T23:59:59.999999Z.
    const auto day = floor<days>(micros);
    const year_month_day ymd{day};
    const hh_mm_ss tod{micros - day};
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:06}Z", static_cast<int>(ymd.year()),
                       static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                       tod.hours().count(), tod.minutes().count(), tod.seconds().count(),
                       tod.subseconds().count());
}

namespace {
bool digits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}
int number(std::string_view s) {
    int n = 0;
    for (char c : s) n = n * 10 + (c - '0');
    return n;
}
}  // namespace

std::optional<sys_days> parse_plain_date(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const auto y = text.substr(0, 4), m = text.substr(5, 2), d = text.substr(8, 2);
    if (!digits(y) || !digits(m) || !digits(d)) return std::nullopt;
    const year_month_day ymd{year{number(y)}, month{static_cast<unsigned>(number(m))},
                             day{static_cast<unsigned>(number(d))}};
    // ok() refuses months outside 1-12 and days past the month's end, e.g. 2025-02-29.
    if (!ymd.ok()) return std::nullopt;
    return sys_days{ymd};
}

}  // namespace vorn::timeutil

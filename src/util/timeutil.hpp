#pragma once
// Calendar helpers in UTC. Pure: no clock is read here, callers pass instants.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorn::timeutil {

// "2026-01-31T09:05:07.123456Z": RFC 3339 in UTC with six fractional digits.
std::string rfc3339_utc_micros(std::chrono::system_clock::time_point instant);

// A plain calendar date "YYYY-MM-DD" (four year digits, two month digits, two
// day digits valid for that month and year, nothing around it); nullopt otherwise.
std::optional<std::chrono::sys_days> parse_plain_date(std::string_view text);

// An instant as seconds since 1970 plus a fraction in nanoseconds.
struct Instant {
    std::int64_t seconds;
    std::int64_t nanos;
    auto operator<=>(const Instant&) const = default;
};

// RFC 3339: "2026-01-31T09:05:07Z", with an optional fraction and a numeric
// offset in place of "Z"; "t", "z" and a blank between date and time are
// accepted. nullopt for anything else, or a date or time that does not exist.
std::optional<Instant> parse_rfc3339(std::string_view text);

// RFC 2822 (as in Last-Modified): "Tue, 31 Jan 2026 09:05:07 GMT" or
// "31 Jan 2026 10:05 +0100": day of the week optional (when given it must be
// the date's own), seconds optional, obsolete two- and three-digit years, a
// numeric zone or one of the named zones. nullopt for anything else.
std::optional<Instant> parse_rfc2822(std::string_view text);

}  // namespace vorn::timeutil

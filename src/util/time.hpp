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

}  // namespace vorn::timeutil

#pragma once
#include <cstdint>
#include <string>

namespace vorn::output::duration {

// Seconds as working days (6 hours), hours and minutes: "1d 2h 30m", "0m".
// Seconds below a full minute are dropped.
std::string humanize_duration(std::uint64_t seconds);

}  // namespace vorn::output::duration

/*
 * Splits seconds into 6-hour working days, leftover hours and minutes, and prints only the
 * non-zero units, except that minutes are printed when nothing else was.
 */
#include "output/duration.hpp"

#include <fmt/core.h>

namespace vorn::output::duration {

namespace {
constexpr std::uint64_t kWorkDay = 6 * 3600;
}

std::string humanize_duration(std::uint64_t seconds) {
    const std::uint64_t days = seconds / kWorkDay;
    // The hours wrap at 6, not 24, to match kWorkDay: 27000 s gives days 1, hours 7 % 6 = 1 and
    // minutes 450 % 60 = 30, so "1d 1h 30m".
    const std::uint64_t hours = (seconds / 3600) % 6;
    const std::uint64_t minutes = (seconds / 60) % 60;
    std::string out;
    auto part = [&out](std::uint64_t n, char unit) {
        if (!out.empty()) out += ' ';
        out += fmt::format("{}{}", n, unit);
    };
    if (days > 0) part(days, 'd');
    if (hours != 0) part(hours, 'h');
    if (minutes != 0 || out.empty()) part(minutes, 'm');
    return out;
}

}  // namespace vorn::output::duration

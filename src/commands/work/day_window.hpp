#pragma once
// The day that `work check` looks at: a window of exactly 24 hours, the end
// excluded, in epoch milliseconds.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tracker/models/common.hpp"

namespace vorn::commands::work {

struct DayWindow {
    tracker::models::Millis start = 0;
    tracker::models::Millis end = 0;  // start + 24 h, not part of the window
    std::string label;                // the --date text as typed, or "today"
};

// What is wrong with `text` as a strict "YYYY-MM-DD" date naming a real day
// (four year digits, two month digits, two day digits, nothing around them);
// empty when nothing is.
std::string date_fault(std::string_view text);

// With `date`: that day from 00:00 UTC, labelled with the text as typed;
// fails with "--date `{text}` not YYYY-MM-DD: {fault}". Without: the local
// calendar day that holds `now` at `offset_seconds` from UTC, starting at its
// local midnight as an instant (local midnight minus the offset), labelled
// "today". Always 24 hours: a day on which the clocks change is measured
// with the offset given, as in force now.
DayWindow window_for_date_ms(const std::optional<std::string>& date, tracker::models::Millis now,
                             std::int64_t offset_seconds);

// The same at the present moment and the system's present offset from UTC
// (UTC when the offset cannot be had).
DayWindow window_for_date_ms(const std::optional<std::string>& date);

}  // namespace vorn::commands::work

#pragma once
// Which sprint of a board is the current one when the user names none: the
// tracker's own flag first, then the calendar, then the sprint numbering, so
// that every non-empty list yields a sprint.
#include <cstdint>
#include <string_view>
#include <vector>

#include "tracker/models/boards_sprints.hpp"

namespace vorn::tracker::sprint_resolution {

// The number at the very end of a sprint name (the longest run of ASCII
// digits there, leading zeros ignored): "Q3 Sprint 12" gives 12, "Release
// 2.10" gives 10. -1 when the name does not end in a digit or the number
// exceeds the signed 64-bit range.
std::int64_t trailing_number(std::string_view name);

// The chosen sprint, pointing into `sprints`, or null for an empty list:
//   1. the first sprint flagged isCurrent;
//   2. else the first whose start and finish are both set, both above 0, and
//      enclose `now` (both ends included);
//   3. else the highest trailing number; on a tie a sprint with a finish
//      before one without, then the later finish; then list order.
const models::Sprint* determine_current_sprint(const std::vector<models::Sprint>& sprints, models::Millis now);

// The board's choice first: the sprint whose id is `named_id`, the one the
// board names as current. When it names none (empty) or one not in the list,
// determine_current_sprint decides.
const models::Sprint* board_current_sprint(const std::vector<models::Sprint>& sprints, std::string_view named_id,
                                           models::Millis now);
const models::Sprint* board_current_sprint_now(const std::vector<models::Sprint>& sprints, std::string_view named_id);

// Flags `sprint` current when its board names it (`named_id`; empty: the
// board names none). The tracker's own flag, when it sent one, stays: the
// sprint itself carries no such member, so the board's word is what counts.
void mark_named_current(models::Sprint& sprint, std::string_view named_id);

// The present UTC time in whole milliseconds since 1970-01-01 (0 for a clock
// set earlier).
models::Millis now_millis();

}  // namespace vorn::tracker::sprint_resolution

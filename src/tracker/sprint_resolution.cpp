/*
 * Picks the current sprint from a board's list, trying in turn the board's named id, the tracker's
 * isCurrent flag, a start–finish window around now, and finally the highest trailing number in the
 * sprint's name. Every result points into the caller's vector, so it dangles once that vector is
 * resized or destroyed.
 */
#include "tracker/sprint_resolution.hpp"

#include <chrono>
#include <limits>

namespace vorn::tracker::sprint_resolution {
namespace {

bool window_contains(const models::Sprint& s, models::Millis now) {
    return s.start && s.finish && *s.start > 0 && *s.finish > 0 && *s.start <= now && now <= *s.finish;
}

// Whether `a` ranks strictly before `b` when no sprint is flagged or dated
// around now. Equal ranks keep list order.
bool ranks_before(const models::Sprint& a, std::int64_t a_number, const models::Sprint& b, std::int64_t b_number) {
    // A name without a trailing number gives -1, so it ranks below any numbered sprint; "Sprint
    // 10" beats "Sprint 9" because 10 > 9.
    if (a_number != b_number) return a_number > b_number;
    if (a.finish.has_value() != b.finish.has_value()) return a.finish.has_value();
    if (a.finish && b.finish) return *a.finish > *b.finish;
    // Returning false on a full tie leaves the earlier sprint as best.
    return false;
}

}  // namespace

std::int64_t trailing_number(std::string_view name) {
    std::size_t begin = name.size();
    while (begin > 0 && name[begin - 1] >= '0' && name[begin - 1] <= '9') --begin;
    if (begin == name.size()) return -1;
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (std::size_t i = begin; i < name.size(); ++i) {
        const int digit = name[i] - '0';
        // value*10 + digit fits only while value <= (max - digit)/10, so the check happens before
        // the multiply can overflow.
        if (value > (max - digit) / 10) return -1;
        value = value * 10 + digit;
    }
    return value;
}

const models::Sprint* determine_current_sprint(const std::vector<models::Sprint>& sprints, models::Millis now) {
    if (sprints.empty()) return nullptr;
    for (const auto& s : sprints)
        if (s.isCurrent) return &s;
    for (const auto& s : sprints)
        if (window_contains(s, now)) return &s;

    // The first sprint seeds the search; it never ranks before itself, and later sprints replace
    // it only when strictly better.
    const models::Sprint* best = &sprints.front();
    std::int64_t best_number = trailing_number(best->name);
    for (const auto& s : sprints) {
        const std::int64_t number = trailing_number(s.name);
        if (ranks_before(s, number, *best, best_number)) {
            best = &s;
            best_number = number;
        }
    }
    return best;
}

const models::Sprint* board_current_sprint(const std::vector<models::Sprint>& sprints, std::string_view named_id,
                                           models::Millis now) {
    // An empty id skips the search, so a sprint whose id is empty is never picked this way.
    if (!named_id.empty())
        for (const auto& s : sprints)
            if (s.id == named_id) return &s;
    return determine_current_sprint(sprints, now);
}

const models::Sprint* board_current_sprint_now(const std::vector<models::Sprint>& sprints, std::string_view named_id) {
    return board_current_sprint(sprints, named_id, now_millis());
}

void mark_named_current(models::Sprint& sprint, std::string_view named_id) {
    if (!named_id.empty() && sprint.id == named_id) sprint.isCurrent = true;
}

models::Millis now_millis() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
    // A clock set before 1970 gives a negative count, which is clamped to 0.
    return ms < 0 ? 0 : static_cast<models::Millis>(ms);
}

}  // namespace vorn::tracker::sprint_resolution

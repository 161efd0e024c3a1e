/*
 * Implements the display conversions. Dates are turned from epoch milliseconds into text through
 * std::chrono calendar types, and JSON values become display text, falling back to compact JSON.
 * Text is collapsed to one line and cut at UTF-8 character boundaries. presentation is the shared
 * fallback that custom_field_value_presentation ends in.
 */
#include "output/output.hpp"

#include <chrono>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "util/error.hpp"
#include "util/text.hpp"
#include "util/timeutil.hpp"

namespace vorn::output {

using namespace std::chrono;

namespace {
// The last millisecond of 9999-12-31 UTC.
constexpr std::int64_t kMaxMillis = 253402300799999;

// An indent of -1 gives one line with no added spaces, and ensure_ascii false keeps non-ASCII text
// as it is.
std::string compact_json(const nlohmann::ordered_json& value) {
    // Replace rather than throw on text that is not UTF-8: a view must never fail.
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Returns null for a missing member or one that is not a string, so callers can move on to their
// next choice instead of failing on the type.
const std::string* string_member(const nlohmann::ordered_json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end() || !it->is_string()) return nullptr;
    return it->get_ptr<const std::string*>();
}
}  // namespace

std::string format_millis(std::int64_t millis) {
    // The upper bound keeps the year within the four digits of {:04}.
    if (millis <= 0 || millis > kMaxMillis) return "unknown-date";
    const sys_time<milliseconds> instant{milliseconds{millis}};
    // floor to the start of the day, and the remainder is the time of day: 90061000 ms is day
    // 1970-01-02 plus 1 h 1 min 1 s, shown as "1970-01-02 01:01".
    const auto day = floor<days>(instant);
    const year_month_day ymd{day};
    const hh_mm_ss tod{instant - day};
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}", static_cast<int>(ymd.year()),
                       static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), tod.hours().count(),
                       tod.minutes().count());
}

std::int64_t parse_ymd_to_ms_utc(std::string_view text) {
    const auto date = timeutil::parse_plain_date(text);
    if (!date) throw make_error("expected YYYY-MM-DD, got `{}`", text);
    return duration_cast<milliseconds>(date->time_since_epoch()).count();
}

std::string presentation(const nlohmann::ordered_json& value) {
    if (value.is_null()) return {};
    if (value.is_string()) return value.get<std::string>();
    if (value.is_object()) {
        // An empty presentation falls through to the name rather than showing "".
        if (const auto* p = string_member(value, "presentation"); p && !p->empty()) return *p;
        if (const auto* name = string_member(value, "name")) return *name;
    }
    return compact_json(value);
}

std::string custom_field_value_presentation(const nlohmann::ordered_json& value) {
    std::vector<std::string> names;
    auto collect = [&names](const nlohmann::ordered_json& v) {
        if (!v.is_object()) return;
        if (const auto* full = string_member(v, "fullName"); full && !full->empty()) names.push_back(*full);
    };
    if (value.is_object()) collect(value);
    else if (value.is_array())
        for (const auto& element : value) collect(element);
    // No user object with a full name was found (a plain string, an enum object, an array of
    // those), so the general rules apply.
    if (names.empty()) return presentation(value);
    std::string out;
    for (const auto& n : names) {
        if (!out.empty()) out += ", ";
        out += n;
    }
    return out;
}

std::string author_name(std::string_view full_name, std::string_view login) {
    if (!full_name.empty()) return std::string(full_name);
    if (!login.empty()) return std::string(login);
    return "unknown";
}

std::string compact_text(std::string_view text, std::size_t max) {
    std::string joined;
    joined.reserve(text.size());
    bool pending_space = false;
    // Characters are decoded one at a time so multi-byte white space is recognised. A pending
    // space is set only once something has been joined, and is written only before the next
    // non-space character, so both ends come out trimmed: "  a \n b " gives "a b".
    for (std::size_t pos = 0; pos < text.size();) {
        const auto ch = text::char_at(text, pos);
        if (text::is_space(ch.value)) {
            pending_space = !joined.empty();
        } else {
            if (pending_space) joined += ' ';
            pending_space = false;
            joined.append(text.substr(pos, ch.length));
        }
        pos += ch.length;
    }
    if (joined.size() <= max) return joined;

    std::size_t end = 0;
    if (max >= 4) {
        // Leaves 3 bytes for "..." and stops before any character that would cross the budget:
        // "héllo world" with max 8 has budget 5, takes h, é (2 bytes), l, l, and gives "héll...".
        const std::size_t budget = max - 3;
        while (end < joined.size()) {
            const auto len = text::char_at(joined, end).length;
            if (end + len > budget) break;
            end += len;
        }
        return joined.substr(0, end) + "...";
    }
    // This counts characters, not bytes, so a multi-byte character can make the result longer than
    // max bytes.
    for (std::size_t taken = 0; taken < max && end < joined.size(); ++taken) end += text::char_at(joined, end).length;
    return joined.substr(0, end);
}

}  // namespace vorn::output

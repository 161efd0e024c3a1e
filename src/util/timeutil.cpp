/*
 * Formats and parses UTC instants: a microsecond RFC 3339 writer, a strict date reader, and RFC
 * 3339 and RFC 2822 readers that return seconds since 1970 plus nanoseconds. Both timestamp
 * readers walk the text with digits(), which reads a fixed count of digits and advances a
 * caller-held position. They end in civil_seconds, which checks the calendar fields and yields
 * local seconds, from which the zone offset is then subtracted.
 */
#include "util/timeutil.hpp"

#include <vector>

#include <fmt/core.h>

#include "util/text.hpp"

namespace vorn::timeutil {

using namespace std::chrono;

std::string rfc3339_utc_micros(system_clock::time_point instant) {
    const auto micros = time_point_cast<microseconds>(instant);
    const auto day = floor<days>(micros);
    const year_month_day ymd{day};
    const hh_mm_ss tod{micros - day};
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:06}Z", static_cast<int>(ymd.year()),
                       static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), tod.hours().count(),
                       tod.minutes().count(), tod.seconds().count(), tod.subseconds().count());
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads exactly `n` digits at `pos`.
std::optional<int> digits(std::string_view s, std::size_t& pos, std::size_t n) {
    // Too few bytes fails before anything is read, and pos moves only on success.
    if (pos + n > s.size()) return std::nullopt;
    int v = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!is_digit(s[pos + i])) return std::nullopt;
        v = v * 10 + (s[pos + i] - '0');
    }
    pos += n;
    return v;
}

std::optional<std::int64_t> civil_seconds(int y, int mo, int d, int h, int mi, int s) {
    year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // Second 60 is let through for a leap second and counts as the next minute's first: 23:59:60
    // equals the next day's 00:00:00. No field can be negative, since digits() reads only digits.
    if (!ymd.ok() || h > 23 || mi > 59 || s > 60) return std::nullopt;
    // sys_days counts days from 1970-01-01 and is negative before it; the sum is taken in 64 bits.
    std::int64_t days = sys_days(ymd).time_since_epoch().count();
    return days * 86400 + h * 3600 + mi * 60 + s;
}

}  // namespace

std::optional<sys_days> parse_plain_date(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    std::size_t y_pos = 0, m_pos = 5, d_pos = 8;
    const auto y = digits(text, y_pos, 4), m = digits(text, m_pos, 2), d = digits(text, d_pos, 2);
    if (!y || !m || !d) return std::nullopt;
    const year_month_day ymd{year{*y}, month{static_cast<unsigned>(*m)}, day{static_cast<unsigned>(*d)}};
    if (!ymd.ok()) return std::nullopt;
    return sys_days{ymd};
}

std::optional<Instant> parse_rfc3339(std::string_view s) {
    std::size_t p = 0;
    auto y = digits(s, p, 4);
    if (!y || p >= s.size() || s[p++] != '-') return std::nullopt;
    auto mo = digits(s, p, 2);
    if (!mo || p >= s.size() || s[p++] != '-') return std::nullopt;
    auto d = digits(s, p, 2);
    if (!d || p >= s.size() || (s[p] != 'T' && s[p] != 't' && s[p] != ' ')) return std::nullopt;
    ++p;
    auto h = digits(s, p, 2);
    if (!h || p >= s.size() || s[p++] != ':') return std::nullopt;
    auto mi = digits(s, p, 2);
    if (!mi || p >= s.size() || s[p++] != ':') return std::nullopt;
    auto sec = digits(s, p, 2);
    if (!sec) return std::nullopt;
    std::int64_t nanos = 0;
    // Digits are weighted from 10^8 ns down. Past the ninth digit scale is 0, so further digits
    // are accepted but add nothing: .5 gives 500000000 and .123456789123 gives 123456789.
    if (p < s.size() && s[p] == '.') {
        ++p;
        std::size_t start = p;
        std::int64_t scale = 100000000;
        while (p < s.size() && is_digit(s[p])) {
            nanos += (s[p] - '0') * scale;
            scale /= 10;
            ++p;
        }
        if (p == start) return std::nullopt;
    }
    // A zone is required, so text that ends after the seconds or the fraction fails.
    if (p >= s.size()) return std::nullopt;
    int offset = 0;
    if (s[p] == 'Z' || s[p] == 'z') {
        ++p;
    } else if (s[p] == '+' || s[p] == '-') {
        int sign = s[p++] == '-' ? -1 : 1;
        auto oh = digits(s, p, 2);
        if (!oh || p >= s.size() || s[p++] != ':') return std::nullopt;
        auto om = digits(s, p, 2);
        if (!om || *oh > 23 || *om > 59) return std::nullopt;
        // The offset is in seconds east of UTC: +01:00 is 3600 and -05:30 is -19800.
        offset = sign * (*oh * 3600 + *om * 60);
    } else {
        return std::nullopt;
    }
    if (p != s.size()) return std::nullopt;
    auto local = civil_seconds(*y, *mo, *d, *h, *mi, *sec);
    if (!local) return std::nullopt;
    // Subtracting the offset turns local time into UTC: 10:00:00+01:00 gives 09:00:00Z.
    return Instant{*local - offset, nanos};
}

std::optional<Instant> parse_rfc2822(std::string_view s) {
    std::vector<std::string_view> tokens;
    std::size_t p = 0;
    // Splits on ASCII white space and makes each comma a token of its own, so "Tue, 31" and "Tue
    // ,31" both give Tue , 31.
    while (p < s.size()) {
        while (p < s.size() && text::is_ascii_space(s[p])) ++p;
        std::size_t start = p;
        while (p < s.size() && !text::is_ascii_space(s[p]) && s[p] != ',') ++p;
        if (p > start) tokens.push_back(s.substr(start, p - start));
        if (p < s.size() && s[p] == ',') {
            tokens.push_back(",");
            ++p;
        }
    }
    std::size_t t = 0;
    // Sunday first, as std::chrono::weekday counts them.
    static constexpr std::string_view days[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
    std::optional<unsigned> weekday;
    // A weekday is recognised only by a comma as the second token. After it exactly five
    // comma-free tokens must remain: day, month, year, time and zone.
    if (tokens.size() >= 2 && tokens[1] == ",") {
        for (unsigned i = 0; i < 7; ++i)
            if (text::iequals_ascii(tokens[0], days[i])) weekday = i;
        if (!weekday) return std::nullopt;
        t = 2;
    }
    if (tokens.size() != t + 5) return std::nullopt;
    for (std::size_t i = t; i < tokens.size(); ++i)
        if (tokens[i] == ",") return std::nullopt;

    auto number = [](std::string_view v) -> std::optional<int> {
        if (v.empty() || v.size() > 4) return std::nullopt;
        int n = 0;
        for (char c : v) {
            if (!is_digit(c)) return std::nullopt;
            n = n * 10 + (c - '0');
        }
        return n;
    };
    auto day = tokens[t].size() <= 2 ? number(tokens[t]) : std::nullopt;
    if (!day) return std::nullopt;
    static constexpr std::string_view months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                                  "jul", "aug", "sep", "oct", "nov", "dec"};
    int month = 0;
    for (int i = 0; i < 12; ++i)
        if (text::iequals_ascii(tokens[t + 1], months[i])) month = i + 1;
    if (month == 0) return std::nullopt;
    // number() caps the year at four digits. Two digits below 50 become 20xx and the rest 19xx (49
    // gives 2049, 50 gives 1950), and three digits add 1900 (126 gives 2026).
    auto year = number(tokens[t + 2]);
    if (!year) return std::nullopt;
    // Obsolete two- and three-digit years.
    if (tokens[t + 2].size() == 2) *year += *year < 50 ? 2000 : 1900;
    else if (tokens[t + 2].size() == 3) *year += 1900;

    std::string_view time = tokens[t + 3];
    std::size_t q = 0;
    auto h = digits(time, q, 2);
    if (!h || q >= time.size() || time[q++] != ':') return std::nullopt;
    auto mi = digits(time, q, 2);
    if (!mi) return std::nullopt;
    int sec = 0;
    // Seconds are optional: "09:05" reads as 09:05:00.
    if (q < time.size()) {
        if (time[q++] != ':') return std::nullopt;
        auto sv = digits(time, q, 2);
        if (!sv) return std::nullopt;
        sec = *sv;
    }
    if (q != time.size()) return std::nullopt;

    std::string_view zone = tokens[t + 4];
    int offset = 0;
    // A numeric zone is a sign and four digits: -0130 gives -5400 seconds.
    if (zone.size() == 5 && (zone[0] == '+' || zone[0] == '-')) {
        std::size_t z = 1;
        auto zh = digits(zone, z, 2);
        auto zm = digits(zone, z, 2);
        if (!zh || !zm || *zm > 59) return std::nullopt;
        offset = (zone[0] == '-' ? -1 : 1) * (*zh * 3600 + *zm * 60);
    } else {
        static constexpr struct {
            std::string_view name;
            int hours;
        } named[] = {{"ut", 0},   {"gmt", 0},  {"utc", 0},  {"z", 0},    {"edt", -4}, {"est", -5},
                     {"cdt", -5}, {"cst", -6}, {"mdt", -6}, {"mst", -7}, {"pdt", -7}, {"pst", -8}};
        // Named zones match without case and give whole hours: EST is -5, so 10:00 EST is 15:00
        // UTC.
        bool found = false;
        for (const auto& n : named) {
            if (text::iequals_ascii(zone, n.name)) {
                offset = n.hours * 3600;
                found = true;
            }
        }
        if (!found) return std::nullopt;
    }
    auto local = civil_seconds(*year, month, *day, *h, *mi, sec);
    if (!local) return std::nullopt;
    // A day of the week that is not the date's own makes the date unreadable.
    if (weekday) {
        using namespace std::chrono;
        const year_month_day date{std::chrono::year{*year}, std::chrono::month{static_cast<unsigned>(month)},
                                  std::chrono::day{static_cast<unsigned>(*day)}};
        // c_encoding counts Sunday as 0, the order of the days table, so the index found earlier
        // compares directly.
        if (std::chrono::weekday{sys_days(date)}.c_encoding() != *weekday) return std::nullopt;
    }
    // RFC 2822 carries no fraction, so nanos is 0.
    return Instant{*local - offset, 0};
}

}  // namespace vorn::timeutil

#include "commands/version/version.hpp"

#include <chrono>
#include <cstdint>

#include <fmt/core.h>

#include "build_info.hpp"
#include "cli/cli.hpp"
#include "util/error.hpp"
#include "util/http_get.hpp"
#include "util/text.hpp"

namespace vorn::commands::version {

namespace {

// An instant as seconds since 1970 plus a fraction in nanoseconds.
struct Instant {
    std::int64_t seconds;
    std::int64_t nanos;
    auto operator<=>(const Instant&) const = default;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads exactly `n` digits at `pos`.
std::optional<int> digits(std::string_view s, std::size_t& pos, std::size_t n) {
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
    using namespace std::chrono;
    year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    if (!ymd.ok() || h > 23 || mi > 59 || s > 60) return std::nullopt;
    std::int64_t days = sys_days(ymd).time_since_epoch().count();
    return days * 86400 + h * 3600 + mi * 60 + s;
}

// "2026-01-31T09:05:07Z", with an optional fraction and a numeric offset
// in place of "Z"; "t", "z" and a blank between date and time are accepted.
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
        offset = sign * (*oh * 3600 + *om * 60);
    } else {
        return std::nullopt;
    }
    if (p != s.size()) return std::nullopt;
    auto local = civil_seconds(*y, *mo, *d, *h, *mi, *sec);
    if (!local) return std::nullopt;
    return Instant{*local - offset, nanos};
}

// "Tue, 31 Jan 2026 09:05:07 GMT" or "31 Jan 2026 10:05 +0100": day-of-week
// optional, seconds optional, a numeric zone or one of the named zones.
std::optional<Instant> parse_rfc2822(std::string_view s) {
    std::vector<std::string_view> tokens;
    std::size_t p = 0;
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
    if (q < time.size()) {
        if (time[q++] != ':') return std::nullopt;
        auto sv = digits(time, q, 2);
        if (!sv) return std::nullopt;
        sec = *sv;
    }
    if (q != time.size()) return std::nullopt;

    std::string_view zone = tokens[t + 4];
    int offset = 0;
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
        if (std::chrono::weekday{sys_days(date)}.c_encoding() != *weekday) return std::nullopt;
    }
    return Instant{*local - offset, 0};
}

bool printable(std::string_view s) {
    for (unsigned char c : s)
        if (c != '\t' && (c < 0x20 || c > 0x7E)) return false;
    return true;
}

}  // namespace

std::string version_text() { return cli::version_text(); }

std::string banner() { return "vorn " + version_text(); }

void show(std::ostream& out) { out << banner() << '\n'; }

std::optional<std::string_view> asset_name() {
#if defined(__x86_64__)
    return std::string_view("vorn-linux-x86_64");
#elif defined(__aarch64__)
    return std::string_view("vorn-linux-aarch64");
#else
    return std::nullopt;
#endif
}

std::string build_download_url(std::string_view base, std::string_view asset) {
    while (!base.empty() && base.back() == '/') base.remove_suffix(1);
    std::string url(base);
    url += "/latest/";
    url += asset;
    return url;
}

void require_update_location(std::string_view location, std::string_view extra_hint) {
    if (!text::trim(location, text::ascii_space).empty()) return;
    throw Error(fmt::format(
        "no update location: this program was built with an empty VORNCTL_UPDATE_URL{}", extra_hint));
}

DateOrder compare_build_dates(std::string_view remote, std::string_view build_time) {
    auto r = parse_rfc2822(remote);
    auto b = parse_rfc3339(build_time);
    if (!r || !b) return DateOrder::Undecided;
    return *r > *b ? DateOrder::Newer : DateOrder::NotNewer;
}

Freshness fetch_remote_freshness(const std::string& download_url, std::string_view build_time) {
    http::Response answer = http::fetch(http::Method::Head, download_url);
    if (answer.failure && answer.status == 0)
        throw Error(*answer.failure).context(fmt::format("HEAD {}", download_url));
    Freshness result;
    result.build_time = std::string(build_time);
    if (answer.status < 200 || answer.status > 299) return result;
    auto modified = answer.header("Last-Modified");
    if (!modified || !printable(*modified)) return result;
    DateOrder order = compare_build_dates(*modified, build_time);
    if (order == DateOrder::Undecided) return result;
    result.remote_date = *modified;
    result.newer = order == DateOrder::Newer;
    return result;
}

namespace check {

void run(std::string_view update_url, std::ostream& out) {
    require_update_location(update_url);
    auto asset = asset_name();
    if (!asset)
        throw Error(fmt::format("no prebuilt binary published for the current platform at {}", update_url));
    const std::string url = build_download_url(update_url, *asset);
    const std::string_view running = build::build_time;
    Freshness fresh = fetch_remote_freshness(url, running);
    if (!fresh.remote_date) {
        out << fmt::format("Could not determine remote build date from {} (running: {}).\n", url, running);
    } else if (fresh.newer) {
        out << fmt::format("Newer build available: {} (running: {})\n", *fresh.remote_date, running);
        out << "Run `vorn version update` to install.\n";
    } else {
        out << fmt::format("Up to date (running: {}, remote: {}).\n", running, *fresh.remote_date);
    }
}

}  // namespace check

}  // namespace vorn::commands::version

#pragma once
// The log subscriber: a filter chosen from VORN_LOG or the -v count, and a
// sink writing one line per event to standard output:
//
//   2026-01-31T09:05:07.123456Z  WARN vorn::vorn::client: retrying GET attempt=2 url="http://x/api"
//
// Time in UTC with microseconds, level right-aligned in five, target and ":",
// the message, then the event's fields as name=value. Text values are quoted
// and escaped, and control characters in the message are escaped, so an event
// is always exactly one line. Colour unless NO_COLOR holds a non-empty value.
//
// VORN_LOG holds comma-separated directives:
//   LEVEL          default level for every target
//   TARGET         every level for that target
//   TARGET=LEVEL   that level for that target
// Levels: off, error, warn, info, debug, trace (any case). A directive's
// target matches a target equal to it or continuing with "::" after it
// ("vorn::vorn::client" matches vorn::vorn::client::retry, not
// vorn::vorn::clients); of the matching directives the longest target wins,
// and of equal ones the last written. An event no directive matches is not
// shown. An empty value shows nothing; a value that is not a valid filter is
// ignored and the -v count decides.
#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/env.hpp"
#include "util/log.hpp"

namespace vorn::runtime {

class LogFilter {
public:
    // nullopt when `text` is not a valid filter.
    static std::optional<LogFilter> parse(std::string_view text);
    // "vorn=warn", "vorn=info", "vorn=debug", "vorn=trace" for 0, 1, 2, 3+.
    static LogFilter for_verbosity(std::uint8_t verbose_count);

    bool enabled(log::Level level, std::string_view target) const;

private:
    struct Directive {
        std::string target;  // empty: every target
        int max_level;       // 0: off, else the most verbose log::Level shown
    };
    std::vector<Directive> directives_;
};

// VORN_LOG's filter when it holds a valid one, else the -v count's.
LogFilter choose_filter(const std::optional<std::string>& vorn_log, std::uint8_t verbose_count);

// One log line, without its line break.
std::string format_line(const log::Event& event, std::chrono::system_clock::time_point now, bool colour);

// Installs the process-wide log sink and filter on standard output.
void init_logging(std::uint8_t verbose_count);
// The same with the environment and the output stream supplied (tests). The
// stream must outlive the installed sink. Write failures are ignored and
// leave the stream's state as it was.
void init_logging(std::uint8_t verbose_count, const Env& env, std::ostream& out);

}  // namespace vorn::runtime

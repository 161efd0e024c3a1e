/*
 * Checks how the logging runtime picks a filter from the -v count and the VORN_LOG variable, how
 * one event becomes a text line, and what the installed sink writes. Filters are judged through
 * shown, which turns the enabled answers for one target into a five-letter pattern. format_line
 * gets a fixed time so whole lines can be compared. The sink tests give init_logging a lookup
 * function in place of the environment and a string stream for output, send events through
 * vorn::log, and call reset before reading what was written.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <sstream>

#include "runtime/logging.hpp"
#include "util/log.hpp"

using vorn::log::Level;
using vorn::runtime::LogFilter;

namespace {

// Which of these (level, target) pairs a filter lets through, as a compact
// text: one letter per level E W I D T, or "." where the level is held back.
std::string shown(const LogFilter& f, std::string_view target) {
    // Letters follow the levels from most to least severe, so a filter passing only Error and Warn
    // for a target gives "EW...".
    std::string out;
    const std::pair<Level, char> levels[] = {
        {Level::Error, 'E'}, {Level::Warn, 'W'}, {Level::Info, 'I'}, {Level::Debug, 'D'}, {Level::Trace, 'T'}};
    for (const auto& [level, letter] : levels) out += f.enabled(level, target) ? letter : '.';
    return out;
}

}  // namespace

// Each case gives the VORN_LOG value (nullopt for unset), the -v count and a target. With no
// variable, count 0 shows Error and Warn and each -v adds one level up to Trace at 3; 4 and 255
// stay at Trace. Level words are taken in lower and upper case, and a bare target with no level
// shows every level for that target only.
TEST(LogFilter, ChoiceFromCountAndVariable) {
    struct Case {
        std::optional<std::string> vorn_log;
        std::uint8_t count;
        std::string target;
        std::string expected;
    };
    const Case cases[] = {
        {std::nullopt, 0, "vorn::vorn::client", "EW..."},
        {std::nullopt, 1, "vorn::vorn::client", "EWI.."},
        {std::nullopt, 2, "vorn::vorn::client", "EWID."},
        {std::nullopt, 3, "vorn::vorn::client", "EWIDT"},
        {std::nullopt, 4, "vorn::vorn::client", "EWIDT"},
        {std::nullopt, 255, "vorn", "EWIDT"},
        // Only the program's own targets pass the -v filters.
        {std::nullopt, 3, "curl", "....."},
        {std::nullopt, 3, "vornish", "....."},
        // A valid variable wins over the count, both ways.
        {"vorn=error", 3, "vorn::commands::list", "E...."},
        {"DEBUG", 0, "anything", "EWID."},
        {"vorn::vorn::client", 0, "vorn::vorn::client", "EWIDT"},
        {"vorn::vorn::client", 0, "vorn::vorn::api", "....."},
        // The longest matching target wins, whatever the order.
        {"vorn::vorn::client=trace, vorn=warn", 0, "vorn::vorn::client", "EWIDT"},
        {"vorn::vorn::client=trace, vorn=warn", 0, "vorn::vorn::api", "EW..."},
        {"vorn=warn,vorn::vorn::client=OFF", 0, "vorn::vorn::client::retry", "....."},
        {"info,vorn::commands=off", 0, "vorn::commands::list", "....."},
        {"info,vorn::commands=off", 0, "vorn::vorn::api", "EWI.."},
        // Targets match at module boundaries.
        {"vorn::vorn::cli=trace", 0, "vorn::vorn::client", "....."},
        // Empty: valid and shows nothing, whatever the count.
        {"", 3, "vorn::vorn::client", "....."},
        // Invalid: the count decides.
        {"vorn=loud", 1, "vorn::vorn::client", "EWI.."},
        {"=info", 0, "vorn::vorn::client", "EW..."},
        {"vorn info", 2, "vorn::vorn::client", "EWID."},
        {"vorn[span]=trace", 0, "vorn", "EW..."},
    };
    // The count goes through int because a uint8_t would be streamed as a character.
    for (const auto& c : cases)
        EXPECT_EQ(shown(vorn::runtime::choose_filter(c.vorn_log, c.count), c.target), c.expected)
            << (c.vorn_log ? *c.vorn_log : "<unset>") << " -v" << int(c.count) << " " << c.target;
}

TEST(LogLine, Form) {
    using namespace std::chrono;
    // The 789 ns fall below what the line shows: the stamp keeps six fractional digits, .123456.
    const auto at = sys_days{year{2026} / 1 / 31} + 9h + 5min + 7s + 123456us + 789ns;
    const std::vector<vorn::log::Field> fields = {{"attempt", 2},
                                                  {"url", "http://x/api?q=\"a b\""},
                                                  {"ok", true},
                                                  {"note", "two\nlines\x1b[31m"}};
    const vorn::log::Event event{Level::Warn, "vorn::vorn::client", "retrying GET", fields};
    EXPECT_EQ(vorn::runtime::format_line(event, at, false),
              R"(2026-01-31T09:05:07.123456Z  WARN vorn::vorn::client: retrying GET attempt=2 )"
              R"(url="http://x/api?q=\"a b\"" ok=true note="two\nlines\u001b[31m")");

    const std::vector<vorn::log::Field> none;
    // Level words are padded on the left to five characters, so INFO gets a leading space and its
    // line shows two spaces after the stamp.
    const std::pair<Level, std::string> levels[] = {{Level::Error, "ERROR"},
                                                    {Level::Info, " INFO"},
                                                    {Level::Debug, "DEBUG"},
                                                    {Level::Trace, "TRACE"}};
    for (const auto& [level, text] : levels)
        EXPECT_EQ(vorn::runtime::format_line({level, "vorn", "m", none}, at, false),
                  "2026-01-31T09:05:07.123456Z " + text + " vorn: m");
    // A message never breaks the line either.
    EXPECT_EQ(vorn::runtime::format_line({Level::Info, "vorn", "a\r\nb", none}, at, false),
              "2026-01-31T09:05:07.123456Z  INFO vorn: a\\r\\nb");
}

TEST(LogLine, InstalledSinkHonoursFilterAndNoColor) {
    struct Case {
        std::map<std::string, std::string> env;
        bool coloured;
    };
    // NO_COLOR set to an empty text leaves colour on; only a non-empty value turns it off.
    const Case cases[] = {
        {{}, true},
        {{{"NO_COLOR", ""}}, true},
        {{{"NO_COLOR", "1"}}, false},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        // The lambda answers from this case's map and gives nullopt for any other name, so
        // VORN_LOG is unset and the count of 1 decides.
        vorn::runtime::init_logging(
            1,
            [&c](const char* name) -> std::optional<std::string> {
                const auto it = c.env.find(name);
                if (it == c.env.end()) return std::nullopt;
                return it->second;
            },
            out);
        vorn::log::debug("vorn::vorn::api", "hidden at -v");
        vorn::log::info("vorn::vorn::api", "fetched issue page", {{"count", 100}});
        vorn::log::reset();

        const std::string text = out.str();
        EXPECT_EQ(text.find("hidden"), std::string::npos);
        // At -v the Debug event is held back, and the Info event is the single line written.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
        EXPECT_EQ(text.find('\x1b') != std::string::npos, c.coloured) << text;
        if (c.coloured) {
            // In colour, the padded level word is wrapped in the green SGR code and a reset.
            EXPECT_NE(text.find("\x1b[32m INFO\x1b[0m"), std::string::npos) << text;
        } else {
            EXPECT_TRUE(std::regex_match(
                text,
                std::regex(
                    R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}Z  INFO vorn::vorn::api: fetched issue page count=100\n)")))
                << text;
        }
    }
}

// A VORN_LOG set to the empty text is a valid filter that passes nothing, so even an Error event
// at -v3 writes no text; every other name, NO_COLOR included, reads as unset.
TEST(LogLine, EmptyVariableShowsNothing) {
    std::ostringstream out;
    vorn::runtime::init_logging(
        3,
        [](const char* name) -> std::optional<std::string> {
            if (std::string_view(name) == "VORN_LOG") return std::string();
            return std::nullopt;
        },
        out);
    vorn::log::event(Level::Error, "vorn", "boom");
    vorn::log::reset();
    EXPECT_EQ(out.str(), "");
}

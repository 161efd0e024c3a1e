/*
 * Builds the log subscriber. LogFilter::parse turns VORN_LOG text into directives, each a target
 * prefix with a maximum level, and enabled applies the longest matching directive to each event.
 * init_logging chooses the filter, decides on colour from NO_COLOR, and installs a sink that
 * renders each event through format_line. Every text piece goes through append_escaped, so an
 * event stays on one line. The sink writes with SIGPIPE suppressed and puts the stream's state
 * back afterwards.
 */
#include "runtime/logging.hpp"

#include <iostream>
#include <type_traits>

#include <fmt/core.h>

#include "util/sigpipe.hpp"
#include "util/text.hpp"
#include "util/timeutil.hpp"

namespace vorn::runtime {

namespace {

std::string_view trim(std::string_view s) { return text::trim(s, text::blanks); }

// 0 for "off", the log::Level value otherwise; nullopt for an unknown name.
std::optional<int> parse_level(std::string_view text) {
    // enabled compares static_cast<int>(level) against these numbers, so they must follow
    // log::Level's order, with "off" as 0 below every level.
    static constexpr std::pair<std::string_view, int> kNames[] = {{"off", 0},  {"error", 1}, {"warn", 2},
                                                                  {"info", 3}, {"debug", 4}, {"trace", 5}};
    for (const auto& [name, value] : kNames)
        if (text::iequals_ascii(text, name)) return value;
    return std::nullopt;
}

// Only ASCII letters, digits, "_" and ":" are allowed, so a piece such as "vorn-x" makes the whole
// filter invalid.
bool valid_target(std::string_view t) {
    if (t.empty()) return false;
    for (char c : t)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':'))
            return false;
    return true;
}

bool target_matches(std::string_view directive, std::string_view target) {
    if (directive.empty()) return true;
    if (target.substr(0, directive.size()) != directive) return false;
    if (target.size() == directive.size()) return true;
    // Directive "vorn" matches "vorn" and "vorn::client" (the next two bytes are "::") but not
    // "vornx"; a directive that already ends in "::" matches anything after it.
    if (directive.size() >= 2 && directive.substr(directive.size() - 2) == "::") return true;
    return target.substr(directive.size(), 2) == "::";
}

constexpr const char* kReset = "\x1b[0m";
constexpr const char* kDim = "\x1b[2m";
constexpr const char* kItalic = "\x1b[3m";

std::string_view level_text(log::Level level) {
    switch (level) {
        case log::Level::Error: return "ERROR";
        case log::Level::Warn: return " WARN";
        case log::Level::Info: return " INFO";
        case log::Level::Debug: return "DEBUG";
        case log::Level::Trace: return "TRACE";
    }
    // Reached only for a value outside the listed enumerators.
    return "     ";
}

const char* level_colour(log::Level level) {
    switch (level) {
        case log::Level::Error: return "\x1b[31m";
        case log::Level::Warn: return "\x1b[33m";
        case log::Level::Info: return "\x1b[32m";
        case log::Level::Debug: return "\x1b[34m";
        case log::Level::Trace: return "\x1b[35m";
    }
    return "";
}

// Appends `text` with every control character (C0, DEL, C1) escaped, and the
// quote and backslash too when `quoted`, so it can never break the line or
// steer the terminal. Bytes that are not UTF-8 are shown as \xNN.
void append_escaped(std::string& out, std::string_view text, bool quoted) {
    for (std::size_t pos = 0; pos < text.size();) {
        const auto ch = text::char_at(text, pos);
        const char32_t c = ch.value;
        // A one-byte U+FFFD can only be an undecodable byte, because a real U+FFFD in the text
        // takes three bytes and is copied through below.
        if (ch.length == 1 && c == 0xFFFD) {
            out += fmt::format("\\x{:02x}", static_cast<unsigned char>(text[pos]));
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
            out += fmt::format("\\u{:04x}", static_cast<unsigned>(c));
        } else if (quoted && (c == '"' || c == '\\')) {
            out += '\\';
            out += static_cast<char>(c);
        } else {
            out.append(text.substr(pos, ch.length));
        }
        pos += ch.length;
    }
}

// Strings are quoted and escaped with the quote and backslash included, so a value cannot fake the
// end of a field; booleans print as words, and the other alternatives go through fmt.
void append_value(std::string& out, const log::Field::Value& value) {
    std::visit(
        [&out](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) {
                out += '"';
                append_escaped(out, v, true);
                out += '"';
            } else if constexpr (std::is_same_v<T, bool>) {
                out += v ? "true" : "false";
            } else {
                out += fmt::format("{}", v);
            }
        },
        value);
}

}  // namespace

// Empty pieces are skipped, so "" or "," gives a filter with no directives, which shows nothing. A
// bare piece is tried as a level before it is tried as a target, so a target named "info" can only
// be written as "info=trace".
std::optional<LogFilter> LogFilter::parse(std::string_view text) {
    LogFilter filter;
    while (true) {
        const auto comma = text.find(',');
        const std::string_view piece = trim(text.substr(0, comma));
        if (!piece.empty()) {
            const auto eq = piece.find('=');
            if (eq != std::string_view::npos) {
                const auto target = trim(piece.substr(0, eq));
                const auto level = parse_level(trim(piece.substr(eq + 1)));
                if (!valid_target(target) || !level) return std::nullopt;
                filter.directives_.push_back({std::string(target), *level});
            } else if (const auto level = parse_level(piece)) {
                filter.directives_.push_back({std::string(), *level});
            } else if (valid_target(piece)) {
                filter.directives_.push_back({std::string(piece), static_cast<int>(log::Level::Trace)});
            } else {
                return std::nullopt;
            }
        }
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return filter;
}

LogFilter LogFilter::for_verbosity(std::uint8_t verbose_count) {
    static constexpr const char* kTexts[] = {"vorn=warn", "vorn=info", "vorn=debug", "vorn=trace"};
    // Counts above 3 are clamped to trace; these constant texts always parse.
    return *parse(kTexts[verbose_count < 3 ? verbose_count : 3]);
}

bool LogFilter::enabled(log::Level level, std::string_view target) const {
    const Directive* best = nullptr;
    for (const auto& d : directives_)
        if (target_matches(d.target, target) && (!best || d.target.size() >= best->target.size())) best = &d;
    return best && static_cast<int>(level) <= best->max_level;
}

LogFilter choose_filter(const std::optional<std::string>& vorn_log, std::uint8_t verbose_count) {
    // An unset variable and an invalid one both fall back to -v, while a set but empty one parses
    // and hides everything.
    if (vorn_log)
        if (auto filter = LogFilter::parse(*vorn_log)) return *filter;
    return LogFilter::for_verbosity(verbose_count);
}

std::string format_line(const log::Event& event, std::chrono::system_clock::time_point now, bool colour) {
    auto styled = [colour](std::string& out, std::string_view text, const char* style) {
        if (colour) out += style;
        out += text;
        if (colour) out += kReset;
    };
    std::string line;
    styled(line, timeutil::rfc3339_utc_micros(now), kDim);
    line += ' ';
    styled(line, level_text(event.level), level_colour(event.level));
    line += ' ';
    std::string target;
    // The target is escaped and its ":" appended before styling, so the colon is dimmed together
    // with it.
    append_escaped(target, event.target, false);
    target += ':';
    styled(line, target, kDim);
    // An empty message is left out, so no double space appears before the fields.
    if (!event.message.empty()) {
        line += ' ';
        append_escaped(line, event.message, false);
    }
    for (const auto& field : event.fields) {
        line += ' ';
        std::string name;
        append_escaped(name, field.name, false);
        styled(line, name, kItalic);
        line += '=';
        append_value(line, field.value);
    }
    return line;
}

void init_logging(std::uint8_t verbose_count) { init_logging(verbose_count, process_env(), std::cout); }

void init_logging(std::uint8_t verbose_count, const Env& env, std::ostream& out) {
    const LogFilter filter = choose_filter(env("VORN_LOG"), verbose_count);
    const auto no_color = env("NO_COLOR");
    // Colour is used when NO_COLOR is unset or empty.
    const bool colour = !no_color || no_color->empty();
    log::install(
        [&out, colour](const log::Event& event) {
            std::string line = format_line(event, std::chrono::system_clock::now(), colour);
            line += '\n';
            // A failed write sets failbit or badbit, which would silence every later line, so the
            // state from before the write is restored exactly.
            const auto state = out.rdstate();
            const sigpipe::Suppress no_sigpipe;
            out.write(line.data(), static_cast<std::streamsize>(line.size()));
            out.flush();
            out.clear(state);
        },
        [filter](log::Level level, std::string_view target) { return filter.enabled(level, target); });
}

}  // namespace vorn::runtime

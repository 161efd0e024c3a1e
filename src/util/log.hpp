#pragma once
// Levelled events. Code emits events through `event`; whatever sink is
// installed (the formatting subscriber set up at start-up, or a test capture)
// decides what is shown. With no sink installed, events are dropped.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vorn::log {

enum class Level { Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };

struct Field {
    using Value = std::variant<std::string, std::int64_t, std::uint64_t, bool, double>;
    std::string name;
    Value value;
    Field(std::string n, std::string v) : name(std::move(n)), value(std::move(v)) {}
    Field(std::string n, const char* v) : name(std::move(n)), value(std::string(v)) {}
    Field(std::string n, std::string_view v) : name(std::move(n)), value(std::string(v)) {}
    Field(std::string n, bool v) : name(std::move(n)), value(v) {}
    Field(std::string n, double v) : name(std::move(n)), value(v) {}
    template <class I, class = std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>>
    Field(std::string n, I v) : name(std::move(n)) {
        if constexpr (std::is_signed_v<I>) value = static_cast<std::int64_t>(v);
        else value = static_cast<std::uint64_t>(v);
    }
};

struct Event {
    Level level;
    std::string_view target;  // module path, e.g. "vorn::vorn::client"
    std::string_view message;
    const std::vector<Field>& fields;
};

using Sink = std::function<void(const Event&)>;
// Decides cheaply whether an event would be shown; events failing it are not built.
using Filter = std::function<bool(Level, std::string_view target)>;

// Installs the process-wide sink and filter (replacing any before).
void install(Sink sink, Filter filter);
// Removes the sink (tests).
void reset();

bool enabled(Level level, std::string_view target);
void event(Level level, std::string_view target, std::string_view message, std::vector<Field> fields = {});

inline void warn(std::string_view target, std::string_view message, std::vector<Field> fields = {}) {
    event(Level::Warn, target, message, std::move(fields));
}
inline void info(std::string_view target, std::string_view message, std::vector<Field> fields = {}) {
    event(Level::Info, target, message, std::move(fields));
}
inline void debug(std::string_view target, std::string_view message, std::vector<Field> fields = {}) {
    event(Level::Debug, target, message, std::move(fields));
}

}  // namespace vorn::log

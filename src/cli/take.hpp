#pragma once
// Reading the matches of a parsed command line into the records (see
// cli/args/).
//
// Every value is taken out of the matches under its argument id with the type
// the tree declares for it. A missing value, a missing or unknown subcommand
// raise ReadError with the fixed texts; a type disagreement is a programming
// fault (std::logic_error), never a user error.
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "cli/grammar.hpp"

namespace vorn::cli {

using Path = std::filesystem::path;

[[noreturn]] inline void missing(const std::string& id) {
    throw ReadError("the following required argument was not provided: " + id);
}

class Take {
public:
    explicit Take(Matches& m) : m_(m) {}

    std::optional<std::vector<Value>> all(const std::string& id) {
        auto it = m_.values.find(id);
        if (it == m_.values.end() || it->second.empty()) return std::nullopt;
        auto v = std::move(it->second);
        m_.values.erase(it);
        return v;
    }

    template <class T>
    static T as(Value&& v, const std::string& id) {
        if (auto* p = std::get_if<T>(&v)) return std::move(*p);
        throw std::logic_error("argument '" + id + "' is declared with another type than its record field");
    }

    template <class T>
    std::optional<T> optional(const std::string& id) {
        auto v = all(id);
        if (!v) return std::nullopt;
        return as<T>(std::move(v->back()), id);
    }
    template <class T>
    T required(const std::string& id) {
        auto v = optional<T>(id);
        if (!v) missing(id);
        return std::move(*v);
    }

    std::string text(const std::string& id) { return required<std::string>(id); }
    std::optional<std::string> opt_text(const std::string& id) { return optional<std::string>(id); }
    bool flag(const std::string& id) { return required<bool>(id); }
    Path path(const std::string& id) { return Path(text(id)); }
    std::optional<Path> opt_path(const std::string& id) {
        auto v = opt_text(id);
        if (!v) return std::nullopt;
        return Path(*v);
    }
    std::uint32_t u32(const std::string& id) { return narrow<std::uint32_t>(required<std::uint64_t>(id), id); }
    std::optional<std::uint32_t> opt_u32(const std::string& id) {
        auto v = optional<std::uint64_t>(id);
        if (!v) return std::nullopt;
        return narrow<std::uint32_t>(*v, id);
    }
    std::size_t usize(const std::string& id) { return narrow<std::size_t>(required<std::uint64_t>(id), id); }
    std::vector<std::string> texts(const std::string& id) {
        std::vector<std::string> out;
        if (auto v = all(id))
            for (auto& x : *v) out.push_back(as<std::string>(std::move(x), id));
        return out;
    }

    // The chosen subcommand: its word and its own matches.
    std::pair<std::string, Matches&> subcommand() {
        if (m_.subcommand.empty() || !m_.sub) throw ReadError("a subcommand is required but one was not provided");
        return {m_.subcommand, *m_.sub};
    }

private:
    template <class T>
    static T narrow(std::uint64_t v, const std::string& id) {
        if (v > std::numeric_limits<T>::max()) throw std::logic_error("argument '" + id + "' exceeds its type");
        return static_cast<T>(v);
    }
    Matches& m_;
};

[[noreturn]] inline void unrecognized(const std::string& word) {
    throw ReadError("the subcommand '" + word + "' wasn't recognized");
}

}  // namespace vorn::cli

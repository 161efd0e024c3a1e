/*
 * Carries out the lookup with two separate loops over the types. A wording match in any type
 * therefore beats a name match in an earlier type.
 */
#include "commands/issue/link_verb.hpp"

#include <algorithm>
#include <optional>

#include <fmt/format.h>

#include "util/error.hpp"
#include "util/text.hpp"

namespace vorn::commands::issue {

namespace {

// An absent or empty wording never matches.
bool matches(const std::optional<std::string>& candidate, std::string_view key) {
    return candidate && !candidate->empty() && text::iequals_ascii(*candidate, key);
}

bool present(const std::optional<std::string>& text) { return text && !text->empty(); }

}  // namespace

std::string resolve_link_verb(std::string_view typed, const std::vector<tracker::models::IssueLinkType>& types) {
    const std::string_view key = text::trim_space(typed);
    if (key.empty()) throw Error("link type must not be empty");

    for (const auto& type : types) {
        if (matches(type.sourceToTarget, key)) return *type.sourceToTarget;
        if (matches(type.targetToSource, key)) return *type.targetToSource;
    }
    for (const auto& type : types) {
        if (!matches(type.name, key)) continue;
        if (present(type.sourceToTarget)) return *type.sourceToTarget;
        // Only this fallback is lower-cased, and it uses Unicode rules even though the match
        // itself used ASCII folding. A type named "Relates" with no outward wording gives
        // "relates".
        return text::to_lower_unicode(type.name);
    }

    std::vector<std::string> available;
    for (const auto& type : types)
        if (present(type.sourceToTarget)) available.push_back(*type.sourceToTarget);
    // The sort must come first, because std::unique removes only adjacent repeats.
    std::sort(available.begin(), available.end());
    available.erase(std::unique(available.begin(), available.end()), available.end());
    const std::string list = available.empty() ? std::string("(none)") : fmt::format("{}", fmt::join(available, ", "));
    // The message quotes the text as typed, before trimming.
    throw make_error("link type '{}' not found; available: {}", typed, list);
}

}  // namespace vorn::commands::issue

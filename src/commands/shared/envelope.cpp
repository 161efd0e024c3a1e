/*
 * Builds the ordered JSON result object of a single-action change.
 */
#include "commands/shared/envelope.hpp"

namespace vorn::commands {

nlohmann::ordered_json result_envelope(EnvelopeMember subject, std::string_view action,
                                       std::vector<EnvelopeMember> members, bool dry_run, bool ok) {
    nlohmann::ordered_json envelope = nlohmann::ordered_json::object();
    envelope[subject.first] = std::move(subject.second);
    envelope["action"] = action;
    // A member whose name is already set keeps its first position and only takes the new value; a
    // later "dry_run" or "ok" overwrites it in the same way.
    for (auto& [name, value] : members) envelope[name] = std::move(value);
    envelope["dry_run"] = dry_run;
    envelope["ok"] = ok;
    return envelope;
}

}  // namespace vorn::commands

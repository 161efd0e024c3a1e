#pragma once
// The JSON result of a single-action change.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace vorn::commands {

using EnvelopeMember = std::pair<std::string, nlohmann::ordered_json>;

// One object with, in this order: `subject` (the issue member: "issue" with
// the id as typed, or "issues" with the ids), "action", the command's own
// `members` in their order, "dry_run" and "ok".
nlohmann::ordered_json result_envelope(EnvelopeMember subject, std::string_view action,
                                       std::vector<EnvelopeMember> members, bool dry_run, bool ok = true);

}  // namespace vorn::commands

#pragma once
// Setting one single-value custom field of an issue. The tracker wants the
// field's issue-level type in "$type", and that type depends on how the
// issue's project configured the field; so the usual type is sent first and,
// only when the tracker answers 400, the field's type is looked up in the
// project and the update is sent once more with it. Never a third time.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json_fwd.hpp>

#include "tracker/api_error.hpp"
#include "tracker/client.hpp"

namespace vorn::tracker::api {

// Sets "State" to a state name (first type "StateIssueCustomField").
void update_state(const Client& client, std::string_view issue_id, std::string_view state);
// Sets any named field to a named value (first type "SingleEnumIssueCustomField").
// A user field is sent the value as the user's login. A field whose value is
// no named thing (a simple, text or period field) is not sent a second time:
// the refusal names the field's kind and a command that can set it.
void update_enum_field(const Client& client, std::string_view issue_id, std::string_view field_name,
                       std::string_view value_name);
// Sets "Estimation" to `minutes` (first type "PeriodIssueCustomField").
void update_estimation(const Client& client, std::string_view issue_id, std::uint32_t minutes);

// What a body builder gives for a type whose field cannot take the
// operation's value: nothing is sent, and `reason` (a short line that says
// what the field is and what can set it) follows the refusal in the error.
struct NoBody {
    std::string reason;
};
// Given an issue-level type, the whole request body for that type, or NoBody.
using FieldBody = std::variant<nlohmann::ordered_json, NoBody>;
using FieldBodyBuilder = std::function<FieldBody(std::string_view type)>;

// POSTs the body for `default_type` to `path`. On a 400 answer only, looks up
// the field's type in the issue's project and, when one is found that differs
// from `default_type`, POSTs once more with it. Throws the first POST's error
// when no second POST was sent (with the builder's reason added when it had
// no body for the discovered type), else the second POST's error.
void post_with_type_retry(const Client& client, std::string_view path, const FieldBodyBuilder& build_body,
                          std::string_view issue_id, std::string_view field_name, std::string_view default_type);

// The issue-level type of `field_name` as the issue's project declares it, or
// none. A project-level "{X}ProjectCustomField" becomes "{X}IssueCustomField",
// except the kinds whose issue-level name adds "Single" (Enum, User, Version,
// Build, Owned, Group: "EnumProjectCustomField" is "SingleEnumIssueCustomField").
// Every failure on the way (no project part in the id, project not visible, a
// failed request, an unexpected answer) gives none.
std::optional<std::string> discover_issue_field_type(const Client& client, std::string_view issue_id,
                                                     std::string_view field_name);

// The project short name of an issue id: the text before its last "-"; none
// when there is no "-" or the last one is the first character.
std::optional<std::string> project_short_from_issue_id(std::string_view issue_id);

namespace detail {
// `body` as JSON text; a text that is not valid UTF-8 cannot travel in JSON and
// fails with ApiError::Invalid instead of escaping as a library exception.
std::string json_body(const nlohmann::ordered_json& body);
}  // namespace detail

}  // namespace vorn::tracker::api

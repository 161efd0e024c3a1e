#include "tracker/api/custom_fields.hpp"

#include "tracker/api/projects_users.hpp"
#include "tracker/api/json_requests.hpp"
#include "tracker/api/paging.hpp"
#include "tracker/json_codec.hpp"

#include <utility>
#include <variant>
#include <vector>

#include <fmt/core.h>

#include "tracker/api_path.hpp"

namespace vorn::tracker::api {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kProjectEnding = "ProjectCustomField";

// {"customFields": [{"name", "$type", "value"}]}, members in that order.
Json field_body(std::string_view name, std::string_view type, const Json& value) {
    Json entry = Json::object();
    entry["name"] = std::string(name);
    entry["$type"] = std::string(type);
    entry["value"] = value;
    Json body = Json::object();
    body["customFields"] = Json::array({std::move(entry)});
    return body;
}

// The tracker names a project's field of these kinds without the "Single"
// that the same field carries on an issue: an "EnumProjectCustomField" is set
// as a "SingleEnumIssueCustomField". Every other kind keeps its name.
constexpr std::pair<std::string_view, std::string_view> kSingleValueKinds[] = {
    {"Enum", "SingleEnum"},   {"User", "SingleUser"},   {"Version", "SingleVersion"},
    {"Build", "SingleBuild"}, {"Owned", "SingleOwned"}, {"Group", "SingleGroup"},
};

std::optional<std::string> issue_type_from_project_type(const Json& type) {
    if (!type.is_string()) return std::nullopt;
    const std::string_view text = type.get_ref<const std::string&>();
    if (!text.ends_with(kProjectEnding)) return std::nullopt;
    std::string_view kind = text.substr(0, text.size() - kProjectEnding.size());
    for (const auto& [project_kind, issue_kind] : kSingleValueKinds)
        if (kind == project_kind) kind = issue_kind;
    return fmt::format("{}IssueCustomField", kind);
}

constexpr std::string_view kSingleUserType = "SingleUserIssueCustomField";
constexpr std::string_view kPeriodType = "PeriodIssueCustomField";
constexpr std::string_view kEstimation = "Estimation";

// Kinds whose value is no named thing but a number, date or string, a text or
// a period. A value name sent to such a field names nothing, and a tracker
// that drops the member it does not know would clear the field.
constexpr std::pair<std::string_view, std::string_view> kUnnamedValueKinds[] = {
    {"SimpleIssueCustomField", "simple field (number, date or string)"},
    {"TextIssueCustomField", "text field"},
    {kPeriodType, "period field"},
};

// `text` in single quotes for a shell; a quote inside is written '\''.
std::string shell_quoted(std::string_view text) {
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    out += '\'';
    return out;
}

bool all_digits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// For a field of a kind that takes no value name: what it is and a command
// that sets it, with the issue, the field and the value filled in. None for
// every other kind.
std::optional<std::string> unnamed_value_reason(std::string_view type, std::string_view issue_id,
                                                std::string_view field_name, std::string_view value) {
    for (const auto& [kind, what] : kUnnamedValueKinds) {
        if (type != kind) continue;
        // The estimation has a command of its own, which takes minutes.
        const std::string way = type == kPeriodType && field_name == kEstimation
                                    ? fmt::format("vorn issue set-estimation {} {}", issue_id,
                                                  all_digits(value) ? value : std::string_view("<minutes>"))
                                    : fmt::format("vorn issue apply {} -c {}", issue_id,
                                                  shell_quoted(fmt::format("{} {}", field_name, value)));
        return fmt::format("{} is a {} and takes no named value; set it with {}", field_name, what, way);
    }
    return std::nullopt;
}

// The text at `entry`["field"]["name"], empty when anything on the way is missing or not of that kind.
std::string_view entry_field_name(const Json& entry) {
    if (!entry.is_object()) return {};
    const auto field = entry.find("field");
    if (field == entry.end() || !field->is_object()) return {};
    const auto name = field->find("name");
    if (name == field->end() || !name->is_string()) return {};
    return name->get_ref<const std::string&>();
}

std::string field_path(std::string_view issue_id, std::string_view projection) {
    return fmt::format("/api/issues/{}?fields={}", segment(issue_id), projection);
}

}  // namespace

namespace detail {

std::string json_body(const nlohmann::ordered_json& body) {
    try {
        return json::dump_text(body);
    } catch (const Error&) {
        throw ApiError::invalid("the request holds text that is not valid UTF-8");
    }
}

}  // namespace detail

std::optional<std::string> project_short_from_issue_id(std::string_view issue_id) {
    const auto dash = issue_id.rfind('-');
    if (dash == std::string_view::npos || dash == 0) return std::nullopt;
    return std::string(issue_id.substr(0, dash));
}

std::optional<std::string> discover_issue_field_type(const Client& client, std::string_view issue_id,
                                                     std::string_view field_name) {
    const auto short_name = project_short_from_issue_id(issue_id);
    if (!short_name) return std::nullopt;
    std::vector<Json> fields;
    try {
        const models::Project project = get_project(client, *short_name);
        fields = read_whole<Json>(client,
                                  fmt::format("/api/admin/projects/{}/customFields?fields=$type,field(name)",
                                              segment(project.id)),
                                  "custom field");
    } catch (const Error&) {
        // The lookup only improves a refused update; its own failure is not reported.
        return std::nullopt;
    }
    for (const Json& entry : fields) {
        if (entry_field_name(entry) != field_name) continue;
        if (!entry.is_object()) return std::nullopt;
        const auto type = entry.find("$type");
        return type == entry.end() ? std::nullopt : issue_type_from_project_type(*type);
    }
    return std::nullopt;
}

void post_with_type_retry(const Client& client, std::string_view path, const FieldBodyBuilder& build_body,
                          std::string_view issue_id, std::string_view field_name, std::string_view default_type) {
    const FieldBody first_body = build_body(default_type);
    if (const auto* none = std::get_if<NoBody>(&first_body)) throw ApiError::invalid(none->reason);
    const std::string first_text = detail::json_body(std::get<Json>(first_body));
    try {
        client.post_ignore_text(path, first_text);
        return;
    } catch (const ClientError& first) {
        if (first.status() != std::uint16_t{400}) throw ApiError::from(first);
        const auto discovered = discover_issue_field_type(client, issue_id, field_name);
        if (!discovered || *discovered == default_type) throw ApiError::from(first);
        const FieldBody second_body = build_body(*discovered);
        if (const auto* none = std::get_if<NoBody>(&second_body)) throw ApiError::from(first).with_cause(none->reason);
        const std::string second_text = detail::json_body(std::get<Json>(second_body));
        call([&] { client.post_ignore_text(path, second_text); });
    }
}

void update_state(const Client& client, std::string_view issue_id, std::string_view state) {
    const Json value = {{"name", std::string(state)}};
    post_with_type_retry(
        client, field_path(issue_id, "idReadable,customFields(name,value(name))"),
        [&](std::string_view type) { return field_body("State", type, value); }, issue_id, "State",
        "StateIssueCustomField");
}

void update_enum_field(const Client& client, std::string_view issue_id, std::string_view field_name,
                       std::string_view value_name) {
    const Json by_name = {{"name", std::string(value_name)}};
    // A user is named by the login, as the tracker identifies users.
    const Json by_login = {{"login", std::string(value_name)}};
    post_with_type_retry(
        client, field_path(issue_id, "idReadable,customFields(name,value(name))"),
        [&](std::string_view type) -> FieldBody {
            if (type == kSingleUserType) return field_body(field_name, type, by_login);
            if (auto reason = unnamed_value_reason(type, issue_id, field_name, value_name)) return NoBody{*reason};
            return field_body(field_name, type, by_name);
        },
        issue_id, field_name, "SingleEnumIssueCustomField");
}

void update_estimation(const Client& client, std::string_view issue_id, std::uint32_t minutes) {
    Json value = Json::object();
    value["presentation"] = fmt::format("{}m", minutes);
    value["$type"] = "PeriodValue";
    post_with_type_retry(
        client, field_path(issue_id, "idReadable,customFields(name,value(presentation))"),
        [&](std::string_view type) { return field_body(kEstimation, type, value); }, issue_id, kEstimation,
        kPeriodType);
}

}  // namespace vorn::tracker::api

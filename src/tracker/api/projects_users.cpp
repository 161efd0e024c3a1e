/*
 * Implements the project and user reads on the client. Each function builds a GET path with a
 * fixed field projection and sends it through get_json or read_whole inside call, so client
 * failures surface as ApiError. Answers are either decoded straight into model types or walked as
 * a raw JSON tree with member and string_member, where a missing or wrongly typed node reads as
 * null or empty instead of throwing.
 */
#include "tracker/api/projects_users.hpp"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "tracker/api/json_requests.hpp"
#include "tracker/api/paging.hpp"
#include "tracker/api_error.hpp"
#include "tracker/api_path.hpp"
#include "tracker/json_codec.hpp"

namespace vorn::tracker::api {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kProjectFields =
    "id,shortName,name,description,archived,leader(id,login,fullName,email,banned)";
constexpr std::string_view kUserFields = "id,login,fullName,email,banned";
constexpr std::string_view kStateFields = "field(name),bundle(values(name,description,isResolved))";
constexpr std::string_view kVcsFields = "plugins(vcsIntegrationSettings(processors($type,enabled,path,server(url))))";

// The member `name` of `value` when `value` is an object holding it, else null.
const Json* member(const Json& value, std::string_view name) {
    // Only objects are searched, so a node of any other type reads as absent.
    if (!value.is_object()) return nullptr;
    const auto it = value.find(name);
    return it == value.end() ? nullptr : &*it;
}

std::string string_member(const Json* value, std::string_view name) {
    // A null parent, a missing member and a non-string member all give the empty string,
    // indistinguishable from a present empty text.
    const Json* m = value ? member(*value, name) : nullptr;
    return m && m->is_string() ? m->get<std::string>() : std::string();
}

// The "values" array of a custom-field entry for the field named exactly
// "State", or null when the entry is anything else.
const Json* state_values(const Json& entry) {
    const Json* field = member(entry, "field");
    const Json* name = field ? member(*field, "name") : nullptr;
    // The name must be exactly the string "State"; a differently cased or non-string name skips
    // the entry.
    if (!name || !name->is_string() || name->get_ref<const std::string&>() != "State") return nullptr;
    const Json* bundle = member(entry, "bundle");
    const Json* values = bundle ? member(*bundle, "values") : nullptr;
    return values && values->is_array() ? values : nullptr;
}

}  // namespace

std::vector<models::Project> list_projects(const Client& client) {
    // Paged by read_whole in 100s: 250 projects take three requests at skips 0, 100 and 200, and
    // the third, holding 50, ends the walk.
    return read_whole<models::Project>(client, fmt::format("/api/admin/projects?fields={}", kProjectFields), "project");
}

models::Project get_project(const Client& client, std::string_view short_name) {
    // Every lookup by short name reads the whole project list again; nothing is cached, so
    // list_project_states and list_vcs_processors pay that cost before their own request.
    auto projects = list_projects(client);
    for (auto& project : projects)
        if (project.shortName == short_name) return std::move(project);
    throw ApiError::invalid(fmt::format("project '{}' not found", short_name));
}

std::string resolve_project_id(const Client& client, std::string_view short_name) {
    return get_project(client, short_name).id;
}

std::vector<models::BundleValue> list_project_states(const Client& client, std::string_view short_name) {
    const auto project = get_project(client, short_name);
    // segment percent-encodes the id and refuses an empty id, "." or ".." with ApiError::Invalid.
    const std::string path = fmt::format("/api/admin/projects/{}/customFields?fields={}", segment(project.id),
                                         kStateFields);
    // A JSON value has no id member, so read_whole tells repeated full pages apart by a hash of
    // the whole body.
    const auto entries = read_whole<Json>(client, path, "custom field");
    // Only the first entry that state_values accepts counts; later ones are ignored, and with none
    // the result is empty.
    for (const auto& entry : entries) {
        const Json* values = state_values(entry);
        if (!values) continue;
        std::vector<models::BundleValue> states;
        states.reserve(values->size());
        for (const auto& value : *values) {
            try {
                // One undecodable value fails the whole list; no partial list is returned.
                states.push_back(json::from_value<models::BundleValue>(value));
            } catch (const json::DecodeError& e) {
                throw ApiError::invalid(fmt::format("decode state value: {}", e.what()));
            }
        }
        return states;
    }
    return {};
}

std::vector<models::VcsProcessor> list_vcs_processors(const Client& client, std::string_view short_name) {
    const auto project = get_project(client, short_name);
    const std::string path = fmt::format("/api/admin/projects/{}?fields={}", segment(project.id), kVcsFields);
    // One unpaged GET: the processors come nested inside the single project object.
    const auto body = call([&] { return get_json<Json>(client, path); });

    const Json* plugins = member(body, "plugins");
    const Json* settings = plugins ? member(*plugins, "vcsIntegrationSettings") : nullptr;
    const Json* processors = settings ? member(*settings, "processors") : nullptr;
    if (!processors || !processors->is_array()) return {};

    std::vector<models::VcsProcessor> result;
    result.reserve(processors->size());
    for (const auto& element : *processors) {
        models::VcsProcessor p;
        p.type = string_member(&element, "$type");
        const Json* enabled = member(element, "enabled");
        // Only a JSON boolean true enables; a missing member or a string "true" gives false.
        p.enabled = enabled && enabled->is_boolean() && enabled->get<bool>();
        p.path = string_member(&element, "path");
        // With no "server" object member gives null, and string_member then yields an empty URL.
        p.serverUrl = string_member(member(element, "server"), "url");
        result.push_back(std::move(p));
    }
    return result;
}

models::User get_user_me(const Client& client) {
    const std::string path = fmt::format("/api/users/me?fields={}", kUserFields);
    return call([&] { return get_json<models::User>(client, path); });
}

std::vector<models::User> list_users(const Client& client, std::optional<std::string_view> query,
                                     std::uint32_t max_count) {
    // max_count goes out as $top in one request; no further pages are asked for.
    std::string path = fmt::format("/api/users?fields={}&$top={}", kUserFields, max_count);
    // Percent-encoded, so "a b" is sent as "&query=a%20b".
    if (query && !query->empty()) path += "&query=" + percent_encode(*query);
    return call([&] { return get_json<std::vector<models::User>>(client, path); });
}

models::User get_user(const Client& client, std::string_view login) {
    // segment runs before call, so its ApiError for an empty login, "." or ".." is thrown before
    // any request is sent.
    const std::string path = fmt::format("/api/users/{}?fields={}", segment(login), kUserFields);
    return call([&] { return get_json<models::User>(client, path); });
}

}  // namespace vorn::tracker::api

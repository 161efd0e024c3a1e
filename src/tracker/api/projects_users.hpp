#pragma once
// Reading the tracker's projects (all, one by short name, its id, the values
// of its "State" field, its version-control processors) and its users (the
// token's own, a filtered list, one by login).
//
// Every operation sends GET requests one after another through the client
// (each retried by its rule) and throws ApiError: a failed request as
// ApiError::Client, a project not found as ApiError::Invalid.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tracker/client.hpp"
#include "tracker/models/projects_users.hpp"

namespace vorn::tracker::api {

// Every project, in the tracker's order, in one request without paging.
std::vector<models::Project> list_projects(const Client& client);

// The first project whose short name equals `short_name` byte for byte
// (letter case counts, nothing trimmed). Throws ApiError::Invalid
// "project '<short name>' not found" when none does.
models::Project get_project(const Client& client, std::string_view short_name);

// The id of the project get_project finds.
std::string resolve_project_id(const Client& client, std::string_view short_name);

// The values of the project's "State" field, from the first custom field
// named "State" that has a values list. A list in another shape yields fewer
// or no states; a value that does not read throws ApiError::Invalid
// "decode state value: <reader's message>".
std::vector<models::BundleValue> list_project_states(const Client& client, std::string_view short_name);

// The project's version-control processors. An answer in an unexpected shape
// yields fewer or no processors, never an error.
std::vector<models::VcsProcessor> list_vcs_processors(const Client& client, std::string_view short_name);

// The user the token belongs to.
models::User get_user_me(const Client& client);

// At most `max_count` users, filtered by `query` when it is given and not
// empty (sent as is, not trimmed).
std::vector<models::User> list_users(const Client& client, std::optional<std::string_view> query,
                                     std::uint32_t max_count);

// One user by login.
models::User get_user(const Client& client, std::string_view login);

}  // namespace vorn::tracker::api

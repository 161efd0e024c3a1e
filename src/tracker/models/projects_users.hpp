#pragma once
// The tracker's records of projects and users: a user, a project with its
// leader, the values of a project's "State" field and a project's
// version-control processor.
// (common.hpp tells how a record is read and written.)
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "tracker/models/common.hpp"

namespace vorn::tracker::models {

struct User {
    std::string id;
    std::string login;
    std::string fullName;
    std::string email;
    bool banned = false;
};

struct Project {
    std::string id;
    std::string shortName;
    std::string name;
    std::string description;
    bool archived = false;
    std::optional<User> leader;
};

// One value of the bundle behind a project's "State" field.
struct BundleValue {
    std::string name;
    std::string description;
    bool isResolved = false;
};

// A project's version-control processor (built by the program, only written).
struct VcsProcessor {
    std::string type;  // written as "$type"
    bool enabled = false;
    std::string path;
    std::string serverUrl;
};

}  // namespace vorn::tracker::models

// ------------------------------------------------ member tables

namespace vorn::tracker::record {

template <>
struct Table<models::User> {
    using T = models::User;
    static constexpr std::string_view name = "User";
    static constexpr auto members = std::tuple{
        field<Read::null_tolerant, Write::always>("id", &T::id),
        field<Read::null_tolerant, Write::always>("login", &T::login),
        field<Read::null_tolerant, Write::always>("fullName", &T::fullName),
        field<Read::null_tolerant, Write::always>("email", &T::email),
        field<Read::defaulted, Write::always>("banned", &T::banned),
    };
};

template <>
struct Table<models::Project> {
    using T = models::Project;
    static constexpr std::string_view name = "Project";
    static constexpr auto members = std::tuple{
        field<Read::required, Write::always>("id", &T::id),
        field<Read::required, Write::always>("shortName", &T::shortName),
        field<Read::null_tolerant, Write::always>("name", &T::name),
        field<Read::null_tolerant, Write::always>("description", &T::description),
        field<Read::defaulted, Write::always>("archived", &T::archived),
        field<Read::optional, Write::always>("leader", &T::leader),
    };
};

template <>
struct Table<models::BundleValue> {
    using T = models::BundleValue;
    static constexpr std::string_view name = "BundleValue";
    static constexpr auto members = std::tuple{
        field<Read::null_tolerant, Write::always>("name", &T::name),
        field<Read::null_tolerant, Write::always>("description", &T::description),
        field<Read::defaulted, Write::always>("isResolved", &T::isResolved),
    };
};

template <>
struct Table<models::VcsProcessor> {
    using T = models::VcsProcessor;
    static constexpr std::string_view name = "VcsProcessor";
    static constexpr Use use = Use::write_only;
    static constexpr auto members = std::tuple{
        written<Write::omitted_when_empty>("$type", &T::type),
        written<Write::always>("enabled", &T::enabled),
        written<Write::always>("path", &T::path),
        written<Write::always>("serverUrl", &T::serverUrl),
    };
};

// ------------------------------------------------ compiled once, in projects_users.cpp

#define VORN_PROJECTS_USERS_READ_RECORDS(X) X(models::User) X(models::Project) X(models::BundleValue)
#define VORN_PROJECTS_USERS_WRITE_RECORDS(X) \
    X(models::User) X(models::Project) X(models::BundleValue) X(models::VcsProcessor)

VORN_PROJECTS_USERS_READ_RECORDS(VORN_EXTERN_READING)
VORN_PROJECTS_USERS_WRITE_RECORDS(VORN_EXTERN_WRITING)

}  // namespace vorn::tracker::record

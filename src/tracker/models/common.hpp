#pragma once
// The tracker's records, under the tracker's own member names, each with its
// member table: how every member is read from the tracker's JSON and whether it
// is written in the program's JSON output (see record.hpp for the words).
// Members are declared in the order in which they are written and in which
// the array form lists them.
//
// Read with json::decode<T>(body) (or json::from_value<T>(value)); written
// with json::encode, json::to_json_value or json::to_pretty_json.
//
// The records are declared by area, one header each beside this one (issues,
// articles, boards and sprints, projects and users, work items), so that a
// change to one area's records recompiles only the files that use that area.
// This header holds what every area shares.
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "tracker/json_codec.hpp"
#include "tracker/record.hpp"

namespace vorn::tracker::models {

using Millis = std::int64_t;  // epoch milliseconds, as the tracker sends them

struct Author {
    std::string login;
    std::string fullName;
};

}  // namespace vorn::tracker::models

// ------------------------------------------------ member tables

namespace vorn::tracker::record {

template <>
struct Table<models::Author> {
    using T = models::Author;
    static constexpr std::string_view name = "Author";
    static constexpr auto members = std::tuple{
        field<Read::null_tolerant, Write::always>("login", &T::login),
        field<Read::null_tolerant, Write::always>("fullName", &T::fullName),
    };
};

// ------------------------------------------------ compiled once

// The reader and the writer of each record and list of records are compiled
// once, in the .cpp file of the record's area, instead of in every file that
// reads or writes one; each area's header lists its records for both places.
// A record missing there still works, compiled where it is used.
#define VORN_EXTERN_READING(T)                                         \
    extern template T deserialize<T>(json::Value&&, std::string_view); \
    extern template std::vector<T> deserialize<std::vector<T>>(json::Value&&, std::string_view);
#define VORN_EXTERN_WRITING(T)                                     \
    extern template nlohmann::ordered_json serialize<T>(const T&); \
    extern template nlohmann::ordered_json serialize<std::vector<T>>(const std::vector<T>&);
#define VORN_INSTANTIATE_READING(T)                             \
    template T deserialize<T>(json::Value&&, std::string_view); \
    template std::vector<T> deserialize<std::vector<T>>(json::Value&&, std::string_view);
#define VORN_INSTANTIATE_WRITING(T)                         \
    template nlohmann::ordered_json serialize<T>(const T&); \
    template nlohmann::ordered_json serialize<std::vector<T>>(const std::vector<T>&);

#define VORN_COMMON_READ_RECORDS(X) X(models::Author) X(nlohmann::ordered_json)
#define VORN_COMMON_WRITE_RECORDS(X) X(models::Author)

VORN_COMMON_READ_RECORDS(VORN_EXTERN_READING)
VORN_COMMON_WRITE_RECORDS(VORN_EXTERN_WRITING)

}  // namespace vorn::tracker::record

#pragma once
// The one doorway between tracker JSON text and the program's records.
//
// decode<T> reads a whole response body into T (a record, a list of records, a
// raw JSON value or a list of raw values) by the record reading rules, and
// throws DecodeError with the reader's message on any failure. encode<T>
// writes T as compact JSON text by the record writing rules. to_json_value
// gives the same JSON as a value, for output that assembles JSON of its own or
// prints it pretty (two-space indent, members in insertion order).
//
// The primary templates below serve every type declared through
// record::Table; another type may provide an explicit specialization.
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "util/error.hpp"
#include "tracker/json_error.hpp"
#include "tracker/json_reader.hpp"
#include "tracker/record.hpp"

namespace vorn::tracker::json {

template <class T>
struct Decodable : std::bool_constant<record::Record<T> || std::is_same_v<T, nlohmann::ordered_json>> {};
template <class T, class A>
struct Decodable<std::vector<T, A>> : Decodable<T> {};
template <class T>
inline constexpr bool decodable = Decodable<T>::value;

template <class T>
T decode(std::string_view body);

template <class T>
std::string encode(const T& value);

template <class T>
T decode(std::string_view body) {
    static_assert(decodable<T>, "decode reads records, lists of records and raw JSON values");
    Document document = parse(body, record::shape_of<T>());
    return record::deserialize<T>(std::move(document.root), body);
}

// Reads T from an already parsed JSON value, by the same rules as decode (a
// member given twice can no longer be seen there). Errors carry no position.
template <class T>
T from_value(const nlohmann::ordered_json& value) {
    static_assert(decodable<T>, "from_value reads records, lists of records and raw JSON values");
    return record::deserialize<T>(from_json(value));
}

template <class T>
nlohmann::ordered_json to_json_value(const T& value) {
    return record::serialize(value);
}

// JSON text of `value`; a text member that is not valid UTF-8 cannot be
// written as JSON and fails as a program error rather than a library exception.
inline std::string dump_text(const nlohmann::ordered_json& value, int indent = -1) {
    try {
        return value.dump(indent);
    } catch (const nlohmann::json::type_error&) {
        throw Error("text that is not valid UTF-8 cannot be written as JSON");
    }
}

template <class T>
std::string encode(const T& value) {
    return dump_text(record::serialize(value));
}

// The text the commands print for --json: two-space indent, members in
// insertion order (no trailing newline).
template <class T>
std::string to_pretty_json(const T& value) {
    return dump_text(record::serialize(value), 2);
}

}  // namespace vorn::tracker::json

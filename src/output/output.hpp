#pragma once
// Conversions shared by every view that shows tracker data to people. Pure
// functions: no I/O, no clock, every instant in UTC.
//
// Functions that read a tracker record take the plain values they need (texts,
// raw JSON values) or any record with the named members, so they do not tie
// this module to the record definitions.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace vorn::output {

// "YYYY-MM-DD HH:MM" in UTC (seconds dropped, not rounded); "unknown-date" for
// zero, negative, or anything after the last millisecond of 9999-12-31.
std::string format_millis(std::int64_t millis);

// Milliseconds at 00:00 UTC of a "YYYY-MM-DD" date (negative before 1970).
// Throws vorn::Error "expected YYYY-MM-DD, got `{}`" for any other text.
std::int64_t parse_ymd_to_ms_utc(std::string_view text);

// Display text of a raw JSON value: "" for null, an object's non-empty
// "presentation", else its string "name", else compact JSON; a string itself;
// compact JSON for anything else.
std::string presentation(const nlohmann::ordered_json& value);

// Display text of a custom field's raw value: the non-empty "fullName" of a
// user object, or of every user object in an array joined by ", ";
// otherwise presentation(value).
std::string custom_field_value_presentation(const nlohmann::ordered_json& value);

// The same for a custom field: any record with members `name` (text) and
// `value` (raw JSON), such as tracker::models::CustomField.
template <class Field>
requires requires(const Field& f) {
    { f.name } -> std::convertible_to<std::string_view>;
    requires std::same_as<std::remove_cvref_t<decltype(f.value)>, nlohmann::ordered_json>;
}
std::string custom_field_value_presentation(const Field& field) { return custom_field_value_presentation(field.value); }

// Display text of the first field named by `wanted` (earlier names win,
// exact byte comparison), or "" when none matches. `Field` is any record with
// members `name` (text) and `value` (raw JSON).
template <class Field>
std::string custom_field_presentation(const std::vector<Field>& fields, const std::vector<std::string>& wanted) {
    for (const auto& name : wanted)
        for (const auto& field : fields)
            if (field.name == name) return custom_field_value_presentation(field);
    return {};
}

// The name to show for an author: full name, else login, else "unknown".
std::string author_name(std::string_view full_name, std::string_view login);

// The same for a person record with members `fullName` and `login`, such as
// tracker::models::Author.
template <class Person>
requires requires(const Person& p) {
    { p.fullName } -> std::convertible_to<std::string_view>;
    { p.login } -> std::convertible_to<std::string_view>;
}
std::string author_name(const Person& person) { return author_name(person.fullName, person.login); }

// A copy of the last `n` entries (all of them when there are no more than n).
template <class T>
std::vector<T> tail(const std::vector<T>& items, std::size_t n) {
    if (items.size() <= n) return items;
    return std::vector<T>(items.end() - static_cast<std::ptrdiff_t>(n), items.end());
}

// One-line preview: white space runs (Unicode, line breaks included) become
// one space, ends trimmed; longer than `max` bytes, it is cut at a character
// boundary and ends in "..." within `max` bytes (for max below 4: the first
// `max` characters, no "...").
std::string compact_text(std::string_view text, std::size_t max);

}  // namespace vorn::output

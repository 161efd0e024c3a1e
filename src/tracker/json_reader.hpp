#pragma once
// Reading JSON text into a document that keeps what a plain JSON value loses:
// every member of an object in the order of the text, a member given twice
// included, and where each value ended in the text, so that record reading can
// report duplicates and name the position of a bad value.
//
// The text is parsed by nlohmann's SAX parser; nesting deeper than
// `max_depth` containers is refused as a reading error, so hostile input can
// neither exhaust the stack nor build an unbounded tree.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tracker/json_error.hpp"
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace vorn::tracker::json {

inline constexpr std::size_t max_depth = 256;
inline constexpr std::size_t no_position = static_cast<std::size_t>(-1);

struct Member;

// One JSON value of a document.
struct Value {
    enum class Kind : std::uint8_t { Null, Boolean, Integer, Unsigned, Float, String, Array, Object };

    Kind kind = Kind::Null;
    bool boolean = false;
    std::int64_t integer = 0;    // Kind::Integer (negative numbers)
    std::uint64_t unsigned_ = 0; // Kind::Unsigned (non-negative numbers)
    double floating = 0.0;       // Kind::Float (a fraction, an exponent or beyond 64 bits)
    std::string string;
    std::vector<Value> array;
    std::vector<Member> object;  // in the order of the text, duplicates kept
    // Offset in the text just after the value (after the closing bracket for a
    // container); no_position for a value that did not come from text.
    std::size_t end = no_position;

    bool is_null() const noexcept { return kind == Kind::Null; }
};

struct Member {
    std::string key;
    Value value;
    std::size_t key_end = no_position;  // offset just after the member's name
};

// A parsed text. The text must outlive the document (errors look up positions).
struct Document {
    std::string_view text;
    Value root;
};

// Parses `text` whole; throws DecodeError on malformed JSON, trailing content
// or nesting deeper than max_depth.
Document parse(std::string_view text);

// The document form of an already parsed JSON value (no positions).
Value from_json(const nlohmann::ordered_json& value);

// The JSON value of a document value. A member given twice keeps the place of
// its first occurrence and the value of its last. Consumes the value.
nlohmann::ordered_json to_json(Value&& value);

// " at line L column C" for an offset in `text`, or "" when there is no
// position to give.
std::string position_suffix(std::string_view text, std::size_t offset);

// How a value is named in a type error: "null", "boolean `true`",
// "integer `5`", "floating point `1.5`", "string \"a\"", "sequence", "map".
std::string describe(const Value& value);

}  // namespace vorn::tracker::json

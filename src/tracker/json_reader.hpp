#pragma once
// Reading JSON text into a document that keeps what a plain JSON value loses:
// every member of an object in the order of the text, a member given twice
// included, and where each value ended in the text, so that record reading can
// report duplicates and name the position of a bad value.
//
// The text is parsed by nlohmann's SAX parser; nesting deeper than
// `max_depth` containers is refused as a reading error, so hostile input can
// neither exhaust the stack nor build an unbounded tree.
//
// A reading that knows what it will take from the text passes a Shape: the
// parts of the text the shape does not take are parsed (a syntax error
// anywhere still fails) but never built, so an answer whose bulk the program
// does not read costs no memory beyond the text itself.
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tracker/json_error.hpp"

namespace vorn::tracker::json {

inline constexpr std::size_t max_depth = 256;
inline constexpr std::size_t no_position = static_cast<std::size_t>(-1);

struct Member;

// One JSON value of a document. Only the payload member of its kind is alive
// (the others share its storage): `boolean` of a Boolean, `integer` of an
// Integer, and so on; a Null has none. Values are moved, never copied.
struct Value {
    enum class Kind : std::uint8_t { Null, Boolean, Integer, Unsigned, Float, String, Array, Object };

    Kind kind = Kind::Null;
    // Offset in the text just after the value (after the closing bracket for a
    // container); no_position for a value that did not come from text.
    std::size_t end = no_position;
    union {
        bool boolean;
        std::int64_t integer;     // Kind::Integer (negative numbers)
        std::uint64_t unsigned_;  // Kind::Unsigned (non-negative numbers)
        double floating;          // Kind::Float (a fraction, an exponent or beyond 64 bits)
        std::string string;
        std::vector<Value> array;
        std::vector<Member> object;  // in the order of the text, duplicates kept
    };

    Value() noexcept : unsigned_(0) {}
    // A value of `kind` with an empty payload (false, 0, "", no elements).
    explicit Value(Kind kind) noexcept;
    Value(Value&& other) noexcept;
    Value& operator=(Value&& other) noexcept;
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;
    ~Value();

    bool is_null() const noexcept { return kind == Kind::Null; }

private:
    void take(Value&& other) noexcept;  // constructs the payload from other's
    void destroy() noexcept;
};

struct Member {
    std::string key;
    Value value;
    std::size_t key_end = no_position;  // offset just after the member's name
};

inline Value::Value(Kind k) noexcept : kind(k) {
    switch (kind) {
        case Kind::String: new (&string) std::string(); break;
        case Kind::Array: new (&array) std::vector<Value>(); break;
        case Kind::Object: new (&object) std::vector<Member>(); break;
        case Kind::Boolean: boolean = false; break;
        case Kind::Float: floating = 0.0; break;
        case Kind::Integer: integer = 0; break;
        case Kind::Null:
        case Kind::Unsigned: unsigned_ = 0; break;
    }
}

inline void Value::take(Value&& other) noexcept {
    kind = other.kind;
    end = other.end;
    switch (kind) {
        case Kind::String: new (&string) std::string(std::move(other.string)); break;
        case Kind::Array: new (&array) std::vector<Value>(std::move(other.array)); break;
        case Kind::Object: new (&object) std::vector<Member>(std::move(other.object)); break;
        case Kind::Boolean: boolean = other.boolean; break;
        case Kind::Float: floating = other.floating; break;
        case Kind::Integer: integer = other.integer; break;
        case Kind::Null:
        case Kind::Unsigned: unsigned_ = other.unsigned_; break;
    }
}

inline void Value::destroy() noexcept {
    switch (kind) {
        case Kind::String: string.~basic_string(); break;
        case Kind::Array: array.~vector(); break;
        case Kind::Object: object.~vector(); break;
        default: break;
    }
}

inline Value::Value(Value&& other) noexcept { take(std::move(other)); }

inline Value& Value::operator=(Value&& other) noexcept {
    if (this != &other) {
        // `other` may live inside this value's own payload: move it out first.
        Value held(std::move(other));
        destroy();
        take(std::move(held));
    }
    return *this;
}

inline Value::~Value() { destroy(); }

// What a reading takes from a value, so that the rest is never built:
//   whole     everything (a raw JSON value)
//   scalar    a scalar whole; of a container only its kind and end
//   list      an array's elements, each by `element`; of an object only its kind and end
//   record    of an object, the members named in `members` (each by its shape);
//             of an array (the array form), element i by members[i] and only
//             the count of any element past the last member
//   counted   only that a value is there (a null in its place)
// A scalar is always built whole: a type error describes it.
struct MemberShape;

struct Shape {
    enum class Kind : std::uint8_t { whole, scalar, list, record, counted };
    Kind kind = Kind::whole;
    const Shape* element = nullptr;        // Kind::list
    const MemberShape* members = nullptr;  // Kind::record, in declaration order
    std::size_t member_count = 0;
};

struct MemberShape {
    std::string_view name;
    const Shape* shape;
};

inline constexpr Shape whole_shape{};

// A parsed text. The text must outlive the document (errors look up positions).
struct Document {
    std::string_view text;
    Value root;
};

// Parses `text` whole and builds of it what `shape` takes; throws DecodeError
// on malformed JSON, trailing content or nesting deeper than max_depth (parts
// that are not built included).
Document parse(std::string_view text, const Shape& shape = whole_shape);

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

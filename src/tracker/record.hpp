#pragma once
// Declarative member tables for tracker records, and the one reader and writer
// that every record shares.
//
// A record is a plain struct plus a specialization of `record::Table` that
// lists its members in declaration order. Each member has one reading word
// (what an absent member, a null and a value of another kind give) and one
// writing word (whether the member is written):
//
//   template <> struct vorn::tracker::record::Table<Sprint> {
//       static constexpr std::string_view name = "Sprint";
//       static constexpr auto members = std::tuple{
//           field<Read::required, Write::always>("id", &Sprint::id),
//           field<Read::optional, Write::always>("start", &Sprint::start),
//       };
//   };
//
// Reading words: required (absent: "missing field `x`"), defaulted (absent:
// the empty value; null: type error), null_tolerant (absent or null: the empty
// value), optional (absent or null: none; the field is a std::optional), raw
// (absent or null: JSON null; any other value whole; the field is an
// ordered_json). Writing words: always (none as null), omitted_when_none,
// omitted_when_empty (text or list).
//
// Members a record does not declare are skipped; a declared member given twice
// is "duplicate field `x`". A record may also be given as a JSON array of its
// members' values in declaration order (the array form).
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "tracker/json_error.hpp"
#include "tracker/json_reader.hpp"

namespace vorn::tracker::record {

enum class Read { required, defaulted, null_tolerant, optional, raw };
enum class Write { always, omitted_when_none, omitted_when_empty };

template <Read R, Write W, class Rec, class M>
struct Field {
    static constexpr Read read = R;
    static constexpr Write write = W;
    using record_type = Rec;
    using value_type = M;
    std::string_view name;
    M Rec::*member;
};

// Specialized once per record (see above). The primary is left undefined.
// A table may say `static constexpr Use use = Use::read_only;` (or write_only)
// for a record that is only read or only written; both is the default.
template <class T>
struct Table;

enum class Use { both, read_only, write_only };

template <class T>
concept Record = requires {
    { Table<T>::name } -> std::convertible_to<std::string_view>;
    Table<T>::members;
};

template <Record T>
constexpr Use use_of() {
    if constexpr (requires { Table<T>::use; }) {
        return Table<T>::use;
    } else {
        return Use::both;
    }
}

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

template <class T>
struct is_vector : std::false_type {};
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {};

template <Read R, Write W, class Rec, class M>
constexpr Field<R, W, Rec, M> field(std::string_view name, M Rec::*member) {
    static_assert(R != Read::optional || is_optional<M>::value, "an optional member is held in std::optional");
    static_assert(R != Read::raw || std::is_same_v<M, nlohmann::ordered_json>,
                  "a raw member is held as nlohmann::ordered_json");
    static_assert(W != Write::omitted_when_none || is_optional<M>::value,
                  "only an optional member can be omitted when none");
    static_assert(W != Write::omitted_when_empty || is_vector<M>::value || std::is_same_v<M, std::string>,
                  "only a text or a list can be omitted when empty");
    return Field<R, W, Rec, M>{name, member};
}

// A member of a record that is only written (its reading word never applies).
template <Write W, class Rec, class M>
constexpr Field<Read::defaulted, W, Rec, M> written(std::string_view name, M Rec::*member) {
    return field<Read::defaulted, W>(name, member);
}

// ---------------------------------------------------------------- reading

// What reading T takes from a value (see json::Shape): a record only the
// members its table names, a list its elements, a raw value everything.
template <class T>
struct ShapeOf {
    static constexpr json::Shape value{json::Shape::Kind::whole};
};

template <class T>
requires std::is_same_v<T, std::string> || std::is_same_v<T, bool> || std::is_same_v<T, std::int64_t>
struct ShapeOf<T> {
    static constexpr json::Shape value{json::Shape::Kind::scalar};
};

template <class T>
struct ShapeOf<std::optional<T>> : ShapeOf<T> {};

template <class T, class A>
struct ShapeOf<std::vector<T, A>> {
    static constexpr json::Shape value{json::Shape::Kind::list, &ShapeOf<T>::value};
};

template <Record T>
struct ShapeOf<T> {
    static constexpr auto members = std::apply(
        [](const auto&... f) {
            return std::array<json::MemberShape, sizeof...(f)>{
                json::MemberShape{f.name, &ShapeOf<typename std::remove_cvref_t<decltype(f)>::value_type>::value}...};
        },
        Table<T>::members);
    static constexpr json::Shape value{json::Shape::Kind::record, nullptr, members.data(), members.size()};
};

template <class T>
constexpr const json::Shape& shape_of() {
    return ShapeOf<T>::value;
}

// Where a read takes place: the text that positions refer to (empty when the
// value did not come from text).
struct Source {
    std::string_view text;

    [[noreturn]] void fail(std::string message, std::size_t offset) const {
        message += json::position_suffix(text, offset);
        throw json::DecodeError(message);
    }
    [[noreturn]] void type_error(const json::Value& found, std::string_view expected) const {
        fail(fmt::format("invalid type: {}, expected {}", json::describe(found), expected), found.end);
    }
};

template <class T>
void read_value(const Source& src, json::Value& v, T& out);

template <Record T>
void read_record(const Source& src, json::Value& v, T& out);

template <class T>
std::string expectation() {
    if constexpr (Record<T>) {
        return fmt::format("struct {}", Table<T>::name);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return "a string";
    } else if constexpr (std::is_same_v<T, bool>) {
        return "a boolean";
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        return "i64";
    } else if constexpr (is_vector<T>::value) {
        return "a sequence";
    } else {
        return "any valid JSON value";
    }
}

template <class T>
void read_value(const Source& src, json::Value& v, T& out) {
    using K = json::Value::Kind;
    if constexpr (std::is_same_v<T, std::string>) {
        if (v.kind != K::String) src.type_error(v, expectation<T>());
        out = std::move(v.string);
    } else if constexpr (std::is_same_v<T, bool>) {
        if (v.kind != K::Boolean) src.type_error(v, expectation<T>());
        out = v.boolean;
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        if (v.kind == K::Integer) {
            out = v.integer;
        } else if (v.kind == K::Unsigned) {
            if (v.unsigned_ > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                src.fail(fmt::format("invalid value: integer `{}`, expected i64", v.unsigned_), v.end);
            }
            out = static_cast<std::int64_t>(v.unsigned_);
        } else {
            src.type_error(v, expectation<T>());
        }
    } else if constexpr (std::is_same_v<T, nlohmann::ordered_json>) {
        out = json::to_json(std::move(v));
    } else if constexpr (is_vector<T>::value) {
        if (v.kind != K::Array) src.type_error(v, expectation<T>());
        T list;
        list.reserve(v.array.size());
        for (auto& element : v.array) read_value(src, element, list.emplace_back());
        out = std::move(list);
    } else if constexpr (Record<T>) {
        read_record(src, v, out);
    } else {
        static_assert(sizeof(T) == 0, "no reading rule for this member type");
    }
}

// The value a member takes when it is absent (and, for null_tolerant, null).
template <class F>
void settle_absent(const Source& src, const F& f, typename F::record_type& rec, std::size_t end_offset,
                   std::size_t elements, bool array_form) {
    using Rec = typename F::record_type;
    if constexpr (F::read == Read::required) {
        if (array_form) {
            constexpr std::size_t count = std::tuple_size_v<std::remove_const_t<decltype(Table<Rec>::members)>>;
            src.fail(fmt::format("invalid length {}, expected struct {} with {} elements", elements, Table<Rec>::name,
                                 count),
                     end_offset);
        }
        src.fail(fmt::format("missing field `{}`", f.name), end_offset);
    } else {
        rec.*(f.member) = typename F::value_type{};
    }
}

// Reads one present member by its word.
template <class F>
void read_member(const Source& src, const F& f, json::Value& v, typename F::record_type& rec) {
    using M = typename F::value_type;
    auto& slot = rec.*(f.member);
    if constexpr (F::read == Read::required || F::read == Read::defaulted) {
        read_value(src, v, slot);
    } else if constexpr (F::read == Read::null_tolerant) {
        if (v.is_null()) {
            slot = M{};
        } else {
            read_value(src, v, slot);
        }
    } else if constexpr (F::read == Read::optional) {
        if (v.is_null()) {
            slot.reset();
        } else {
            typename M::value_type inner{};
            read_value(src, v, inner);
            slot = std::move(inner);
        }
    } else {  // raw
        slot = json::to_json(std::move(v));
    }
}

template <class Tuple, class Fn>
void for_each_field(const Tuple& fields, Fn&& fn) {
    std::apply(
        [&](const auto&... f) {
            std::size_t index = 0;
            (fn(f, index++), ...);
        },
        fields);
}

template <Record T>
void read_record(const Source& src, json::Value& v, T& out) {
    static_assert(use_of<T>() != Use::write_only, "this record is only written, never read");
    using K = json::Value::Kind;
    constexpr auto& fields = Table<T>::members;
    constexpr std::size_t count = std::tuple_size_v<std::remove_const_t<std::remove_reference_t<decltype(fields)>>>;
    T rec{};
    std::array<bool, count> seen{};

    if (v.kind == K::Object) {
        for (auto& m : v.object) {
            bool matched = false;
            for_each_field(fields, [&](const auto& f, std::size_t i) {
                if (matched || f.name != m.key) return;
                matched = true;
                if (seen[i]) src.fail(fmt::format("duplicate field `{}`", f.name), m.key_end);
                seen[i] = true;
                read_member(src, f, m.value, rec);
            });
        }
        for_each_field(fields, [&](const auto& f, std::size_t i) {
            if (!seen[i]) settle_absent(src, f, rec, v.end, 0, false);
        });
    } else if (v.kind == K::Array) {
        if (v.array.size() > count) {
            src.fail(fmt::format("invalid length {}, expected struct {} with {} elements", v.array.size(),
                                 Table<T>::name, count),
                     v.end);
        }
        for_each_field(fields, [&](const auto& f, std::size_t i) {
            if (i < v.array.size()) {
                read_member(src, f, v.array[i], rec);
            } else {
                settle_absent(src, f, rec, v.end, v.array.size(), true);
            }
        });
    } else {
        src.type_error(v, expectation<T>());
    }
    out = std::move(rec);
}

// Reads T (a record, a list, text, a flag, an i64 or a raw JSON value) from a
// document value by the rules above, consuming the value (its texts are moved
// into the result). `text` is the text the value was parsed from, if any.
template <class T>
T deserialize(json::Value&& value, std::string_view text = {}) {
    T out{};
    read_value(Source{text}, value, out);
    return out;
}

// ---------------------------------------------------------------- writing

template <class T>
nlohmann::ordered_json serialize(const T& value);

template <Record T>
nlohmann::ordered_json serialize_record(const T& rec) {
    static_assert(use_of<T>() != Use::read_only, "this record is only read, never written");
    auto object = nlohmann::ordered_json::object();
    for_each_field(Table<T>::members, [&](const auto& f, std::size_t) {
        using F = std::remove_cvref_t<decltype(f)>;
        const auto& slot = rec.*(f.member);
        if constexpr (F::write == Write::omitted_when_none) {
            if (!slot.has_value()) return;
        } else if constexpr (F::write == Write::omitted_when_empty) {
            if (slot.empty()) return;
        }
        object[std::string(f.name)] = serialize(slot);
    });
    return object;
}

// The JSON value of T: a record as an object with its members in declaration
// order and its omissions applied, a list as an array, none as null.
template <class T>
nlohmann::ordered_json serialize(const T& value) {
    if constexpr (Record<T>) {
        return serialize_record(value);
    } else if constexpr (is_optional<T>::value) {
        return value.has_value() ? serialize(*value) : nlohmann::ordered_json(nullptr);
    } else if constexpr (is_vector<T>::value) {
        auto array = nlohmann::ordered_json::array();
        for (const auto& element : value) array.push_back(serialize(element));
        return array;
    } else if constexpr (std::is_same_v<T, nlohmann::ordered_json> || std::is_same_v<T, std::string> ||
                         std::is_same_v<T, bool> || std::is_same_v<T, std::int64_t>) {
        return nlohmann::ordered_json(value);
    } else {
        static_assert(sizeof(T) == 0, "no writing rule for this type");
    }
}

}  // namespace vorn::tracker::record

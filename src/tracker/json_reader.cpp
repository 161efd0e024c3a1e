#include "tracker/json_reader.hpp"

#include <iterator>
#include <utility>

#include <fmt/core.h>

namespace vorn::tracker::json {
namespace {

// A character iterator that publishes how far the parser has read, so the
// SAX events can note where each value ends.
class TrackingIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    TrackingIterator() = default;
    TrackingIterator(const char* at, const char** mark) : at_(at), mark_(mark) {}

    reference operator*() const { return *at_; }
    TrackingIterator& operator++() {
        ++at_;
        if (mark_ != nullptr) *mark_ = at_;
        return *this;
    }
    TrackingIterator operator++(int) {
        TrackingIterator old = *this;
        ++*this;
        return old;
    }
    bool operator==(const TrackingIterator& other) const { return at_ == other.at_; }

private:
    const char* at_ = nullptr;
    const char** mark_ = nullptr;
};

class Builder {
public:
    using json = nlohmann::json;

    Builder(const char* begin, const char* const* mark) : begin_(begin), mark_(mark) {}

    bool null() { return put(Value{}); }
    bool boolean(bool v) {
        Value value;
        value.kind = Value::Kind::Boolean;
        value.boolean = v;
        return put(std::move(value));
    }
    bool number_integer(json::number_integer_t v) {
        Value value;
        value.kind = Value::Kind::Integer;
        value.integer = v;
        return put(std::move(value));
    }
    bool number_unsigned(json::number_unsigned_t v) {
        Value value;
        value.kind = Value::Kind::Unsigned;
        value.unsigned_ = v;
        return put(std::move(value));
    }
    bool number_float(json::number_float_t v, const json::string_t&) {
        Value value;
        value.kind = Value::Kind::Float;
        value.floating = v;
        return put(std::move(value));
    }
    bool string(json::string_t& v) {
        Value value;
        value.kind = Value::Kind::String;
        value.string = std::move(v);
        return put(std::move(value));
    }
    bool binary(json::binary_t&) { return false; }  // never produced from JSON text

    bool start_object(std::size_t) { return open(Value::Kind::Object); }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Value::Kind::Array); }
    bool end_array() { return close(); }

    bool key(json::string_t& name) {
        Member member;
        member.key = std::move(name);
        member.key_end = offset();
        open_.back().object.push_back(std::move(member));
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
        // Keep the reader's message but drop its internal "[json.exception...] " tag.
        std::string_view what = error.what();
        if (auto tag_end = what.find("] "); !what.empty() && what.front() == '[' && tag_end != what.npos) {
            what.remove_prefix(tag_end + 2);
        }
        error_ = std::string(what);
        // Syntax errors name their line and column themselves; a number too
        // large for a double does not, so parse() adds the position.
        unpositioned_ = dynamic_cast<const nlohmann::detail::parse_error*>(&error) == nullptr;
        return false;
    }

    bool unpositioned() const { return unpositioned_; }

    bool too_deep() const { return too_deep_; }
    const std::string& error() const { return error_; }
    std::size_t offset() const { return static_cast<std::size_t>(*mark_ - begin_); }
    Value take_root() { return std::move(root_); }

private:
    bool open(Value::Kind kind) {
        if (open_.size() >= max_depth) {
            too_deep_ = true;
            return false;
        }
        Value value;
        value.kind = kind;
        open_.push_back(std::move(value));
        return true;
    }

    bool close() {
        Value done = std::move(open_.back());
        open_.pop_back();
        return put(std::move(done));
    }

    bool put(Value value) {
        value.end = offset();
        if (open_.empty()) {
            root_ = std::move(value);
        } else if (Value& parent = open_.back(); parent.kind == Value::Kind::Array) {
            parent.array.push_back(std::move(value));
        } else {
            parent.object.back().value = std::move(value);
        }
        return true;
    }

    const char* begin_;
    const char* const* mark_;
    std::vector<Value> open_;
    Value root_;
    bool too_deep_ = false;
    bool unpositioned_ = false;
    std::string error_;
};

std::string format_float(double v) {
    return fmt::format("{}", v);
}

}  // namespace

Document parse(std::string_view text) {
    const char* begin = text.data();
    const char* mark = begin;
    Builder builder(begin, &mark);
    TrackingIterator first(begin, &mark);
    TrackingIterator last(begin + text.size(), nullptr);
    bool ok = nlohmann::json::sax_parse(first, last, &builder);
    if (!ok) {
        if (builder.too_deep()) {
            throw DecodeError("recursion limit exceeded" + position_suffix(text, builder.offset()));
        }
        std::string message = builder.error().empty() ? std::string("malformed JSON") : builder.error();
        if (builder.unpositioned()) message += position_suffix(text, builder.offset());
        throw DecodeError(message);
    }
    return Document{text, builder.take_root()};
}

Value from_json(const nlohmann::ordered_json& json) {
    using T = nlohmann::ordered_json::value_t;
    Value value;
    switch (json.type()) {
    case T::null:
    case T::discarded:
        break;
    case T::boolean:
        value.kind = Value::Kind::Boolean;
        value.boolean = json.get<bool>();
        break;
    case T::number_integer:
        value.kind = Value::Kind::Integer;
        value.integer = json.get<std::int64_t>();
        break;
    case T::number_unsigned:
        value.kind = Value::Kind::Unsigned;
        value.unsigned_ = json.get<std::uint64_t>();
        break;
    case T::number_float:
        value.kind = Value::Kind::Float;
        value.floating = json.get<double>();
        break;
    case T::string:
        value.kind = Value::Kind::String;
        value.string = json.get_ref<const std::string&>();
        break;
    case T::binary:  // not a JSON kind; treated as the sequence of its bytes
    case T::array:
        value.kind = Value::Kind::Array;
        if (json.is_binary()) {
            for (auto byte : json.get_binary()) {
                Value element;
                element.kind = Value::Kind::Unsigned;
                element.unsigned_ = byte;
                value.array.push_back(std::move(element));
            }
        } else {
            value.array.reserve(json.size());
            for (const auto& element : json) value.array.push_back(from_json(element));
        }
        break;
    case T::object:
        value.kind = Value::Kind::Object;
        value.object.reserve(json.size());
        for (const auto& [key, member] : json.items()) {
            value.object.push_back(Member{key, from_json(member), no_position});
        }
        break;
    }
    return value;
}

nlohmann::ordered_json to_json(Value&& value) {
    switch (value.kind) {
    case Value::Kind::Null:
        return nullptr;
    case Value::Kind::Boolean:
        return value.boolean;
    case Value::Kind::Integer:
        return value.integer;
    case Value::Kind::Unsigned:
        return value.unsigned_;
    case Value::Kind::Float:
        return value.floating;
    case Value::Kind::String:
        return std::move(value.string);
    case Value::Kind::Array: {
        auto array = nlohmann::ordered_json::array();
        for (auto& element : value.array) array.push_back(to_json(std::move(element)));
        return array;
    }
    case Value::Kind::Object: {
        auto object = nlohmann::ordered_json::object();
        for (auto& member : value.object) object[member.key] = to_json(std::move(member.value));
        return object;
    }
    }
    return nullptr;
}

std::string position_suffix(std::string_view text, std::size_t offset) {
    if (offset == no_position || offset > text.size()) return {};
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    return fmt::format(" at line {} column {}", line, offset - line_start);
}

std::string describe(const Value& value) {
    switch (value.kind) {
    case Value::Kind::Null:
        return "null";
    case Value::Kind::Boolean:
        return fmt::format("boolean `{}`", value.boolean);
    case Value::Kind::Integer:
        return fmt::format("integer `{}`", value.integer);
    case Value::Kind::Unsigned:
        return fmt::format("integer `{}`", value.unsigned_);
    case Value::Kind::Float:
        return fmt::format("floating point `{}`", format_float(value.floating));
    case Value::Kind::String:
        return fmt::format("string {}", nlohmann::json(value.string).dump(-1, ' ', false,
                                                                         nlohmann::json::error_handler_t::replace));
    case Value::Kind::Array:
        return "sequence";
    case Value::Kind::Object:
        return "map";
    }
    return "value";
}

}  // namespace vorn::tracker::json

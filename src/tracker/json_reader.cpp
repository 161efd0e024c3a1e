#include "tracker/json_reader.hpp"

#include <iterator>
#include <unordered_map>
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

// Builds the document from the parser's events, keeping of the text what the
// shape takes. A value that is not built is still parsed: its containers are
// counted (for the depth limit) and, when its place must show, a stand-in
// (a null or an empty container of its kind) takes it.
class Builder {
public:
    using json = nlohmann::json;

    Builder(const char* begin, const char* const* mark, const Shape& shape)
        : begin_(begin), mark_(mark), root_shape_(&shape) {}

    bool null() { return scalar(Value{}); }
    bool boolean(bool v) {
        Value value(Value::Kind::Boolean);
        value.boolean = v;
        return scalar(std::move(value));
    }
    bool number_integer(json::number_integer_t v) {
        Value value(Value::Kind::Integer);
        value.integer = v;
        return scalar(std::move(value));
    }
    bool number_unsigned(json::number_unsigned_t v) {
        Value value(Value::Kind::Unsigned);
        value.unsigned_ = v;
        return scalar(std::move(value));
    }
    bool number_float(json::number_float_t v, const json::string_t&) {
        Value value(Value::Kind::Float);
        value.floating = v;
        return scalar(std::move(value));
    }
    bool string(json::string_t& v) {
        if (skip_depth_ > 0 || next_shape() == nullptr) return true;  // the text stays with the parser
        Value value(Value::Kind::String);
        value.string = std::move(v);
        return scalar(std::move(value));
    }
    bool binary(json::binary_t&) { return false; }  // never produced from JSON text

    bool start_object(std::size_t) { return open(Value::Kind::Object); }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Value::Kind::Array); }
    bool end_array() { return close(); }

    bool key(json::string_t& name) {
        if (skip_depth_ > 0) return true;
        Frame& parent = open_.back();
        parent.member = member_shape(*parent.shape, name);
        if (parent.member != nullptr) {
            Member member;
            member.key = std::move(name);
            member.key_end = offset();
            parent.value.object.push_back(std::move(member));
        }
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
    // An open container that is being built.
    struct Frame {
        Value value;
        const Shape* shape;
        const Shape* member = nullptr;  // an object's member being read; none when it is not built
    };

    // What takes the place of a value that is not built, once it has closed.
    enum class StandIn : std::uint8_t { none, null, shell };

    static constexpr Shape counted_shape{Shape::Kind::counted};

    // The shape of the member `name` of an object read by `shape`; none for a
    // member a record does not name.
    static const Shape* member_shape(const Shape& shape, std::string_view name) {
        if (shape.kind != Shape::Kind::record) return &whole_shape;
        for (std::size_t i = 0; i < shape.member_count; ++i) {
            if (shape.members[i].name == name) return shape.members[i].shape;
        }
        return nullptr;
    }

    // The shape of the value that begins now; none when it is not built at all.
    const Shape* next_shape() const {
        if (open_.empty()) return root_shape_;
        const Frame& parent = open_.back();
        if (parent.value.kind == Value::Kind::Object) return parent.member;
        const Shape& shape = *parent.shape;
        if (shape.kind == Shape::Kind::list) return shape.element;
        if (shape.kind == Shape::Kind::record) {
            const std::size_t index = parent.value.array.size();
            return index < shape.member_count ? shape.members[index].shape : &counted_shape;
        }
        return &whole_shape;
    }

    bool scalar(Value value) {
        if (skip_depth_ > 0) return true;
        const Shape* shape = next_shape();
        if (shape == nullptr) return true;
        if (shape->kind == Shape::Kind::counted) return put(Value{});
        return put(std::move(value));
    }

    bool open(Value::Kind kind) {
        if (open_.size() + skip_depth_ >= max_depth) {
            too_deep_ = true;
            return false;
        }
        if (skip_depth_ > 0) {
            ++skip_depth_;
            return true;
        }
        const Shape* shape = next_shape();
        const bool built = shape != nullptr &&
                           (shape->kind == Shape::Kind::whole || shape->kind == Shape::Kind::record ||
                            (shape->kind == Shape::Kind::list && kind == Value::Kind::Array));
        if (built) {
            open_.push_back(Frame{Value(kind), shape});
            return true;
        }
        skip_depth_ = 1;
        stand_in_ = shape == nullptr                      ? StandIn::none
                    : shape->kind == Shape::Kind::counted ? StandIn::null
                                                          : StandIn::shell;
        shell_kind_ = kind;
        return true;
    }

    bool close() {
        if (skip_depth_ > 0) {
            if (--skip_depth_ > 0) return true;
            switch (stand_in_) {
                case StandIn::none: return true;
                case StandIn::null: return put(Value{});
                case StandIn::shell: return put(Value(shell_kind_));
            }
            return true;
        }
        Value done = std::move(open_.back().value);
        open_.pop_back();
        return put(std::move(done));
    }

    bool put(Value value) {
        value.end = offset();
        if (open_.empty()) {
            root_ = std::move(value);
        } else if (Value& parent = open_.back().value; parent.kind == Value::Kind::Array) {
            parent.array.push_back(std::move(value));
        } else {
            parent.object.back().value = std::move(value);
        }
        return true;
    }

    const char* begin_;
    const char* const* mark_;
    const Shape* root_shape_;
    std::vector<Frame> open_;
    Value root_;
    // Containers open inside a value that is not built, and what takes that
    // value's place when it closes.
    std::size_t skip_depth_ = 0;
    StandIn stand_in_ = StandIn::none;
    Value::Kind shell_kind_ = Value::Kind::Null;
    bool too_deep_ = false;
    bool unpositioned_ = false;
    std::string error_;
};

std::string format_float(double v) { return fmt::format("{}", v); }

}  // namespace

Document parse(std::string_view text, const Shape& shape) {
    const char* begin = text.data();
    const char* mark = begin;
    Builder builder(begin, &mark, shape);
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
    switch (json.type()) {
        case T::null:
        case T::discarded: return Value{};
        case T::boolean: {
            Value value(Value::Kind::Boolean);
            value.boolean = json.get<bool>();
            return value;
        }
        case T::number_integer: {
            Value value(Value::Kind::Integer);
            value.integer = json.get<std::int64_t>();
            return value;
        }
        case T::number_unsigned: {
            Value value(Value::Kind::Unsigned);
            value.unsigned_ = json.get<std::uint64_t>();
            return value;
        }
        case T::number_float: {
            Value value(Value::Kind::Float);
            value.floating = json.get<double>();
            return value;
        }
        case T::string: {
            Value value(Value::Kind::String);
            value.string = json.get_ref<const std::string&>();
            return value;
        }
        case T::binary: {  // not a JSON kind; treated as the sequence of its bytes
            Value value(Value::Kind::Array);
            for (auto byte : json.get_binary()) {
                Value element(Value::Kind::Unsigned);
                element.unsigned_ = byte;
                value.array.push_back(std::move(element));
            }
            return value;
        }
        case T::array: {
            Value value(Value::Kind::Array);
            value.array.reserve(json.size());
            for (const auto& element : json) value.array.push_back(from_json(element));
            return value;
        }
        case T::object: {
            Value value(Value::Kind::Object);
            value.object.reserve(json.size());
            for (const auto& [key, member] : json.items()) {
                value.object.push_back(Member{key, from_json(member), no_position});
            }
            return value;
        }
    }
    return Value{};
}

nlohmann::ordered_json to_json(Value&& value) {
    switch (value.kind) {
        case Value::Kind::Null: return nullptr;
        case Value::Kind::Boolean: return value.boolean;
        case Value::Kind::Integer: return value.integer;
        case Value::Kind::Unsigned: return value.unsigned_;
        case Value::Kind::Float: return value.floating;
        case Value::Kind::String: return std::move(value.string);
        case Value::Kind::Array: {
            auto array = nlohmann::ordered_json::array();
            for (auto& element : value.array) array.push_back(to_json(std::move(element)));
            return array;
        }
        case Value::Kind::Object: {
            // The object's own lookup by name walks its members, which would make
            // an object of many members cost the square of their number; members
            // are appended instead, and a name given again is found through an
            // index once there are more than a few.
            auto object = nlohmann::ordered_json::object();
            using Members = nlohmann::ordered_json::object_t::Container;  // the object's members as a plain list
            auto& members = static_cast<Members&>(object.get_ref<nlohmann::ordered_json::object_t&>());
            members.reserve(value.object.size());  // never moves, so the index may view the names
            constexpr std::size_t kScanned = 16;
            std::unordered_map<std::string_view, std::size_t> index;
            for (auto& member : value.object) {
                std::size_t at = members.size();
                if (members.size() <= kScanned) {
                    for (std::size_t i = 0; i < members.size(); ++i) {
                        if (members[i].first == member.key) {
                            at = i;
                            break;
                        }
                    }
                } else {
                    if (index.empty()) {
                        for (std::size_t i = 0; i < members.size(); ++i) index.emplace(members[i].first, i);
                    }
                    at = index.try_emplace(member.key, members.size()).first->second;
                }
                if (at < members.size()) {
                    members[at].second = to_json(std::move(member.value));
                } else {
                    members.emplace_back(member.key, to_json(std::move(member.value)));
                }
            }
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
        case Value::Kind::Null: return "null";
        case Value::Kind::Boolean: return fmt::format("boolean `{}`", value.boolean);
        case Value::Kind::Integer: return fmt::format("integer `{}`", value.integer);
        case Value::Kind::Unsigned: return fmt::format("integer `{}`", value.unsigned_);
        case Value::Kind::Float: return fmt::format("floating point `{}`", format_float(value.floating));
        case Value::Kind::String:
            return fmt::format("string {}", nlohmann::json(value.string)
                                                .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        case Value::Kind::Array: return "sequence";
        case Value::Kind::Object: return "map";
    }
    return "value";
}

}  // namespace vorn::tracker::json

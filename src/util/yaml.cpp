#include "util/yaml.hpp"

#include "util/text.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <regex>

#include <fmt/core.h>
#include <yaml.h>

#include "util/error.hpp"
#include "util/secret.hpp"

namespace vorn::yaml {

Node::~Node() { vorn::wipe(text); }

std::string_view kind_name(const Node& node) {
    switch (node.kind) {
        case Node::Kind::Scalar: return "string";
        case Node::Kind::Sequence: return "sequence";
        case Node::Kind::Mapping: return "mapping";
    }
    return "value";
}

namespace {

Mark mark_of(const yaml_mark_t& m) { return Mark{m.line + 1, m.column + 1}; }

std::string at(const Mark& m) { return fmt::format("at line {} column {}", m.line, m.column); }

[[noreturn]] void fail_at(const Mark& m, std::string message) { throw Error(fmt::format("{} {}", message, at(m))); }

// libyaml's buffers are a start and an end pointer.
void wipe_range(void* start, void* end) {
    auto* s = static_cast<unsigned char*>(start);
    auto* e = static_cast<unsigned char*>(end);
    if (s && e > s) wipe_bytes(s, static_cast<size_t>(e - s));
}

// libyaml's reader and writer, each in a block of its own, initialised when
// made and released with their buffers wiped (a document may hold a token).
struct ParserRelease {
    void operator()(yaml_parser_t* parser) const noexcept {
        wipe_range(parser->buffer.start, parser->buffer.end);
        wipe_range(parser->raw_buffer.start, parser->raw_buffer.end);
        yaml_parser_delete(parser);
        delete parser;
    }
};
struct EmitterRelease {
    void operator()(yaml_emitter_t* emitter) const noexcept {
        wipe_range(emitter->buffer.start, emitter->buffer.end);
        wipe_range(emitter->raw_buffer.start, emitter->raw_buffer.end);
        yaml_emitter_delete(emitter);
        delete emitter;
    }
};
using ParserHandle = std::unique_ptr<yaml_parser_t, ParserRelease>;
using EmitterHandle = std::unique_ptr<yaml_emitter_t, EmitterRelease>;

ParserHandle make_parser() {
    auto parser = std::make_unique<yaml_parser_t>();
    // A failed initialisation has released what it took.
    if (!yaml_parser_initialize(parser.get())) throw Error("cannot initialise the YAML reader");
    return ParserHandle(parser.release());
}

EmitterHandle make_emitter() {
    auto emitter = std::make_unique<yaml_emitter_t>();
    if (!yaml_emitter_initialize(emitter.get())) throw Error("cannot initialise the YAML writer");
    return EmitterHandle(emitter.release());
}

// One event; a scalar's bytes are wiped before libyaml frees them.
struct Event {
    yaml_event_t e{};
    bool live = false;
    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    ~Event() { release(); }
    void release() {
        if (!live) return;
        if (e.type == YAML_SCALAR_EVENT && e.data.scalar.value) wipe_bytes(e.data.scalar.value, e.data.scalar.length);
        yaml_event_delete(&e);
        live = false;
    }
};

// Alias expansion copies nodes; this caps what a document of a few aliases
// can blow up into.
constexpr std::size_t kNodeBudget = 100000;
constexpr int kMaxDepth = 200;

class Reader {
public:
    explicit Reader(std::string_view text) : parser_(make_parser()) {
        yaml_parser_set_input_string(parser_.get(), reinterpret_cast<const unsigned char*>(text.data()), text.size());
        yaml_parser_set_encoding(parser_.get(), YAML_UTF8_ENCODING);
    }

    void next(Event& ev) {
        ev.release();
        if (!yaml_parser_parse(parser_.get(), &ev.e)) {
            const yaml_parser_t& p = *parser_;
            std::string msg = p.problem ? p.problem : "malformed YAML";
            msg += ' ';
            msg += at(mark_of(p.problem_mark));
            if (p.context) msg += fmt::format(", {} {}", p.context, at(mark_of(p.context_mark)));
            throw Error(std::move(msg));
        }
        ev.live = true;
    }

    Node build(const Event& ev, int depth) {
        if (depth > kMaxDepth) fail_at(mark_of(ev.e.start_mark), "nesting too deep");
        Node node;
        node.mark = mark_of(ev.e.start_mark);
        const yaml_char_t* anchor = nullptr;
        switch (ev.e.type) {
            case YAML_SCALAR_EVENT:
                node.text.assign(reinterpret_cast<const char*>(ev.e.data.scalar.value), ev.e.data.scalar.length);
                node.plain = ev.e.data.scalar.style == YAML_PLAIN_SCALAR_STYLE;
                anchor = ev.e.data.scalar.anchor;
                break;
            case YAML_SEQUENCE_START_EVENT:
            case YAML_MAPPING_START_EVENT: {
                const bool seq = ev.e.type == YAML_SEQUENCE_START_EVENT;
                node.kind = seq ? Node::Kind::Sequence : Node::Kind::Mapping;
                anchor = seq ? ev.e.data.sequence_start.anchor : ev.e.data.mapping_start.anchor;
                for (;;) {
                    Event child;
                    next(child);
                    if (child.e.type == YAML_SEQUENCE_END_EVENT || child.e.type == YAML_MAPPING_END_EVENT) break;
                    node.items.push_back(build(child, depth + 1));
                }
                break;
            }
            case YAML_ALIAS_EVENT: {
                const std::string name(reinterpret_cast<const char*>(ev.e.data.alias.anchor));
                const auto found = anchors_.find(name);
                if (found == anchors_.end()) fail_at(node.mark, fmt::format("unknown anchor '{}'", name));
                expanded_ = true;
                charge(count(found->second));
                Node copy = found->second;
                copy.mark = node.mark;
                return copy;
            }
            default: fail_at(node.mark, "unexpected YAML event");
        }
        charge(1);
        if (anchor) anchors_[reinterpret_cast<const char*>(anchor)] = node;
        return node;
    }

private:
    static std::size_t count(const Node& n) {
        std::size_t total = 1;
        for (const auto& child : n.items) total += count(child);
        return total;
    }
    void charge(std::size_t nodes) {
        used_ += nodes;
        if (used_ > kNodeBudget)
            throw Error(expanded_ ? "document too large after alias expansion" : "document too large");
    }

    ParserHandle parser_;
    std::map<std::string, Node> anchors_;
    std::size_t used_ = 0;
    bool expanded_ = false;  // an alias has been copied in
};

}  // namespace

const Node* Mapping::find(std::string_view key) const {
    for (const auto& [k, v] : entries_)
        if (k == key) return &v;
    return nullptr;
}

std::string Mapping::text(std::string_view key) const {
    const Node* node = find(key);
    if (!node) return {};
    if (node->kind != Node::Kind::Scalar)
        fail_at(node->mark, fmt::format("invalid type: {} for key `{}`, expected a string", kind_name(*node), key));
    return node->text;
}

std::optional<Mapping> read_mapping(std::string_view text, std::initializer_list<std::string_view> known_keys,
                                    std::string_view expecting) {
    Reader reader(text);
    Event ev;
    reader.next(ev);  // stream start
    reader.next(ev);
    if (ev.e.type == YAML_STREAM_END_EVENT) return std::nullopt;

    std::optional<Mapping> result;
    Event root;
    reader.next(root);
    const bool blank_document = root.e.type == YAML_SCALAR_EVENT && root.e.data.scalar.length == 0 &&
                                root.e.data.scalar.style == YAML_PLAIN_SCALAR_STYLE && !root.e.data.scalar.tag;
    if (!blank_document) {
        if (root.e.type != YAML_MAPPING_START_EVENT) {
            const Node node = reader.build(root, 0);
            fail_at(node.mark, fmt::format("invalid type: {}, expected {}", kind_name(node), expecting));
        }
        result.emplace();
        for (;;) {
            Event key_ev;
            reader.next(key_ev);
            if (key_ev.e.type == YAML_MAPPING_END_EVENT) break;
            Node key = reader.build(key_ev, 1);
            Event value_ev;
            reader.next(value_ev);
            Node value = reader.build(value_ev, 1);
            if (key.kind != Node::Kind::Scalar) continue;
            if (std::find(known_keys.begin(), known_keys.end(), key.text) == known_keys.end()) continue;
            if (result->find(key.text)) fail_at(key.mark, fmt::format("duplicate key `{}`", key.text));
            result->entries_.emplace_back(std::move(key.text), std::move(value));
        }
    }
    reader.next(ev);  // document end
    reader.next(ev);
    if (ev.e.type != YAML_STREAM_END_EVENT)
        fail_at(mark_of(ev.e.start_mark), "expected a single document, found more than one");
    return result;
}

bool needs_quotes(std::string_view text) {
    if (text.empty()) return true;
    // Words that YAML readers (1.1 and the 1.2 core schema) resolve to null,
    // booleans, infinities or the merge key.
    static const std::regex words(
        "~|null|Null|NULL"
        "|y|Y|yes|Yes|YES|n|N|no|No|NO|true|True|TRUE|false|False|FALSE|on|On|ON|off|Off|OFF"
        "|[-+]?\\.(inf|Inf|INF)|\\.(nan|NaN|NAN)|<<|=");
    // Numbers in any base, base 60, floats, dates and timestamps; they count
    // only when they hold a digit ("." alone is a string).
    static const std::regex numbers(
        "[-+]?[0-9_]+"
        "|[-+]?0b[01_]+|[-+]?0o[0-7_]+|[-+]?0x[0-9a-fA-F_]+"
        "|[-+]?[0-9][0-9_]*(:[0-5]?[0-9])+(\\.[0-9_]*)?"
        "|[-+]?[0-9_]*(\\.[0-9_]*)?([eE][-+]?[0-9]+)?"
        "|[0-9]{4}-[0-9]{1,2}-[0-9]{1,2}(([Tt]|[ \\t]+)[0-9]{1,2}:[0-9]{2}:[0-9]{2}(\\.[0-9]*)?"
        "([ \\t]*(Z|[-+][0-9]{1,2}(:[0-9]{2})?))?)?");
    const std::string s(text);
    if (std::regex_match(s, words)) return true;
    return s.find_first_of("0123456789") != std::string::npos && std::regex_match(s, numbers);
}

// libyaml's writer takes every character above U+FFFF for unprintable: it
// forces double quotes on the whole text and writes the character as an
// escape ("\U0001F680"). Such characters go to the writer as a stand-in from
// the private-use area, which it treats like any letter (so the text gets the
// style it would have with the character itself), and are put back in the
// finished text. The stand-in itself is handed over the same way, so a text
// that holds one cannot be confused with a replacement: the n-th stand-in of
// the output is the n-th character set aside, as the writer keeps characters
// in order and never escapes this one.
constexpr std::string_view kStandIn = "\xEE\x80\x80";  // U+E000

// The length of the valid UTF-8 character at the start of `text` when it is
// one to be set aside, else 0.
std::size_t set_aside_length(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text.front());
    if (lead >= 0xF0) return 4;
    return text.starts_with(kStandIn) ? kStandIn.size() : 0;
}

struct MappingWriter::State {
    EmitterHandle emitter = make_emitter();
    std::string out;
    std::string set_aside;  // the characters replaced by the stand-in, in order
    std::size_t set_aside_count = 0;
    bool finished = false;

    State() {
        yaml_emitter_set_output(emitter.get(), &State::sink, this);
        yaml_emitter_set_unicode(emitter.get(), 1);
        yaml_emitter_set_width(emitter.get(), -1);
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State() {
        vorn::wipe(out);
        vorn::wipe(set_aside);
    }

    static int sink(void* self, unsigned char* buffer, size_t size) {
        static_cast<State*>(self)->out.append(reinterpret_cast<const char*>(buffer), size);
        return 1;
    }

    void check(int ok, yaml_event_t* event) {
        if (!ok) throw Error("text is not valid UTF-8");
        if (!yaml_emitter_emit(emitter.get(), event))
            throw Error(emitter->problem ? emitter->problem : "YAML writer failed");
    }

    void scalar(std::string_view value, yaml_scalar_style_t style) {
        // An empty view may carry no pointer at all (an empty secret), and
        // libyaml aborts the process on a null value even with length 0.
        if (value.empty()) value = std::string_view("", 0);
        // libyaml's own check lets through lead bytes past U+10FFFF (such as
        // 0xF6) and then writes an escape its reader refuses: what is written
        // could not be read back.
        if (!text::is_valid_utf8(value)) throw Error("text is not valid UTF-8");
        std::string stood_in;  // the text as the writer gets it, when any character is set aside
        const WipeOnExit wipe_stood_in(stood_in);
        for (std::size_t i = 0; i < value.size();) {
            const std::size_t n = set_aside_length(value.substr(i));
            if (n == 0) {
                if (!stood_in.empty()) stood_in += value[i];
                ++i;
                continue;
            }
            if (stood_in.empty()) stood_in.assign(value.substr(0, i));
            set_aside.append(value.substr(i, n));
            ++set_aside_count;
            stood_in += kStandIn;
            i += n;
        }
        if (!stood_in.empty()) value = stood_in;
        yaml_event_t e;
        check(yaml_scalar_event_initialize(&e, nullptr, nullptr,
                                           reinterpret_cast<yaml_char_t*>(const_cast<char*>(value.data())),
                                           static_cast<int>(value.size()), 1, 1, style),
              &e);
    }

    // The finished text with every stand-in replaced by the character it
    // stands for.
    std::string put_back_set_aside() {
        if (set_aside_count == 0) return std::move(out);
        std::size_t stand_ins = 0;
        for (auto at = out.find(kStandIn); at != std::string::npos; at = out.find(kStandIn, at + kStandIn.size()))
            ++stand_ins;
        if (stand_ins != set_aside_count) throw Error("YAML writer failed: the text came out changed");
        std::string result;
        result.reserve(out.size() + set_aside.size());
        std::string_view rest = out;
        std::string_view originals = set_aside;
        for (auto at = rest.find(kStandIn); at != std::string_view::npos; at = rest.find(kStandIn)) {
            const std::size_t n = set_aside_length(originals);
            result.append(rest.substr(0, at));
            result.append(originals.substr(0, n));
            originals.remove_prefix(n);
            rest.remove_prefix(at + kStandIn.size());
        }
        result.append(rest);
        return result;
    }

    void text(std::string_view value) {
        yaml_scalar_style_t style = YAML_PLAIN_SCALAR_STYLE;
        if (value.find('\n') != std::string_view::npos) style = YAML_LITERAL_SCALAR_STYLE;
        else if (needs_quotes(value)) style = YAML_SINGLE_QUOTED_SCALAR_STYLE;
        // libyaml moves on to a quoted style itself where this one cannot
        // carry the text (indicators, leading blanks, control characters).
        scalar(value, style);
    }
};

MappingWriter::MappingWriter() : state_(std::make_unique<State>()) {
    yaml_event_t e;
    state_->check(yaml_stream_start_event_initialize(&e, YAML_UTF8_ENCODING), &e);
    state_->check(yaml_document_start_event_initialize(&e, nullptr, nullptr, nullptr, 1), &e);
    state_->check(yaml_mapping_start_event_initialize(&e, nullptr, nullptr, 1, YAML_BLOCK_MAPPING_STYLE), &e);
}

MappingWriter::~MappingWriter() = default;

void MappingWriter::text(std::string_view key, std::string_view value) {
    state_->scalar(key, YAML_PLAIN_SCALAR_STYLE);
    state_->text(value);
}

void MappingWriter::integer(std::string_view key, std::int64_t value) {
    state_->scalar(key, YAML_PLAIN_SCALAR_STYLE);
    state_->scalar(fmt::format("{}", value), YAML_PLAIN_SCALAR_STYLE);
}

void MappingWriter::texts(std::string_view key, const std::vector<std::string>& values) {
    state_->scalar(key, YAML_PLAIN_SCALAR_STYLE);
    yaml_event_t e;
    state_->check(yaml_sequence_start_event_initialize(&e, nullptr, nullptr, 1,
                                                       values.empty() ? YAML_FLOW_SEQUENCE_STYLE
                                                                      : YAML_BLOCK_SEQUENCE_STYLE),
                  &e);
    for (const auto& v : values) state_->text(v);
    state_->check(yaml_sequence_end_event_initialize(&e), &e);
}

std::string MappingWriter::finish() {
    if (state_->finished) throw Error("YAML document already finished");
    yaml_event_t e;
    state_->check(yaml_mapping_end_event_initialize(&e), &e);
    state_->check(yaml_document_end_event_initialize(&e, 1), &e);
    state_->check(yaml_stream_end_event_initialize(&e), &e);
    if (!yaml_emitter_flush(state_->emitter.get())) throw Error("YAML writer failed to flush");
    state_->finished = true;
    // libyaml closes a document that ends open (after a "|+" block) with
    // "..."; in a single document that marker changes nothing, and the file
    // forms here have none.
    if (state_->out.ends_with("\n...\n")) state_->out.resize(state_->out.size() - 4);
    return state_->put_back_set_aside();
}

}  // namespace vorn::yaml

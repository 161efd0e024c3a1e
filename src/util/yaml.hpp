#pragma once
// Small YAML documents (configuration files, article front matter) over
// libyaml's event parser and emitter.
//
// Reading keeps every scalar's text exactly as written: `~`, `null`, `yes` and
// `0123` are those texts, and the caller decides what a value means. Writing
// quotes a text only where a plain scalar would be read back as something else
// (null, a boolean, a number, a date) or would not parse to the same text.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn::yaml {

struct Mark {
    std::size_t line = 0;    // 1-based
    std::size_t column = 0;  // 1-based
};

struct Node {
    enum class Kind { Scalar, Sequence, Mapping };
    Kind kind = Kind::Scalar;
    std::string text;         // Scalar: the text as written
    bool plain = true;        // Scalar: written without quotes or block indicator
    std::vector<Node> items;  // Sequence: the items; Mapping: keys and values alternating
    Mark mark;

    Node() = default;
    Node(const Node&) = default;
    Node(Node&&) noexcept = default;
    Node& operator=(const Node&) = default;
    Node& operator=(Node&&) noexcept = default;
    // Scalars may hold a token: their bytes are wiped on release.
    ~Node();
};

// Words for error messages: "string", "sequence", "mapping".
std::string_view kind_name(const Node& node);

// The known keys of a top-level mapping with their values.
class Mapping {
public:
    // The value of `key`, or null when the key is absent.
    const Node* find(std::string_view key) const;
    // The text of a scalar value; empty text when the key is absent. Throws
    // when the value is a sequence or a mapping.
    std::string text(std::string_view key) const;

private:
    friend std::optional<Mapping> read_mapping(std::string_view, std::initializer_list<std::string_view>,
                                               std::string_view);
    std::vector<std::pair<std::string, Node>> entries_;
};

// Reads a document whose top level is a mapping. Only `known_keys` are kept;
// other keys are skipped with their values, whatever their form. Returns
// nothing when the text holds no YAML content (empty, blank, only comments, or
// a document marker followed by nothing). Throws an Error carrying the
// reader's message for malformed YAML, more than one document, a top level
// that is not a mapping ("expected {expecting}") or a known key given twice.
std::optional<Mapping> read_mapping(std::string_view text, std::initializer_list<std::string_view> known_keys,
                                    std::string_view expecting = "a mapping");

// True when `text` written as a plain scalar would be read by a YAML reader
// as something other than that same text (null, boolean, number, date,
// merge key, or a form the plain style cannot carry).
bool needs_quotes(std::string_view text);

// Writes one block mapping, key by key, in the order of the calls. Texts with
// a line feed become literal block scalars; other texts are plain unless
// needs_quotes says otherwise, then single-quoted, or double-quoted where
// single quotes cannot carry them. No line-width limit, UTF-8 kept as it is,
// no document markers. Every call throws an Error with the writer's message
// on failure (for instance text that is not valid UTF-8).
class MappingWriter {
public:
    MappingWriter();
    MappingWriter(const MappingWriter&) = delete;
    MappingWriter& operator=(const MappingWriter&) = delete;
    ~MappingWriter();

    void text(std::string_view key, std::string_view value);
    void integer(std::string_view key, std::int64_t value);
    // A block sequence of texts, or `[]` when empty.
    void texts(std::string_view key, const std::vector<std::string>& values);
    // Ends the document and returns its text (ending with a line feed).
    std::string finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace vorn::yaml

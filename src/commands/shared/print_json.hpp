#pragma once
// The one way a command prints a JSON document.
#include <ostream>

#include <nlohmann/json.hpp>

#include "tracker/json_codec.hpp"

namespace vorn::commands {

// Writes `value` pretty (two-space indent, members in insertion order) and one
// line break. The whole text is built before any of it is written, so a
// failure prints nothing; text that is not valid UTF-8 fails with the
// converter's error and no context of its own.
void print_json(std::ostream& out, const nlohmann::ordered_json& value);

// `json_text` (the text of JSON values) with DEL, the C1 controls and the bidi
// characters written as "\u" escapes, as print_json writes them: for a
// command that writes its JSON text piece by piece.
std::string escape_terminal_controls_in_json(std::string json_text);

// The same for a tracker record or a list of records, in their JSON form.
template <class T>
void print_json(std::ostream& out, const T& value) {
    print_json(out, tracker::json::to_json_value(value));
}

}  // namespace vorn::commands

#include "commands/shared/print_json.hpp"

#include <string>

#include <fmt/core.h>

#include "util/error.hpp"
#include "util/terminal.hpp"
#include "util/text.hpp"

namespace vorn::commands {

// The JSON printer escapes the C0 controls; DEL, the C1 controls and the bidi
// characters it writes as they are, and a terminal would act on them. In a
// JSON text they can only stand inside strings, where "\u" escapes mean the
// same characters to any reader.
std::string escape_terminal_controls_in_json(std::string text) {
    std::size_t pos = 0;
    for (; pos < text.size(); ++pos) {
        const auto b = static_cast<unsigned char>(text[pos]);
        // The lead bytes of DEL, the C1 controls (C2), the Arabic letter mark
        // (D8) and the other bidi characters (E2).
        if (b == 0x7F || b == 0xC2 || b == 0xD8 || b == 0xE2) break;
    }
    if (pos == text.size()) return text;
    std::string out(text, 0, pos);
    out.reserve(text.size() + 64);
    while (pos < text.size()) {
        const text::Char ch = text::char_at(text, pos);
        if (ch.value != '\n' && terminal::needs_escape(ch.value))
            out += fmt::format("\\u{:04x}", static_cast<unsigned>(ch.value));
        else out.append(text, pos, ch.length);
        pos += ch.length;
    }
    return out;
}

void print_json(std::ostream& out, const nlohmann::ordered_json& value) {
    std::string text;
    try {
        text = tracker::json::dump_text(value, 2);
    } catch (const nlohmann::ordered_json::exception& e) {
        throw Error(e.what());
    }
    out << escape_terminal_controls_in_json(std::move(text)) << '\n';
}

}  // namespace vorn::commands

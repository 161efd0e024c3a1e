#include "commands/shared/print_json.hpp"

#include <string>

#include "util/error.hpp"

namespace vorn::commands {

void print_json(std::ostream& out, const nlohmann::ordered_json& value) {
    std::string text;
    try {
        text = tracker::json::dump_text(value, 2);
    } catch (const nlohmann::ordered_json::exception& e) {
        throw Error(e.what());
    }
    out << text << '\n';
}

}  // namespace vorn::commands

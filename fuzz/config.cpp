// Any bytes as a configuration (or instance) file. A text the reader refuses
// fails as the program's Error; a text it accepts is written back by the same
// rules `config set` and `auth login` use, and that text reads back as the
// same four values.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.hpp"
#include "config/config.hpp"
#include "util/error.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using vorn::config::Config;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Config config;
    try {
        config = Config::parse(text);
    } catch (const vorn::Error&) {
        return 0;
    }
    std::string written;
    try {
        written = config.serialize();
    } catch (const vorn::Error& e) {
        vorn::fuzz::broken("a configuration that was read cannot be written back", e.what());
    }
    Config again;
    try {
        again = Config::parse(written);
    } catch (const vorn::Error& e) {
        vorn::fuzz::broken("a written configuration does not read back", written + "\n" + e.what());
    }
    if (again.url != config.url || again.token.expose() != config.token.expose() ||
        again.default_sprint != config.default_sprint || again.board_name != config.board_name) {
        vorn::fuzz::broken("a written configuration reads back different", written);
    }
    return 0;
}

// Any bytes as the default pointer file. A text the reader refuses fails as
// the program's Error; a name it reads is written back (as `auth use` does)
// and reads back as the same name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.hpp"
#include "config/instances.hpp"
#include "util/error.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using vorn::config::instances::DefaultPointer;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    DefaultPointer pointer;
    try {
        pointer = DefaultPointer::parse(text);
    } catch (const vorn::Error&) {
        return 0;
    }
    std::string written;
    try {
        written = pointer.serialize();
    } catch (const vorn::Error& e) {
        vorn::fuzz::broken("a default pointer that was read cannot be written back", e.what());
    }
    try {
        if (DefaultPointer::parse(written).name != pointer.name)
            vorn::fuzz::broken("a written default pointer reads back different", written);
    } catch (const vorn::Error& e) {
        vorn::fuzz::broken("a written default pointer does not read back", written + "\n" + e.what());
    }
    return 0;
}

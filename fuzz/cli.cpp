// Any argument vector through the whole command tree. The input's first byte
// chooses which fallback variables are set (and whether they are empty); the
// rest, split at NUL bytes, is the argument vector.
//
// The parser runs before the program can report errors, so anything escaping
// it would end the program as a crash: it must yield a parsed line or an exit
// (help or version on standard output with status 0, a usage error or a bare
// group's help on standard error with status 2), its text whole.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "check.hpp"
#include "cli/cli.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t flags = data[0];
    std::map<std::string, std::string> env;
    if (flags & 1) env["VORNCTL_CONFIG"] = (flags & 4) ? "" : "fuzz.yml";
    if (flags & 2) env["VORNCTL_INSTANCE"] = (flags & 8) ? "" : "work";

    std::vector<std::string> args;
    if (size > 1) {
        const char* p = reinterpret_cast<const char*>(data) + 1;
        const char* end = reinterpret_cast<const char*>(data) + size;
        std::string current;
        for (; p != end; ++p) {
            if (*p == '\0') {
                args.push_back(std::move(current));
                current.clear();
            } else {
                current.push_back(*p);
            }
        }
        args.push_back(std::move(current));
    }

    const auto result = vorn::cli::Cli::parse_from(args, env);
    if (const auto* exit = std::get_if<vorn::cli::ParseExit>(&result)) {
        if (exit->status != 0 && exit->status != 2) vorn::fuzz::broken("a parse exit with another status", exit->text);
        if (exit->to_stderr != (exit->status == 2)) vorn::fuzz::broken("a parse exit on the wrong stream", exit->text);
        if (exit->text.empty() || exit->text.back() != '\n')
            vorn::fuzz::broken("a parse exit text that does not end its line", exit->text);
    }
    return 0;
}

#pragma once
// A broken property in a fuzz target: says which and stops, so that libFuzzer
// keeps the input as a crash.
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace vorn::fuzz {

[[noreturn]] inline void broken(std::string_view what, std::string_view detail = {}) {
    std::fprintf(stderr, "fuzz property broken: %.*s\n%.*s\n", static_cast<int>(what.size()), what.data(),
                 static_cast<int>(detail.size()), detail.data());
    std::abort();
}

}  // namespace vorn::fuzz

#include <cstdio>
#include <iostream>

#include <curl/curl.h>

#include "build_info.hpp"
#include "util/error.hpp"

int main(int argc, char** argv) {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        std::fputs("HTTP client cannot be initialised: curl_global_init failed\n", stderr);
        return 101;
    }
    // The command-line grammar and dispatcher take over here once they exist.
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--version" || a == "-V") {
            std::printf("vorn %s (%s built %s)\n", vorn::build::release, vorn::build::build_id,
                        vorn::build::build_time);
            return 0;
        }
    }
    std::fputs("usage: vorn [OPTIONS] <COMMAND>\n", stderr);
    return 2;
}

#include <cstdio>
#include <iostream>

#include <curl/curl.h>

#include "build_info.hpp"
#include "cli/cli.hpp"
#include "util/error.hpp"

int main(int argc, char** argv) {
    // Help, version and usage errors end the process inside the parse, before
    // anything is set up.
    vorn::cli::set_build_identity(vorn::build::release, vorn::build::build_id, vorn::build::build_time);
    const vorn::cli::Cli cli = vorn::cli::Cli::parse(argc, argv);

    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        std::fputs("HTTP client cannot be initialised: curl_global_init failed\n", stderr);
        return 101;
    }
    // The dispatcher takes over here once it exists; completions need nothing else.
    if (const auto* c = std::get_if<vorn::cli::Commands::Completions>(&cli.commands.value)) {
        vorn::cli::write_completions(c->args.shell, std::cout);
        std::cout.flush();
        if (!std::cout) {
            std::fputs(vorn::render_report(vorn::Error("write the completion script to standard output")).c_str(),
                       stderr);
            return 1;
        }
        return 0;
    }
    return 0;
}

/*
 * Makes an existing instance the default by writing the default pointer; an unknown name fails
 * with a hint, and a dry run only names the pointer file it would write.
 */
#include <fmt/core.h>

#include "commands/auth/auth.hpp"
#include "config/instances.hpp"
#include "util/error.hpp"

namespace vorn::commands::auth::use_cmd {

void run(std::string_view name, bool dry_run, bool quiet, std::ostream& out, const vorn::Env& env) {
    const auto store = vorn::config::instances::Instances::on_disk(env);
    if (!store.instance_exists(name))
        throw make_error(
            "instance '{}' does not exist; run `vorn auth login --base-url <url>` first or `vorn auth list` to see "
            "what's available",
            name);
    // The dry run returns before the write; quiet silences even the preview.
    if (dry_run) {
        if (!quiet)
            out << fmt::format("DRY-RUN: would set default instance to '{}' (write {})\n", name,
                               store.default_pointer_path().string());
        return;
    }
    store.write_default_pointer(name);
    if (!quiet) out << fmt::format("Default instance is now '{}'.\n", name);
}

}  // namespace vorn::commands::auth::use_cmd

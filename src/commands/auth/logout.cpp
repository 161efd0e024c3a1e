/*
 * Removes a stored instance, either the one named or else the default one, and will not remove the
 * default unless forced. Every check (a name can be found, the instance exists, whether it is the
 * default) runs before any change. A dry run only prints what would go. Otherwise the instance is
 * deleted first, then the default pointer is cleared if it named that instance.
 */
#include <fmt/core.h>

#include "commands/auth/auth.hpp"
#include "config/instances.hpp"
#include "util/error.hpp"

namespace vorn::commands::auth::logout {

void run(const std::optional<std::string>& name, bool force, bool dry_run, bool quiet, std::ostream& out,
         const vorn::Env& env) {
    const auto store = vorn::config::instances::Instances::on_disk(env);
    std::string target;
    if (name) {
        target = *name;
    } else if (auto default_name = store.read_default_pointer()) {
        target = std::move(*default_name);
    } else {
        throw Error("no instance name supplied and no default set; pass a name or run `vorn auth list`");
    }
    if (!store.instance_exists(target)) throw make_error("instance '{}' does not exist", target);

    // The pointer is read again here because an explicitly named instance may still be the
    // default.
    const auto default_name = store.read_default_pointer();
    const bool is_default = default_name && *default_name == target;
    if (is_default && !force)
        throw make_error(
            "'{}' is the default instance; switch the default with `vorn auth use <other>` first or pass `--force`",
            target);

    if (dry_run) {
        if (!quiet)
            out << fmt::format("DRY-RUN: would delete {}{}\n", store.instance_path(target).string(),
                               is_default ? " and clear the default pointer" : "");
        return;
    }
    store.delete_instance(target);
    // The instance is already gone at this point, so a failure to clear the pointer is reported
    // with both facts rather than as a plain error.
    if (is_default) {
        try {
            store.clear_default_pointer();
        } catch (const Error& e) {
            throw make_error("instance '{}' removed but failed to clear default pointer: {}", target, e.message());
        }
    }
    if (!quiet) {
        out << fmt::format("Removed instance '{}'.\n", target);
        if (is_default) out << "(Was the default; no instance is currently default.)\n";
    }
}

}  // namespace vorn::commands::auth::logout

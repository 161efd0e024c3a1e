/*
 * Lists the saved instances from the on-disk store and marks the one the default pointer names.
 * The output is a JSON array of name/default pairs, a hint to log in when there are no instances,
 * or a two-column table drawn by the renderer the caller passes in.
 */
#include <nlohmann/json.hpp>

#include "commands/auth/auth.hpp"
#include "commands/shared/print_json.hpp"
#include "config/instances.hpp"
#include "util/error.hpp"

namespace vorn::commands::auth::list {

void run(bool json, std::ostream& out, const TableRenderer& render_table, const vorn::Env& env) {
    const auto store = vorn::config::instances::Instances::on_disk(env);
    const auto names = with_context("list instances", [&] { return store.list(); });
    const auto default_name = with_context("read default", [&] { return store.read_default_pointer(); });
    // When no default pointer exists, no name is marked as default.
    const auto is_default = [&](const std::string& name) { return default_name && *default_name == name; };

    // The JSON branch runs before the empty check, so an empty store prints an empty array rather
    // than the hint.
    if (json) {
        auto items = nlohmann::ordered_json::array();
        for (const auto& name : names) items.push_back({{"name", name}, {"default", is_default(name)}});
        print_json(out, items);
        return;
    }
    if (names.empty()) {
        out << "No instances. Run `vorn auth login --base-url <url>`.\n";
        return;
    }
    std::vector<std::vector<std::string>> rows;
    // Example: with default "work" and names "home" and "work", the rows are {"", "home"} and
    // {"*", "work"}.
    for (const auto& name : names) rows.push_back({is_default(name) ? "*" : "", name});
    render_table(out, {"DEFAULT", "NAME"}, rows);
}

}  // namespace vorn::commands::auth::list

/*
 * show prints the configuration masked and view prints it raw. set changes one field, saves the
 * whole record to the source it came from, then confirms with that source's label.
 */
#include "commands/config/config_commands.hpp"

namespace vorn::commands::config {

void show::run(const vorn::config::Config& config, std::ostream& out) { config.print_masked(out); }

void view::run(const vorn::config::Config& config, std::ostream& out) { config.print_raw(out); }

void set::run(std::string_view key, std::string_view value, vorn::config::Config& config,
              const vorn::config::ConfigSource& source, std::ostream& out, const vorn::Env& env) {
    config.set_value(key, value);
    config.save_to(source, env);
    out << "Set " << key << " in " << source.label() << '\n';
}

}  // namespace vorn::commands::config

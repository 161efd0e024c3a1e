#include "commands/project/project.hpp"
#include "commands/shared/not_available.hpp"

namespace vorn::commands::project {

void show(const cli::ProjectShowArgs&, const Context&) { not_available("project"); }

}  // namespace vorn::commands::project

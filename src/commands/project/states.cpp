#include "commands/project/project.hpp"
#include "commands/shared/not_available.hpp"

namespace vorn::commands::project {

void states(const cli::ProjectStatesArgs&, const Context&) { not_available("project"); }

}  // namespace vorn::commands::project

#include "commands/project/project.hpp"
#include "commands/shared/not_available.hpp"

namespace vorn::commands::project {

void vcs(const cli::ProjectVcsArgs&, const Context&) { not_available("project"); }

}  // namespace vorn::commands::project

#include "commands/sprint/sprint.hpp"
#include "commands/shared/not_available.hpp"

namespace vorn::commands::sprint {

void list(const cli::SprintListArgs&, const Context&) { not_available("sprint"); }

}  // namespace vorn::commands::sprint

#include "commands/sprint/sprint.hpp"
#include "commands/shared/not_available.hpp"

namespace vorn::commands::sprint {

void current(const cli::SprintCurrentArgs&, const Context&) { not_available("sprint"); }

}  // namespace vorn::commands::sprint

#include "commands/sprint/sprint.hpp"
#include "commands/shared/not_available.hpp"

namespace vorn::commands::sprint {

void update(const cli::SprintUpdateArgs&, const Context&) { not_available("sprint"); }

}  // namespace vorn::commands::sprint

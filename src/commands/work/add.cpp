#include "commands/work/work.hpp"
#include "commands/shared/not_available.hpp"

namespace vorn::commands::work {

void add(const cli::WorkAddArgs&, const Context&) { not_available("work"); }

}  // namespace vorn::commands::work

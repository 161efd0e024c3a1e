#include "commands/work/work.hpp"
#include "commands/shared/not_available.hpp"

namespace vorn::commands::work {

void list(const cli::WorkListArgs&, const Context&) { not_available("work"); }

}  // namespace vorn::commands::work

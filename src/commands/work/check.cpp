#include "commands/work/work.hpp"
#include "commands/shared/not_available.hpp"

namespace vorn::commands::work {

void check(const cli::WorkCheckArgs&, const Context&) { not_available("work"); }

}  // namespace vorn::commands::work

#include "commands/work/work.hpp"
#include "commands/shared/not_available.hpp"

namespace vorn::commands::work {

void delete_work(const cli::WorkDeleteArgs&, const Context&) { not_available("work"); }

}  // namespace vorn::commands::work

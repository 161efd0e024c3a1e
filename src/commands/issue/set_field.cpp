#include "commands/issue/issue.hpp"
#include "commands/shared/not_available.hpp"

namespace vorn::commands::issue {

void set_field(const cli::IssueSetFieldArgs&, const Context&) { not_available("issue"); }

}  // namespace vorn::commands::issue

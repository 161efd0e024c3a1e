#include "commands/issue/issue.hpp"
#include "commands/shared/not_available.hpp"

namespace vorn::commands::issue {

void set_state(const cli::IssueSetStateArgs&, const Context&) { not_available("issue"); }

}  // namespace vorn::commands::issue

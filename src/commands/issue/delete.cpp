#include "commands/issue/issue.hpp"
#include "commands/shared/not_available.hpp"

namespace vorn::commands::issue {

void delete_issue(const cli::IssueDeleteArgs&, const Context&) { not_available("issue"); }

}  // namespace vorn::commands::issue

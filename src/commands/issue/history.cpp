#include "commands/issue/issue.hpp"
#include "commands/shared/not_available.hpp"

namespace vorn::commands::issue {

void history(const cli::IssueHistoryArgs&, const Context&) { not_available("issue"); }

}  // namespace vorn::commands::issue

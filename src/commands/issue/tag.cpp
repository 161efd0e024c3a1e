#include "commands/issue/issue.hpp"
#include "commands/shared/not_available.hpp"

namespace vorn::commands::issue {

void tag_add(const cli::IssueTagAddArgs&, const Context&) { not_available("issue"); }
void tag_remove(const cli::IssueTagRemoveArgs&, const Context&) { not_available("issue"); }

}  // namespace vorn::commands::issue

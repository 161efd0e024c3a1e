#include "commands/issue/issue.hpp"
#include "commands/shared/not_available.hpp"

namespace vorn::commands::issue {

void link(const cli::IssueLinkArgs&, const Context&) { not_available("issue"); }
void unlink(const cli::IssueLinkArgs&, const Context&) { not_available("issue"); }

}  // namespace vorn::commands::issue

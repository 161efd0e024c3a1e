#include "commands/issue/issue.hpp"
#include "commands/shared/not_available.hpp"

namespace vorn::commands::issue {

void attachment_list(const cli::IssueAttachmentListArgs&, const Context&) { not_available("issue"); }
void attachment_add(const cli::IssueAttachmentAddArgs&, const Context&) { not_available("issue"); }
void attachment_get(const cli::IssueAttachmentGetArgs&, const Context&) { not_available("issue"); }
void attachment_remove(const cli::IssueAttachmentRemoveArgs&, const Context&) { not_available("issue"); }

}  // namespace vorn::commands::issue

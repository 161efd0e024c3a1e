#include "commands/article/article.hpp"
#include "commands/shared/not_available.hpp"

namespace vorn::commands::article {

void inspect(const cli::ArticleInspectArgs&, const Context&) { not_available("article"); }

}  // namespace vorn::commands::article

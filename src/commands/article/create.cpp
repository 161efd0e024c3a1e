#include "commands/article/article.hpp"
#include "commands/shared/not_available.hpp"

namespace vorn::commands::article {

void create(const cli::ArticleCreateArgs&, const Context&) { not_available("article"); }

}  // namespace vorn::commands::article

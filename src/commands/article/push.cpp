#include "commands/article/article.hpp"
#include "commands/shared/not_available.hpp"

namespace vorn::commands::article {

void push(const cli::ArticlePushArgs&, const Context&) { not_available("article"); }

}  // namespace vorn::commands::article

#include "cli/cli.hpp"
namespace vorn::cli {
void write_completions(Shell, std::ostream&) {}
}

/*
 * Fails a command family this build lacks, with an error naming it.
 */
#include "commands/shared/not_available.hpp"

#include "util/error.hpp"

namespace vorn::commands {

void not_available(std::string_view family) {
    throw make_error("'vorn {}' is not available in this build", family);
}

}  // namespace vorn::commands

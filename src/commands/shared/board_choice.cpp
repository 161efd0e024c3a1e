/*
 * Chooses a board name from the flag, then the configuration, else fails.
 */
#include "commands/shared/board_choice.hpp"

#include "util/error.hpp"
#include "util/text.hpp"

namespace vorn::commands {

std::string pick_board(const config::Config& cfg, const std::optional<std::string>& board) {
    // A blank --board such as "  " falls through to the configured board.
    if (board && !text::trim_space(*board).empty()) return *board;
    if (!cfg.board_name.empty()) return cfg.board_name;
    throw Error("no board specified: pass --board <name> or set `config set board <name>`");
}

}  // namespace vorn::commands

#pragma once
// Which agile board a board-related command works on.
#include <optional>
#include <string>

#include "config/config.hpp"

namespace vorn::commands {

// The `--board` text when it is given and not blank, exactly as typed (its
// blanks kept); else the configured board when it is not empty (only
// emptiness counts: a configured board of blanks is taken as it is); else
// fails with "no board specified: pass --board <name> or set `config set board <name>`".
// Sends nothing.
std::string pick_board(const config::Config& cfg, const std::optional<std::string>& board);

}  // namespace vorn::commands

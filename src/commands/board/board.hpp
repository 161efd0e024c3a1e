#pragma once
// `vorn board list`: the tracker's agile boards as a table or JSON.
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/args/board.hpp"
#include "commands/context.hpp"
#include "tracker/client.hpp"
#include "tracker/models/boards_sprints.hpp"

namespace vorn::commands::board {

// The table "BOARD NAME" | "ID", one row per board in the given order.
std::string boards_table_text(const std::vector<tracker::models::AgileBoard>& boards,
                              std::optional<std::size_t> terminal_width);

// `board list` against a ready client.
void list(const cli::BoardListArgs& args, const tracker::Client& client, const Context& ctx);

// The family's entry: the active configuration, the client rule, then the
// subcommand.
void run(const cli::BoardCommands& command, const Context& ctx);

}  // namespace vorn::commands::board

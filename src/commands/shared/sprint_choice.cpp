/*
 * Picks a sprint name in three steps: the flag, the configured default, then the board's current
 * sprint. Only the last step sends a request.
 */
#include "commands/shared/sprint_choice.hpp"

#include "tracker/api/boards_sprints.hpp"
#include "tracker/sprint_resolution.hpp"
#include "util/error.hpp"
#include "util/text.hpp"

namespace vorn::commands {

std::string resolve_sprint(const tracker::Client& client, const config::Config& cfg, const std::string& board,
                           const std::optional<std::string>& sprint) {
    if (sprint && !text::trim_space(*sprint).empty()) return *sprint;
    if (!cfg.default_sprint.empty()) return cfg.default_sprint;
    const auto board_sprints = with_context("list sprints",
                                            [&] { return tracker::api::list_board_sprints(client, board); });
    // A sprint is picked from the listed sprints and the board's current id; a null result, as for
    // a board without sprints, raises the error below.
    const tracker::models::Sprint* current =
        tracker::sprint_resolution::board_current_sprint_now(board_sprints.sprints, board_sprints.current_id);
    if (!current) {
        throw make_error("could not determine current sprint for board '{}' (no sprints found); pass --sprint <name>",
                         board);
    }
    return current->name;
}

}  // namespace vorn::commands

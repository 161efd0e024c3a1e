#pragma once
// Which sprint of a board a command works on when the user may name none.
#include <optional>
#include <string>

#include "config/config.hpp"
#include "tracker/client.hpp"

namespace vorn::commands {

// The `--sprint` text when it is given and not blank, exactly as typed; else
// the configured default sprint when it is not empty (only emptiness counts);
// else the board's current sprint, which reads the board's sprints (failure:
// "list sprints" over the tracker's error). A board without sprints fails with
// "could not determine current sprint for board '{}' (no sprints found); pass --sprint <name>".
std::string resolve_sprint(const tracker::Client& client, const config::Config& cfg, const std::string& board,
                           const std::optional<std::string>& sprint);

}  // namespace vorn::commands

#pragma once
// Agile boards and their sprints: finding a board by its name, reading all of
// a board's sprints page by page, and creating or changing a sprint.
//
// Names compare byte for byte (letter case counts, nothing trimmed) and the
// first match in the tracker's order wins. Every operation throws ApiError.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "tracker/api_error.hpp"
#include "tracker/client.hpp"
#include "tracker/models/boards_sprints.hpp"

namespace vorn::tracker::api {

// Every agile board of the tracker, in the tracker's order (id and name), read
// in pages of 100.
std::vector<models::AgileBoard> list_boards(const Client& client);

// The first board whose name equals `board_name`, with the sprint it names as
// current; ApiError::BoardNotFound when none does. Every board is looked at,
// in pages of 100.
models::AgileBoard resolve_board(const Client& client, std::string_view board_name);

// Every sprint of the board, pages of 100 in the order delivered. The pages do
// not ask for `archived`, so it reads false here.
std::vector<models::Sprint> fetch_all_sprints(const Client& client, std::string_view board_id);

// A board's sprints and the id of the sprint the board names as current
// (empty: it names none). That sprint, when listed, is flagged isCurrent.
struct BoardSprints {
    std::vector<models::Sprint> sprints;
    std::string current_id;
};
BoardSprints list_board_sprints(const Client& client, std::string_view board_name);

// Creates a sprint on the named board. The name travels as given; a blank one
// is refused ("sprint name is required") before any request. Create and update
// return the tracker's answer, flagged isCurrent when the board names it.
models::Sprint create_sprint(const Client& client, std::string_view board_name, std::string_view sprint_name,
                             std::optional<models::Millis> start, std::optional<models::Millis> finish);

// Changes the first sprint named `sprint_name` on the named board: only the
// members given are sent (an empty new name is sent as ""). With none given,
// ApiError::Invalid before any request; no such sprint, ApiError::SprintNotFound.
models::Sprint update_sprint(const Client& client, std::string_view board_name, std::string_view sprint_name,
                             const std::optional<std::string>& new_name, std::optional<models::Millis> start,
                             std::optional<models::Millis> finish);

// {"name", "start", "finish"}, each only when given, in that order.
nlohmann::ordered_json build_sprint_body(const std::optional<std::string>& name, std::optional<models::Millis> start,
                                         std::optional<models::Millis> finish);

// The first sprint whose name equals `name`, or none.
std::optional<models::Sprint> find_sprint_by_name(std::vector<models::Sprint> sprints, std::string_view name);

}  // namespace vorn::tracker::api

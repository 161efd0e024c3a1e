/*
 * Finds agile boards by name, reads all of a board's sprints through read_whole, and has
 * sprint_resolution mark the sprint the board names as current. Create and update build and encode
 * the JSON body first, so that bad input fails before any request. They then resolve the board,
 * and an update also finds its sprint among all of the board's sprints. post_sprint sends the
 * single POST. Only resolve_board asks for currentSprint(id), so only the boards it returns carry
 * the current sprint.
 */
#include "tracker/api/boards_sprints.hpp"

#include <utility>

#include <fmt/core.h>

#include "util/text.hpp"
#include "tracker/api/common.hpp"
#include "tracker/api/custom_fields.hpp"
#include "tracker/api/json_requests.hpp"
#include "tracker/api/paging.hpp"
#include "tracker/api_path.hpp"
#include "tracker/sprint_resolution.hpp"

namespace vorn::tracker::api {

namespace {

// The answers of create and update are read with kSprintFields, `archived`
// included; the pages do not ask for it. The answer is marked current as the
// board read before the write names it, as the sprint reads are.
models::Sprint post_sprint(const Client& client, const models::AgileBoard& board, const std::string& path,
                           const std::string& text) {
    // The answer is decoded with the fields named in the path; a failure comes out of call.
    auto sprint = call([&] { return post_json_text<models::Sprint>(client, path, text); });
    // When the board names no current sprint, the answer is returned as it was decoded.
    if (board.currentSprint) sprint_resolution::mark_named_current(sprint, board.currentSprint->id);
    return sprint;
}

}  // namespace

std::vector<models::AgileBoard> list_boards(const Client& client) {
    return read_whole<models::AgileBoard>(client, "/api/agiles?fields=id,name", "board");
}

models::AgileBoard resolve_board(const Client& client, std::string_view board_name) {
    // Beyond list_boards' fields, this asks for currentSprint(id), which post_sprint and
    // list_board_sprints need.
    auto boards = read_whole<models::AgileBoard>(client, "/api/agiles?fields=id,name,currentSprint(id)", "board");
    for (auto& board : boards) {
        // The match is moved out of the local list, which is dropped on return.
        if (board.name == board_name) return std::move(board);
    }
    throw ApiError(ApiError::BoardNotFound{std::string(board_name)});
}

std::vector<models::Sprint> fetch_all_sprints(const Client& client, std::string_view board_id) {
    return read_whole<models::Sprint>(client,
                                      fmt::format("/api/agiles/{}/sprints?fields=id,name,isCurrent,start,finish",
                                                  segment(board_id)),
                                      "sprint");
}

BoardSprints list_board_sprints(const Client& client, std::string_view board_name) {
    const auto board = resolve_board(client, board_name);
    // A board without a current sprint gives a default SprintRef, so current_id is empty.
    BoardSprints result{fetch_all_sprints(client, board.id), board.currentSprint.value_or(models::SprintRef{}).id};
    for (auto& sprint : result.sprints) sprint_resolution::mark_named_current(sprint, result.current_id);
    return result;
}

models::Sprint create_sprint(const Client& client, std::string_view board_name, std::string_view sprint_name,
                             std::optional<models::Millis> start, std::optional<models::Millis> finish) {
    // Only the blank check uses the trimmed name: "  " is refused, but " Sprint 1 " is sent with
    // its spaces.
    if (text::trim_space(sprint_name).empty()) throw ApiError::invalid("sprint name is required");
    // Text that cannot be sent is refused before the board lookup goes out.
    const std::string body = detail::json_body(build_sprint_body(std::string(sprint_name), start, finish));
    const auto board = resolve_board(client, board_name);
    return post_sprint(client, board, fmt::format("/api/agiles/{}/sprints?fields={}", segment(board.id), kSprintFields),
                       body);
}

models::Sprint update_sprint(const Client& client, std::string_view board_name, std::string_view sprint_name,
                             const std::optional<std::string>& new_name, std::optional<models::Millis> start,
                             std::optional<models::Millis> finish) {
    if (!new_name && !start && !finish) {
        throw ApiError::invalid("nothing to update: pass at least one of --name, --start, --finish");
    }
    // Encoded before resolve_board, so text that is not valid UTF-8 fails without any request.
    const std::string body = detail::json_body(build_sprint_body(new_name, start, finish));
    const auto board = resolve_board(client, board_name);
    // All sprints are read and the first one whose name matches exactly wins.
    auto sprint = find_sprint_by_name(fetch_all_sprints(client, board.id), sprint_name);
    if (!sprint) throw ApiError(ApiError::SprintNotFound{std::string(sprint_name), std::string(board_name)});
    // The path names both the board and the sprint, and the answer again asks for kSprintFields.
    return post_sprint(client, board,
                       fmt::format("/api/agiles/{}/sprints/{}?fields={}", segment(board.id), segment(sprint->id),
                                   kSprintFields),
                       body);
}

nlohmann::ordered_json build_sprint_body(const std::optional<std::string>& name, std::optional<models::Millis> start,
                                         std::optional<models::Millis> finish) {
    auto body = nlohmann::ordered_json::object();
    // A new name that is present but empty is still sent, as "".
    if (name) body["name"] = *name;
    if (start) body["start"] = *start;
    if (finish) body["finish"] = *finish;
    return body;
}

// Taking the list by value lets the match be moved out rather than copied; update_sprint passes in
// the freshly fetched list.
std::optional<models::Sprint> find_sprint_by_name(std::vector<models::Sprint> sprints, std::string_view name) {
    for (auto& sprint : sprints) {
        if (sprint.name == name) return std::move(sprint);
    }
    return std::nullopt;
}

}  // namespace vorn::tracker::api

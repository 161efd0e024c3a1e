#pragma once
// Changing issues: create, update, delete, comment, apply a command of the
// tracker's command language, move issues into a sprint, and the daily sync
// (log time, comment, set the state) that reports how far it got.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "util/error.hpp"
#include "tracker/api_error.hpp"
#include "tracker/client.hpp"
#include "tracker/models/issues.hpp"

namespace vorn::tracker::api {

// What the issue-create command asks for.
struct CreateIssueRequest {
    std::string project{};  // the project's short name as the user gave it
    std::string summary{};
    std::string description{};                // empty: no description
    std::optional<std::string> issue_type{};  // value for the field "Type"
    std::optional<std::string> assignee{};    // login for the field "Assignee"
};

// Creates the issue in the project with that short name. Invalid "summary is
// required" / "project short name is required" (blank after trimming) before
// any request; "project '{}' not found" when no project has that short name.
models::Issue create_issue(const Client& client, const CreateIssueRequest& request);

// The "customFields" entries of a new issue: the Type entry, then the Assignee
// entry, each only when its text is not blank (sent trimmed).
nlohmann::ordered_json build_create_custom_fields(const CreateIssueRequest& request);

// Replaces the summary and/or description (each sent only when given, empty included).
models::Issue update_issue(const Client& client, std::string_view issue_id, const std::optional<std::string>& summary,
                           const std::optional<std::string>& description);

void delete_issue(const Client& client, std::string_view issue_id);

// Adds a comment; the answer is not read, so any 2xx answer is success.
void add_comment(const Client& client, std::string_view issue_id, std::string_view text);

// Applies a command to the issues, in the given order (duplicates kept).
void apply_command(const Client& client, std::string_view command, const std::vector<std::string>& issue_ids);
void apply_command_one(const Client& client, std::string_view command, std::string_view issue_id);

// Moves the issues into the named sprint of the named board. Invalid "board
// name is required", "sprint name is required", "at least one issue id is
// required", checked in that order before any request.
void set_issues_sprint(const Client& client, const std::vector<std::string>& issue_ids, std::string_view board,
                       std::string_view sprint);

// A daily sync that stopped: the steps done before the failing one (they stay
// done on the tracker) and the failing step's error. Its text is that error's.
class DailySyncError : public Error {
public:
    DailySyncError(std::vector<std::string> done, ApiError error);
    const std::vector<std::string>& done() const noexcept { return done_; }
    const ApiError& error() const noexcept { return error_; }

private:
    std::vector<std::string> done_;
    ApiError error_;
};

// Logs `minutes` (when not 0) with the work text, or else the comment text;
// then adds the comment (when not empty); then sets the state (when not
// empty). Returns one text per step done: "logged {} minutes", "added
// comment", "set state to {}". Throws DailySyncError at the first failure.
// `step_done`, when given, receives the texts of the steps done so far after
// each step, so that a run cut short by a signal can say how far it got.
std::vector<std::string> daily_sync(const Client& client, std::string_view issue_id, std::uint32_t minutes,
                                    std::string_view comment, std::string_view state, std::string_view work,
                                    const std::function<void(const std::vector<std::string>&)>& step_done = nullptr);

}  // namespace vorn::tracker::api

/*
 * Builds request bodies as ordered JSON, turns them into text through detail::json_body and sends
 * them through call, with POST for changes and DELETE for removal. create_issue checks its
 * arguments and the body text before it looks up the project's id, and posts only after that.
 * Moving issues into a sprint is done by building a command and sending it through apply_command.
 * daily_sync runs up to three steps in a fixed order and records each finished step. It wraps the
 * first ApiError together with the steps done so far.
 */
#include "tracker/api/issues_write.hpp"

#include "tracker/api/projects_users.hpp"
#include "tracker/query.hpp"

#include <utility>

#include <fmt/core.h>

#include "tracker/api/attachments_work.hpp"
#include "tracker/api/custom_fields.hpp"
#include "util/text.hpp"
#include "tracker/api/json_requests.hpp"
#include "tracker/api_path.hpp"

namespace vorn::tracker::api {

namespace {

using Json = nlohmann::ordered_json;

// The answer of create and update is printed whole, description included.
constexpr std::string_view kIssueProjection =
    "idReadable,summary,description,customFields(name,value(login,fullName,presentation,name))";

// Text made only of spaces counts as blank.
bool blank(std::string_view text) { return text::trim_space(text).empty(); }

// A one-key object: single("name", "Bug") gives {"name":"Bug"}.
Json single(std::string_view name, std::string_view value) {
    Json object = Json::object();
    object[std::string(name)] = std::string(value);
    return object;
}

// ordered_json keeps the keys as name, $type, value in the sent text.
Json custom_field_entry(std::string_view name, std::string_view type, Json value) {
    Json entry = Json::object();
    entry["name"] = std::string(name);
    entry["$type"] = std::string(type);
    entry["value"] = std::move(value);
    return entry;
}

}  // namespace

Json build_create_custom_fields(const CreateIssueRequest& request) {
    Json fields = Json::array();
    // The value is sent trimmed, so "  Bug " becomes "Bug"; a given but blank value adds no entry.
    if (request.issue_type && !blank(*request.issue_type)) {
        fields.push_back(custom_field_entry("Type", "SingleEnumIssueCustomField",
                                            single("name", text::trim_space(*request.issue_type))));
    }
    if (request.assignee && !blank(*request.assignee)) {
        fields.push_back(custom_field_entry("Assignee", "SingleUserIssueCustomField",
                                            single("login", text::trim_space(*request.assignee))));
    }
    return fields;
}

models::Issue create_issue(const Client& client, const CreateIssueRequest& request) {
    if (blank(request.summary)) throw ApiError::invalid("summary is required");
    if (blank(request.project)) throw ApiError::invalid("project short name is required");
    Json body = Json::object();
    // ordered_json keeps a key at its first insertion, so the later assignment leaves "project"
    // first in the body.
    body["project"] = single("id", "");  // filled in below, in its place
    body["summary"] = request.summary;
    // An empty description is left out of the body rather than sent as "".
    if (!request.description.empty()) body["description"] = request.description;
    Json fields = build_create_custom_fields(request);
    if (!fields.empty()) body["customFields"] = std::move(fields);
    // Text that cannot be sent is refused before the project lookup goes out.
    detail::json_body(body);

    const models::Project project = get_project(client, request.project);
    body["project"] = single("id", project.id);
    // The text is built again because the project id has changed since the first check.
    const std::string text = detail::json_body(body);
    return call([&] {
        return post_json_text<models::Issue>(client, fmt::format("/api/issues?fields={}", kIssueProjection), text);
    });
}

models::Issue update_issue(const Client& client, std::string_view issue_id, const std::optional<std::string>& summary,
                           const std::optional<std::string>& description) {
    Json body = Json::object();
    // A given empty string is still sent. When neither value is given, the body "{}" is still
    // posted.
    if (summary) body["summary"] = *summary;
    if (description) body["description"] = *description;
    const std::string path = fmt::format("/api/issues/{}?fields={}", segment(issue_id), kIssueProjection);
    const std::string text = detail::json_body(body);
    return call([&] { return post_json_text<models::Issue>(client, path, text); });
}

void delete_issue(const Client& client, std::string_view issue_id) {
    const std::string path = fmt::format("/api/issues/{}", segment(issue_id));
    // The answer is not read.
    call([&] { client.delete_ignore(path); });
}

void add_comment(const Client& client, std::string_view issue_id, std::string_view text) {
    const std::string path = fmt::format("/api/issues/{}/comments?fields=id,text", segment(issue_id));
    const std::string body = detail::json_body(single("text", text));
    call([&] { client.post_ignore_text(path, body); });
}

void apply_command(const Client& client, std::string_view command, const std::vector<std::string>& issue_ids) {
    Json issues = Json::array();
    // Each id is wrapped as {"idReadable": id}, untrimmed. An empty list sends an empty "issues"
    // array.
    for (const std::string& id : issue_ids) issues.push_back(single("idReadable", id));
    Json body = Json::object();
    body["query"] = std::string(command);
    body["issues"] = std::move(issues);
    const std::string text = detail::json_body(body);
    call([&] { client.post_ignore_text("/api/commands", text); });
}

void apply_command_one(const Client& client, std::string_view command, std::string_view issue_id) {
    apply_command(client, command, {std::string(issue_id)});
}

void set_issues_sprint(const Client& client, const std::vector<std::string>& issue_ids, std::string_view board,
                       std::string_view sprint) {
    // The blank checks trim, so a name made only of spaces is refused here.
    if (blank(board)) throw ApiError::invalid("board name is required");
    if (blank(sprint)) throw ApiError::invalid("sprint name is required");
    if (issue_ids.empty()) throw ApiError::invalid("at least one issue id is required");
    apply_command(client, query::build_apply_sprint_command(board, sprint), issue_ids);
}

DailySyncError::DailySyncError(std::vector<std::string> done, ApiError error)
    : done_(std::move(done)), error_(std::move(error)) {
    // The error's chain and hint are copied into the members inherited from Error, so the sync
    // error reads the same as the step's own error.
    chain_ = error_.chain();
    hint_ = error_.hint();
}

std::vector<std::string> daily_sync(const Client& client, std::string_view issue_id, std::uint32_t minutes,
                                    std::string_view comment, std::string_view state, std::string_view work,
                                    const std::function<void(const std::vector<std::string>&)>& step_done) {
    std::vector<std::string> done;
    // Only an ApiError is wrapped. done can be moved into the error because the throw leaves the
    // sync, so nothing uses done after that.
    const auto step = [&](auto&& run, std::string text) {
        try {
            run();
        } catch (const ApiError& e) {
            throw DailySyncError(std::move(done), e);
        }
        done.push_back(std::move(text));
        if (step_done) step_done(done);
    };
    // These refusals carry an empty done list and come before any request.
    if (minutes == 0 && comment.empty() && state.empty())
        throw DailySyncError({}, ApiError::invalid("nothing to do: provide --minutes, --comment, or --state"));
    if (minutes != 0) {
        // The work text wins. With 30 minutes, no work text and the comment "fixed", the work item
        // gets "fixed" and the same comment is then added as a comment too.
        const std::string_view text = !work.empty() ? work : comment;
        if (text.empty())
            throw DailySyncError({}, ApiError::invalid("work log requires --work or --comment when --minutes is set"));
        step([&] { add_work_item(client, issue_id, minutes, text); }, fmt::format("logged {} minutes", minutes));
    }
    if (!comment.empty()) step([&] { add_comment(client, issue_id, comment); }, "added comment");
    // The state step runs last, so a failure here leaves the time and the comment already on the
    // tracker.
    if (!state.empty()) step([&] { update_state(client, issue_id, state); }, fmt::format("set state to {}", state));
    return done;
}

}  // namespace vorn::tracker::api

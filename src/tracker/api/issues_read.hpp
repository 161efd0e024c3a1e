#pragma once
// Reading issues: the searches behind the issue listings (one page, unpaged,
// all pages), the sprints of one issue, the in-depth inspection of one issue,
// its change history and its custom fields.
//
// Every operation sends GET requests one after another through the client
// (each retried by its rule) and throws ApiError: a failed request as
// ApiError::Client, a refused argument as ApiError::Invalid before anything
// is sent.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tracker/client.hpp"
#include "tracker/models/boards_sprints.hpp"
#include "tracker/models/issues.hpp"

namespace vorn::tracker::api {

// One page of a search: GET /api/issues?fields=...&query=<encoded>, then
// "&$top=" and "&$skip=" when given (0 included). Each issue then gets its
// sprints (id and name) by one request of its own; when that request fails
// the issue is kept without sprints and a warning is logged.
std::vector<models::Issue> fetch_issues_page(const Client& client, std::string_view query,
                                             std::optional<std::uint32_t> page_size,
                                             std::optional<std::uint32_t> offset);

// Every issue the search finds, read whole in pages of 100 (a request without
// a page size gets only the tracker's first few dozen), then the sprints of
// each as for fetch_issues_page.
std::vector<models::Issue> fetch_issues(const Client& client, std::string_view query);

// Every page of a search, in order, until a page holds fewer issues than
// `page_size`. A failing page fails the whole search. A page size of 0 is
// refused (no page could end the walk).
std::vector<models::Issue> fetch_issues_all(const Client& client, std::string_view query, std::uint32_t page_size);

// The same walk, handing each page (its issues with their sprints) to `take`
// before the next page is asked for, so that a caller keeps of each page only
// what it needs. Logs, fails and refuses a page size of 0 as fetch_issues_all.
void for_each_issue_page(const Client& client, std::string_view query, std::uint32_t page_size,
                         const std::function<void(std::vector<models::Issue>& page)>& take);

// The sprints of one issue (id, name, isCurrent, start, finish, archived),
// each with its board's current sprint: a sprint is current when the tracker
// flags it or its board names it.
std::vector<models::Sprint> list_issue_sprints(const Client& client, std::string_view issue_id);

// The issue with its description and custom fields, then its comments, work
// items, sprints and links. Only a failure of the issue itself fails; a side
// request that fails leaves its list empty and a text in `warnings`
// ("comments: ...", "work items: ...", "sprints: ...", "links: ...", and
// "links: skipped entry <n>: ..." for one unreadable link).
models::IssueInspect inspect_issue(const Client& client, std::string_view issue_id);

// The issue's newest `limit` changes, oldest first: asked newest first
// ("&reverse=true"), read in pages of 100 until `limit` are held, then turned
// around. `categories` (joined by ",", sent only when not empty), `start` and
// `end` filter on the tracker's side. The first page is always read; any
// failing page fails the whole call.
std::vector<models::Activity> list_issue_activities(const Client& client, std::string_view issue_id,
                                                    const std::vector<std::string>& categories,
                                                    std::optional<models::Millis> start,
                                                    std::optional<models::Millis> end, std::size_t limit);

// The issue's custom fields with their values in full ($type, name,
// presentation, login, minutes, text ...), in the tracker's order.
std::vector<models::CustomField> list_issue_custom_fields(const Client& client, std::string_view issue_id);

}  // namespace vorn::tracker::api

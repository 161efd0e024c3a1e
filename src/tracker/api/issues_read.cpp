/*
 * Builds GET paths from fixed field projections and an issue id or encoded query, sends them
 * through the client and decodes the answers into models. The searches decode the issues first and
 * then give each issue its sprints with one request per issue. The two paging walks move an offset
 * forward by the page size until a page comes back short. The inspection reads the issue itself
 * first and turns each later failure into warning text. Activities are asked for newest first, cut
 * to the limit and then turned around.
 */
#include "tracker/api/issues_read.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "util/log.hpp"
#include "tracker/api/common.hpp"
#include "tracker/api/json_requests.hpp"
#include "tracker/api/paging.hpp"
#include "tracker/api_error.hpp"
#include "tracker/api_path.hpp"
#include "tracker/json_codec.hpp"
#include "tracker/sprint_resolution.hpp"

namespace vorn::tracker::api {
namespace {

// The search projection. A custom field value asks for login, fullName, presentation and name at
// once, so one projection serves fields of different kinds.
constexpr std::string_view kSearchFields =
    "idReadable,summary,customFields(name,value(login,fullName,presentation,name)),assignee(fullName,login)";
// Only id and name for the sprints of listed issues. The fuller set below is used by
// list_issue_sprints alone.
constexpr std::string_view kListedSprintFields = "id,name";
// An issue's sprints as the views show them. The tracker's sprints need not
// carry a current flag; the board names its current sprint, so each sprint's
// board is asked for that one.
constexpr std::string_view kIssueSprintFields = "id,name,isCurrent,start,finish,archived,agile(currentSprint(id))";
// Over the search projection it adds the description and the value's minutes.
constexpr std::string_view kInspectFields =
    "idReadable,summary,description,customFields(name,value(login,fullName,presentation,name,minutes))";
constexpr std::string_view kCommentFields = "id,created,updated,text,author(login,fullName)";
constexpr std::string_view kWorkItemFields = "date,duration(minutes,presentation),author(login,fullName),text";
constexpr std::string_view kLinkFields =
    "linkType(name,localizedName,sourceToTarget,targetToSource,directed),issues(idReadable,summary,resolved)";
// An added or removed item may be a value, a tag, an issue (idReadable) or a
// user (fullName, login): each is asked for what names it.
constexpr std::string_view kActivityFields =
    "id,timestamp,author(login,fullName),category(id),field(name,customField(name)),"
    "added(name,id,localizedName,shortName,text,idReadable,fullName,login),"
    "removed(name,id,localizedName,shortName,text,idReadable,fullName,login)";
// The only projection here that asks for a value's $type and text.
constexpr std::string_view kCustomFieldFields =
    "customFields(name,value($type,name,presentation,fullName,login,minutes,text))";

// A page holding fewer activities than this ends the walk.
constexpr std::uint32_t kActivityPageSize = 100;

// The issue id goes through segment; the field list is inserted as it is.
std::string sprints_path(std::string_view issue_id, std::string_view fields) {
    return fmt::format("/api/issues/{}/sprints?fields={}", segment(issue_id), fields);
}

// Reads each issue's sprints. A sprint request that fails costs that issue
// its sprints, not the search.
void add_sprints(const Client& client, std::vector<models::Issue>& issues) {
    // The issues are handled one after another, so N issues cost N more requests.
    for (auto& issue : issues) {
        try {
            issue.sprints = read_whole<models::Sprint>(client, sprints_path(issue.idReadable, kListedSprintFields),
                                                       "sprint");
        } catch (const ApiError& e) {
            // The assignment above never happened, so this issue keeps the sprints it was decoded
            // with.
            log::warn(kLogTarget, "could not fetch sprints for issue; continuing",
                      {{"issue", issue.idReadable}, {"error", e.message()}});
        }
    }
}

// Reads the search answer, then each issue's sprints.
std::vector<models::Issue> search(const Client& client, const std::string& path) {
    auto issues = call([&] { return get_json<std::vector<models::Issue>>(client, path); });
    add_sprints(client, issues);
    return issues;
}

std::string search_path(std::string_view query) {
    // Only the query is percent-encoded; the field list is fixed text.
    return fmt::format("/api/issues?fields={}&query={}", kSearchFields, percent_encode(query));
}

// Runs one side request of the inspection; its failure becomes a warning.
template <class F>
void side_step(std::vector<std::string>& warnings, std::string_view label, F&& step) {
    // Only ApiError is turned into a warning; any other exception leaves the inspection.
    try {
        step();
    } catch (const ApiError& e) {
        warnings.push_back(fmt::format("{}: {}", label, e.message()));
    }
}

}  // namespace

std::vector<models::Issue> fetch_issues_page(const Client& client, std::string_view query,
                                             std::optional<std::uint32_t> page_size,
                                             std::optional<std::uint32_t> offset) {
    // The given values are appended even when 0: page size 50 and offset 100 give
    // "&$top=50&$skip=100".
    std::string path = search_path(query);
    if (page_size) path += fmt::format("&$top={}", *page_size);
    if (offset) path += fmt::format("&$skip={}", *offset);
    return search(client, path);
}

std::vector<models::Issue> fetch_issues(const Client& client, std::string_view query) {
    // read_whole decodes only the issues, so the sprints are added here as search does for one
    // page.
    auto issues = read_whole<models::Issue>(client, search_path(query), "issue");
    add_sprints(client, issues);
    return issues;
}

std::vector<models::Issue> fetch_issues_all(const Client& client, std::string_view query, std::uint32_t page_size) {
    std::vector<models::Issue> result;
    for_each_issue_page(client, query, page_size, [&](std::vector<models::Issue>& page) {
        // The issues are moved out of each page; the page's elements are left moved-from after
        // take returns.
        result.insert(result.end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
    });
    return result;
}

void for_each_issue_page(const Client& client, std::string_view query, std::uint32_t page_size,
                         const std::function<void(std::vector<models::Issue>& page)>& take) {
    // With 0, page_len < page_size could never hold, so the loop would never end.
    if (page_size == 0) throw ApiError::invalid("page size must be at least 1");
    std::uint32_t offset = 0;
    std::size_t total = 0;
    RepeatedPageCheck repeated;
    for (;;) {
        auto page = fetch_issues_page(client, query, page_size, offset);
        const std::size_t page_len = page.size();
        // Only full pages are reported, keyed by their first issue id and offset, because a short
        // page ends the walk anyway.
        if (page_len >= page_size && page_len > 0) repeated.full_page(page.front().idReadable, offset);
        log::info(kLogTarget, "fetched issue page",
                  {{"skip", offset}, {"page_size", page_size}, {"page_len", page_len}});
        total += page_len;
        // take runs before the end check, so the last short page, even an empty one, is handed
        // over too.
        take(page);
        // With page size 100 and pages of 100, 100 and 37 issues, the third call ends the walk
        // with a total of 237. A last page of exactly 100 costs one more request that returns 0
        // issues.
        if (page_len < page_size) {
            log::info(kLogTarget, "issue search complete", {{"total", total}});
            return;
        }
        // The offset is a 32-bit paging value; past its range the walk cannot go on.
        if (offset > std::numeric_limits<std::uint32_t>::max() - page_size)
            throw ApiError::invalid(
                fmt::format("issue search offset {} plus page size {} exceeds the paging range", offset, page_size));
        offset += page_size;
    }
}

std::vector<models::Sprint> list_issue_sprints(const Client& client, std::string_view issue_id) {
    const auto read = read_whole<models::IssueSprint>(client, sprints_path(issue_id, kIssueSprintFields), "sprint");
    std::vector<models::Sprint> sprints;
    sprints.reserve(read.size());
    for (const auto& s : read) {
        // isCurrent is taken as the tracker sent it. The board's current sprint may then mark this
        // sprint current as well.
        sprints.push_back({s.id, s.name, s.isCurrent, s.start, s.finish, s.archived});
        // Both the board and its current sprint are optional in the answer; when either one is
        // missing, the flag stays as sent.
        if (s.agile && s.agile->currentSprint)
            sprint_resolution::mark_named_current(sprints.back(), s.agile->currentSprint->id);
    }
    return sprints;
}

models::IssueInspect inspect_issue(const Client& client, std::string_view issue_id) {
    // The id is segmented once and reused in each path. list_issue_sprints gets the raw id because
    // it builds its path through sprints_path.
    const std::string id = segment(issue_id);
    models::IssueInspect result;
    // Read outside side_step, so a failure here propagates and no side request is sent.
    result.issue = call(
        [&] { return get_json<models::Issue>(client, fmt::format("/api/issues/{}?fields={}", id, kInspectFields)); });
    auto& warnings = result.warnings;

    // The side steps run in this order, and each one's warning is added in the same order.
    side_step(warnings, "comments", [&] {
        result.comments = read_whole<models::IssueComment>(
            client, fmt::format("/api/issues/{}/comments?fields={}", id, kCommentFields), "comment");
    });
    side_step(warnings, "work items", [&] {
        result.workItems = read_whole<models::WorkItem>(
            client, fmt::format("/api/issues/{}/timeTracking/workItems?fields={}", id, kWorkItemFields), "work item");
    });
    side_step(warnings, "sprints", [&] { result.sprints = list_issue_sprints(client, issue_id); });
    side_step(warnings, "links", [&] {
        // The links are read as raw JSON so that each entry is decoded on its own below.
        const auto entries = read_whole<nlohmann::ordered_json>(
            client, fmt::format("/api/issues/{}/links?fields={}", id, kLinkFields), "link");
        // One unreadable link is skipped; the others are still shown.
        for (std::size_t i = 0; i < entries.size(); ++i) {
            try {
                result.links.push_back(json::from_value<models::IssueLink>(entries[i]));
            } catch (const json::DecodeError& e) {
                // The entry number counts from 0 in the order of the answer.
                warnings.push_back(fmt::format("links: skipped entry {}: {}", i, e.what()));
            }
        }
    });
    return result;
}

std::vector<models::Activity> list_issue_activities(const Client& client, std::string_view issue_id,
                                                    const std::vector<std::string>& categories,
                                                    std::optional<models::Millis> start,
                                                    std::optional<models::Millis> end, std::size_t limit) {
    std::string base = fmt::format("/api/issues/{}/activities?fields={}", segment(issue_id), kActivityFields);
    if (!categories.empty()) {
        // The categories are joined with "," and encoded as one value. An empty vector sends no
        // categories parameter at all.
        std::string joined = categories.front();
        for (std::size_t i = 1; i < categories.size(); ++i) joined += "," + categories[i];
        base += "&categories=";
        base += percent_encode(joined);
    }
    // The bounds are written as plain numbers, without encoding.
    if (start) base += fmt::format("&start={}", *start);
    if (end) base += fmt::format("&end={}", *end);
    // The tracker lists the oldest first unless asked otherwise; the newest
    // are the ones worth keeping when there are more than `limit`.
    base += "&reverse=true";

    std::vector<models::Activity> result;
    // The skip here is 64-bit, unlike the 32-bit offset of the issue walk.
    std::uint64_t skip = 0;
    RepeatedPageCheck repeated;
    for (;;) {
        auto page = call([&] {
            return get_json<std::vector<models::Activity>>(client, fmt::format("{}&$top={}&$skip={}", base,
                                                                               kActivityPageSize, skip));
        });
        const std::size_t page_len = page.size();
        if (page_len >= kActivityPageSize && page_len > 0) repeated.full_page(page.front().id, skip);
        result.insert(result.end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
        // With limit 250, pages of 100, 100 and 100 give 300 held after the third page, and the
        // walk stops. With limit 0, the first page is still read and then the walk stops at once.
        if (page_len < kActivityPageSize || result.size() >= limit) break;
        if (skip > std::numeric_limits<std::uint64_t>::max() - kActivityPageSize)
            throw ApiError::invalid(fmt::format("activity offset {} exceeds the paging range", skip));
        skip += kActivityPageSize;
    }
    // The pages run newest first, so cutting the tail drops the oldest changes.
    if (result.size() > limit) result.resize(limit);
    // Shown oldest first. Turned around rather than sorted: timestamps can be
    // missing or tied, and the tracker's order is the one to keep.
    std::reverse(result.begin(), result.end());
    return result;
}

std::vector<models::CustomField> list_issue_custom_fields(const Client& client, std::string_view issue_id) {
    const std::string path = fmt::format("/api/issues/{}?fields={}", segment(issue_id), kCustomFieldFields);
    // Only the customFields part of the decoded answer is returned.
    return call([&] { return get_json<models::CustomFieldsOnly>(client, path); }).customFields;
}

}  // namespace vorn::tracker::api

#pragma once
// The fake tracker's in-memory data: users, projects, agile boards with their
// sprints, and issues with custom fields, plus the JSON forms in which the
// tracker sends them, a small search language and the `fields=` projection.
//
// Field values are held exactly as the tracker sends them (objects with a
// `$type`, `name`, `login`, `minutes`, `presentation` ...), so that what the
// client reads here is what it reads from a real server.
//
// The data knows nothing about HTTP; tracker_routes.hpp serves it.
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace vorn::testing {

using Json = nlohmann::ordered_json;
using Millis = std::int64_t;

struct TrackerUser {
    std::string id;
    std::string login;
    std::string fullName;
    std::string email;
    bool banned = false;
};

struct TrackerProject {
    std::string id;
    std::string shortName;
    std::string name;
    std::string description;
    bool archived = false;
    std::string leader;  // login; empty: no lead
};

struct TrackerSprint {
    std::string id;
    std::string name;
    std::string goal;
    std::optional<Millis> start;
    std::optional<Millis> finish;
    bool isCurrent = false;
    bool archived = false;
};

struct TrackerBoard {
    std::string id;
    std::string name;
    std::vector<std::string> projects;  // short names
    std::vector<TrackerSprint> sprints;
};

// One custom field of an issue: its name, the field's own `$type` (such as
// "SingleEnumIssueCustomField") and the value as the tracker sends it.
struct TrackerField {
    std::string name;
    std::string type;
    Json value;
};

struct TrackerIssue {
    std::string id;          // internal id, such as "2-17"
    std::string idReadable;  // "DEMO-17"
    std::string summary;
    std::string description;
    Millis created = 0;
    Millis updated = 0;
    std::optional<Millis> resolved;
    std::string reporter;  // login
    std::vector<TrackerField> fields;
    std::vector<std::string> sprints;  // sprint ids, in the order the tracker lists them

    // The first field of that name, or null.
    const TrackerField* field(std::string_view name) const;
};

// ---- work items (work commands) --------------------------------------------------
struct TrackerWorkItem {
    std::string id;
    Millis date = 0;
    std::int64_t minutes = 0;
    std::string presentation;  // empty: the tracker sends none
    std::string author;        // login; empty or unknown: sent without login and name
    std::string text;
};

class TrackerData {
public:
    std::string me;  // login of the user the accepted token belongs to
    std::vector<TrackerUser> users;
    std::vector<TrackerProject> projects;
    std::vector<TrackerBoard> boards;

    const std::vector<TrackerIssue>& issues() const { return issues_; }
    // Appends an issue (ids must be unique) and indexes it.
    TrackerIssue& add_issue(TrackerIssue issue);

    const TrackerUser* user(std::string_view login) const;
    const TrackerProject* project(std::string_view short_name) const;
    // By readable or internal id.
    const TrackerIssue* issue(std::string_view id) const;
    const TrackerSprint* sprint(std::string_view id) const;

    // Full JSON forms, as the tracker sends them before a projection.
    Json user_json(const TrackerUser& user) const;
    Json project_json(const TrackerProject& project) const;
    Json sprint_json(const TrackerSprint& sprint) const;
    Json board_json(const TrackerBoard& board) const;
    Json issue_json(const TrackerIssue& issue) const;

    // ---- work items, sprints and projects (work, sprint, project commands) ----
    // Work items by the issue's readable id, in the order the tracker lists them.
    std::map<std::string, std::vector<TrackerWorkItem>, std::less<>> work_items;
    // By project id, sent as they stand (so a test can make them malformed):
    // the answer to the project's customFields, and the project's "plugins"
    // member (absent: the project has none).
    std::map<std::string, Json, std::less<>> project_custom_fields;
    std::map<std::string, Json, std::less<>> project_plugins;
    // The next number of an id the tracker hands out (work items, sprints).
    std::size_t next_id = 1;
    Json work_item_json(const TrackerWorkItem& item) const;

private:
    std::vector<TrackerIssue> issues_;
    std::map<std::string, std::size_t, std::less<>> issue_index_;  // both ids -> position
};

// Field values in the tracker's shapes.
Json enum_value(std::string_view name);   // {"name": ..., "$type": "EnumBundleElement"}
Json state_value(std::string_view name);  // {"name": ..., "$type": "StateBundleElement"}
Json user_value(const TrackerUser& user);  // {"login", "fullName", "name", "$type": "User"}
// {"minutes": ..., "presentation": "1d 2h", "$type": "PeriodValue"}
Json period_value(std::int64_t minutes);
// The tracker's duration text with 8-hour days and 5-day weeks: "1w 2d 3h 4m",
// "0m" for zero.
std::string period_presentation(std::int64_t minutes);

// Sample data for the demo: a few projects, users and boards and a dozen
// issues of every kind, several of them open and assigned to `me`.
TrackerData sample_data();
// `issue_count` open issues assigned to `me`, spread over three projects, each
// in one or two sprints of one board; for benchmarks.
TrackerData generated_data(std::size_t issue_count);

// The search language this fake understands. Terms are separated by blanks
// and must all match; a term in braces may hold blanks ("{In Progress}"):
//   (nothing)                everything
//   #Unresolved, #Resolved   the issue's `resolved` instant absent / present
//   for:me, for: LOGIN       assignee is `me` / LOGIN
//   assignee: unassigned     no assignee (also "assignee: LOGIN")
//   project: SHORT           the issue's project
//   Board NAME: {SPRINT}     in that sprint of that board
//   FIELD: VALUE             a custom field whose display name equals VALUE
//   any other word           found in the readable id or the summary
// All comparisons ignore ASCII case.
bool matches_query(const TrackerData& data, const TrackerIssue& issue, std::string_view query);

// The `fields=` projection: "a,b(c,d)" keeps the members a and b of an object
// (b's value projected to c and d; inside a list, each element), in the
// object's own order, and always `$type`. An empty projection keeps all.
Json project_fields(const Json& value, std::string_view fields);

// Data shared between the server's threads.
struct TrackerStore {
    mutable std::mutex mutex;
    TrackerData data;
};

}  // namespace vorn::testing

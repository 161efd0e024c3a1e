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

#include <fmt/core.h>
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
    std::string currentSprint{};  // the id of the sprint the board names as current; empty: none (null)
};

// One custom field of an issue: its name, the field's own `$type` (such as
// "SingleEnumIssueCustomField") and the value as the tracker sends it.
struct TrackerField {
    std::string name;
    std::string type;
    Json value;
};

// Issue commands I: a comment as the tracker stores it.
struct TrackerComment {
    std::string id;
    Millis created = 0;
    std::string text;
    std::string author;  // login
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

    // Issue commands I (create, update, delete, comment, apply): what the
    // write side changes besides the fields.
    std::vector<TrackerComment> comments;
    std::vector<std::string> tags;  // tag names, in the order given
    std::vector<Json> activities;   // full activity records, oldest first

    // The first field of that name, or null.
    const TrackerField* field(std::string_view name) const;
};

// ---- articles (article list, inspect, pull, push, create, delete) ----
struct TrackerArticle {
    std::string id;          // internal id, such as "226-4"
    std::string idReadable;  // "DEMO-A-4"
    std::string summary;
    std::string content;
    Millis created = 0;
    Millis updated = 0;
    std::string project;  // short name; empty: none
    std::string parent;   // internal id of the parent; empty: none
    std::vector<std::string> tags;
    std::string reporter;  // login
};
// ---- end of articles ----

// ---- issue sprint set, tags, links and attachments: records ----
struct TrackerLinkType {
    std::string id;
    std::string name;
    std::optional<std::string> sourceToTarget;  // outward wording
    std::optional<std::string> targetToSource;  // inward wording
    bool directed = false;
};

// A link as the commands made it: `source` `verb` `target`, in readable ids.
struct TrackerLink {
    std::string source;
    std::string verb;
    std::string target;
};

struct TrackerAttachment {
    std::string id;
    std::string issue;  // readable id
    std::string name;
    std::string mimeType;
    std::string content;
    Millis created = 0;
    std::string author;  // login
};
// ---- end of issue sprint set, tags, links and attachments ----

// ---- work items (work commands) --------------------------------------------------
struct TrackerWorkItem {
    std::string id;
    Millis date = 0;
    std::int64_t minutes = 0;
    std::string presentation;         // empty: the tracker sends none
    std::string author;               // login; empty: sent as null; unknown: sent without login and name
    std::optional<std::string> text;  // none: sent as null (an item logged without a comment)
};

class TrackerData {
public:
    std::string me;  // login of the user the accepted token belongs to
    std::vector<TrackerUser> users;
    std::vector<TrackerProject> projects;
    std::vector<TrackerBoard> boards;

    // As the tracker does, a collection asked for without $top answers at most
    // this many entries; a fixture that needs every entry sets none.
    std::optional<std::size_t> untopped_limit = 42;
    // The tracker's sprints have no isCurrent member (the board names its
    // current sprint); a fixture that wants the flag sent sets this.
    bool sprints_carry_is_current = false;

    const std::vector<TrackerIssue>& issues() const { return issues_; }
    // Appends an issue (ids must be unique) and indexes it.
    TrackerIssue& add_issue(TrackerIssue issue);

    const TrackerUser* user(std::string_view login) const;
    const TrackerProject* project(std::string_view short_name) const;
    // By readable or internal id.
    const TrackerIssue* issue(std::string_view id) const;
    const TrackerSprint* sprint(std::string_view id) const;

    // Full JSON forms, as the tracker sends them before a projection. A
    // sprint names its board ("agile": id, name, currentSprint).
    Json user_json(const TrackerUser& user) const;
    Json project_json(const TrackerProject& project) const;
    Json sprint_json(const TrackerSprint& sprint) const;
    Json board_json(const TrackerBoard& board) const;
    Json issue_json(const TrackerIssue& issue) const;

    // Issue commands I: the write side.
    Millis now = 1793610000000;  // the tracker's clock, moved on by tick()
    std::size_t sequence = 0;    // for new ids
    // By project short name: the highest issue number a deleted issue had, so
    // that a new issue never gets a number that was given before.
    std::map<std::string, long, std::less<>> highest_number;
    Millis tick() { return now += 60 * 1000; }
    std::string next_id(std::string_view prefix) { return fmt::format("{}-{}", prefix, ++sequence); }
    // By readable or internal id, for a change; null when there is none.
    TrackerIssue* mutable_issue(std::string_view id);
    // Removes the issue; false when there is none.
    bool remove_issue(std::string_view id);
    Json comment_json(const TrackerComment& comment) const;
    // ---- articles ----
    std::vector<TrackerArticle> articles;
    // By readable or internal id.
    const TrackerArticle* article(std::string_view id) const;
    TrackerArticle* article(std::string_view id);
    Json article_json(const TrackerArticle& article) const;
    // ---- end of articles ----

    // ---- issue sprint set, tags, links and attachments ----
    std::vector<TrackerLinkType> link_types;
    std::vector<TrackerLink> links;  // each link once, as it was made
    std::vector<TrackerAttachment> attachments;
    std::size_t next_attachment = 1;

    TrackerIssue* issue_mut(std::string_view id);
    Json link_type_json(const TrackerLinkType& type) const;
    Json attachment_json(const TrackerAttachment& attachment) const;
    // The issue's links as the tracker lists them: one entry per link type and
    // direction seen from this issue ("OUTWARD", "INWARD", or "BOTH" for an
    // undirected type), each with its linked issues; types without links are
    // left out.
    Json links_json(const TrackerIssue& issue) const;
    // Runs a command of the tracker's command language on the issues; the
    // error text when the command is not understood or names what does not
    // exist (and then nothing changes). Understood: "tag X", "remove tag X",
    // "Board {B} {S}", and "<wording> <issue>" or "remove <wording> <issue>"
    // with a link type's outward or inward wording. Tag and link changes are
    // recorded as activities (a link's in the history of both its issues).
    std::optional<std::string> run_command(std::string_view command, const std::vector<std::string>& issue_ids);
    // ---- end of issue sprint set, tags, links and attachments ----
    // ---- work items, sprints and projects (work, sprint, project commands) ----
    // Work items by the issue's readable id, in the order the tracker lists them.
    std::map<std::string, std::vector<TrackerWorkItem>, std::less<>> work_items;
    // By project id, sent as they stand (so a test can make them malformed):
    // the answer to the project's customFields, and the project's "plugins"
    // member (absent: the project has none).
    std::map<std::string, Json, std::less<>> project_custom_fields;
    std::map<std::string, Json, std::less<>> project_plugins;
    // The next number of an id the tracker hands out (work items, sprints).
    std::size_t next_number = 1;
    Json work_item_json(const TrackerWorkItem& item) const;

private:
    std::vector<TrackerIssue> issues_;
    std::map<std::string, std::size_t, std::less<>> issue_index_;  // both ids -> position
};

// Field values in the tracker's shapes.
Json enum_value(std::string_view name);    // {"name": ..., "$type": "EnumBundleElement"}
Json state_value(std::string_view name);   // {"name": ..., "$type": "StateBundleElement"}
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

// ---- issue commands I: the write side ------------------------------------------
//
// What the create, update, comment and command endpoints do to the data. A
// request the tracker would refuse throws TrackerRefusal, which the routes
// answer with its status and message; nothing is changed then.

struct TrackerRefusal {
    int status = 400;
    std::string message;
};

// Creates an issue from the body of POST /api/issues ("project": {"id"},
// "summary", "description", "customFields" with Type and Assignee entries);
// numbered after the project's highest number. Returns the new issue.
const TrackerIssue& create_issue(TrackerData& data, const Json& body);

// Applies the body of POST /api/issues/{id}: "summary", "description" and
// "customFields" entries {"name", "$type", "value"}. A field the issue lacks,
// or a "$type" other than the field's own, is refused (as the tracker does).
void update_issue(TrackerData& data, TrackerIssue& issue, const Json& body);

// Sets one custom field from a value in the request's shape ({"name"},
// {"login"}, {"presentation": "1h 30m"} or {"minutes"}), stored in the
// tracker's shape for the field's type, and records the change.
void set_field_value(TrackerData& data, TrackerIssue& issue, std::string_view name, const Json& value);

// Adds a comment by `me`; returns it.
const TrackerComment& add_comment(TrackerData& data, TrackerIssue& issue, std::string text);

// Appends an activity record by `me` at the next tick: `field` empty for
// none; `removed` and `added` as the tracker sends them.
void record_activity(TrackerData& data, TrackerIssue& issue, std::string_view category, std::string_view field,
                     Json removed, Json added);

// The command language of POST /api/commands. A command is a run of
// clauses, each a word of the table below followed by its value: the text up
// to the next word of the table ("state In Progress for jane.doe"); a value
// in braces ("{Wait for me}") is one piece whatever it holds. Words compare
// ignoring ASCII case.
//
// A new word is one entry in command_words() (tracker_data.cpp): the lower-case
// word and a function that gets the data, the issue and the clause's raw
// value text (braces kept; unbrace() removes one pair) and throws
// TrackerRefusal for a value it cannot take.
using CommandWord = void (*)(TrackerData& data, TrackerIssue& issue, std::string_view value);
const std::map<std::string, CommandWord, std::less<>>& command_words();
// "{x}" -> "x"; any other text trimmed and returned as it is.
std::string_view unbrace(std::string_view value);
// Applies `command` to every issue, all or nothing: an unknown word, an
// unknown issue or a value that a word refuses changes no issue.
void apply_command(TrackerData& data, std::string_view command, const std::vector<std::string>& issue_ids);
// ---- articles ----
// The article search: "project: SHORT" (also "project: {SHORT}") keeps that
// project's articles; any other word must appear in the readable id, the
// summary or the content. ASCII case is ignored.
bool matches_article_query(const TrackerData& data, const TrackerArticle& article, std::string_view query);
// ---- end of articles ----

// Data shared between the server's threads.
struct TrackerStore {
    mutable std::mutex mutex;
    TrackerData data;
};

}  // namespace vorn::testing

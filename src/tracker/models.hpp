/*
 * Declares the plain structs that the tracker's JSON is read into and the program's JSON output is
 * written from, and gives each one a record::Table specialization. Each Table lists the struct's
 * members as field or written entries in a tuple, pairing a JSON name with a member pointer and a
 * reading and a writing rule. The json codec templates read and write a struct only through its
 * Table, so a new struct is usable there once its Table is declared in this header. Tables marked
 * Use::write_only list members with written<> and give no reading rule; tables marked
 * Use::read_only still give each field a writing rule. The macro lists at the end name the records
 * whose reader and writer are compiled once in models.cpp; this header declares them extern, and
 * models.cpp expands the same lists to define them.
 */
#pragma once
// The tracker's records, under the tracker's own member names, each with its
// member table: how every member is read from the tracker's JSON and whether it
// is written in the program's JSON output (see record.hpp for the words).
// Members are declared in the order in which they are written and in which
// the array form lists them.
//
// Read with json::decode<T>(body) (or json::from_value<T>(value)); written
// with json::encode, json::to_json_value or json::to_pretty_json.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "tracker/json_codec.hpp"
#include "tracker/record.hpp"

namespace vorn::tracker::models {

using Millis = std::int64_t;  // epoch milliseconds, as the tracker sends them

// ------------------------------------------------ issues, boards, people

struct CustomField {
    // Its table reads name by Read::required, so a custom field entry whose name cannot be read
    // fails the decode of the whole response.
    std::string name;
    // Read by Read::raw, so the value may be of any JSON kind (null, string, number, object or
    // array) and is kept without being matched against a record.
    nlohmann::ordered_json value;  // exactly as the tracker sent it
};

// Sprint's table reads id and name by Read::required and lets isCurrent and archived fall back to
// false by Read::defaulted.
struct Sprint {
    std::string id;
    std::string name;
    bool isCurrent = false;
    // Read by Read::optional and written by Write::always, unlike Issue::resolved, which uses
    // Write::omitted_when_none, so a sprint's start and finish keep their place in the output even
    // when they are empty.
    std::optional<Millis> start;
    std::optional<Millis> finish;
    bool archived = false;
};

// idReadable is the only member of Issue that its table reads by Read::required; summary and
// description are Read::null_tolerant.
struct Issue {
    std::string idReadable;
    std::string summary;
    std::string description;
    // Millis since the epoch. The table writes it by Write::omitted_when_none, so an unresolved
    // issue has no "resolved" member in the output.
    std::optional<Millis> resolved;
    // Read by Read::defaulted but written by Write::always, so an issue read without custom fields
    // is still written with an empty list.
    std::vector<CustomField> customFields;
    // Written by Write::omitted_when_empty, so an issue that is in no sprint has no "sprints"
    // member in the output.
    std::vector<Sprint> sprints;
};

// A reference to a sprint: its id alone.
struct SprintRef {
    // Read by Read::null_tolerant. SprintRef is in neither macro list at the end of this file, so
    // its reader and writer are compiled where AgileBoard and SprintBoard use them.
    std::string id;
};

struct AgileBoard {
    std::string id;
    std::string name;
    // The sprint the board itself names as current; read only where the
    // request asks for it, and then written too.
    std::optional<SprintRef> currentSprint;
};

// Every text member of User is Read::null_tolerant and banned is Read::defaulted, so no member of
// a user is Read::required.
struct User {
    std::string id;
    std::string login;
    std::string fullName;
    std::string email;
    bool banned = false;
};

// A reduced person with only login and fullName. IssueComment, Attachment, WorkItem, WorkItemFull
// and Activity hold it as a plain member, while Article holds it as an optional reporter.
struct Author {
    std::string login;
    std::string fullName;
};

// Only id and shortName are Read::required. leader is a full User, read by Read::optional and
// written by Write::always.
struct Project {
    std::string id;
    std::string shortName;
    std::string name;
    std::string description;
    bool archived = false;
    // A leader that is present is read by User's own table, so its members follow the rules of
    // User.
    std::optional<User> leader;
};

// One value of the bundle behind a project's "State" field.
struct BundleValue {
    std::string name;
    std::string description;
    // Read by Read::defaulted, so a bundle value that does not send it counts as not resolved.
    bool isResolved = false;
};

// ------------------------------------------------ articles, comments, attachments

struct ArticleRef {
    std::string id;
    std::string idReadable;
    std::string summary;
};

struct ArticleProjectRef {
    std::string id;
    std::string shortName;
    std::string name;
};

struct ArticleTag {
    std::string id;
    std::string name;
};

// No member of Article is Read::required: text members are Read::null_tolerant, times and
// hasChildren are Read::defaulted, and the references to other records are Read::optional.
struct Article {
    std::string id;
    std::string idReadable;
    std::string summary;
    std::string content;
    // Read::defaulted times stay 0 when they are absent, unlike the optional times of
    // IssueComment.
    Millis updated = 0;
    Millis created = 0;
    bool hasChildren = false;
    std::optional<ArticleRef> parentArticle;
    std::optional<ArticleProjectRef> project;
    // Read by Read::null_tolerant, where Issue::customFields uses Read::defaulted.
    std::vector<ArticleTag> tags;
    // Read by Read::optional rather than Read::raw, so an article that has no visibility stays
    // std::nullopt instead of holding a JSON value.
    std::optional<nlohmann::ordered_json> visibility;  // never interpreted
    std::optional<Author> reporter;
};

// id is Read::required. author is a whole Author record read by Read::defaulted, while created and
// updated are optional Millis.
struct IssueComment {
    std::string id;
    std::optional<Millis> created;
    std::optional<Millis> updated;
    std::string text;
    Author author;
};

// Only id is Read::required; every other member of an attachment falls back to its default by
// Read::defaulted.
struct Attachment {
    std::string id;
    std::string name;
    std::string url;
    // Read::defaulted, so an attachment that gives no size reads as 0 bytes.
    std::int64_t size = 0;  // bytes
    std::string mimeType;
    Millis created = 0;
    Author author;
};

// ------------------------------------------------ links, work items, activities

struct IssueLinkType {
    // The three optional wordings are written by Write::omitted_when_none, so a link type without
    // them writes only name and directed.
    std::string name;
    std::optional<std::string> localizedName;
    std::optional<std::string> sourceToTarget;  // outward wording
    std::optional<std::string> targetToSource;  // inward wording
    // Read by Read::null_tolerant rather than Read::defaulted, as a null here must not fail the
    // read.
    bool directed = false;
};

// Both members are Read::defaulted. Each entry of issues is read by Issue's table, so a linked
// issue whose idReadable cannot be read fails the reading of the whole link.
struct IssueLink {
    IssueLinkType linkType;
    std::vector<Issue> issues;
};

struct WorkDuration {
    // Read::defaulted beside presentation: a missing minutes count reads as 0 while the text stays
    // empty.
    std::int64_t minutes = 0;
    std::string presentation;
};

// Shares its members and their rules with WorkItemFull, which has an id in front of them; the two
// tables write author and text by Write::always.
struct WorkItem {
    Millis date = 0;
    WorkDuration duration;
    Author author;
    std::string text;
};

// Unlike Attachment and Activity, WorkItemFull reads id by Read::defaulted, so a work item without
// an id still reads.
struct WorkItemFull {
    std::string id;
    Millis date = 0;
    WorkDuration duration;
    Author author;
    std::string text;
};

struct ActivityCategory {
    std::string id;
};

struct ActivityCustomFieldRef {
    std::string name;
};

struct ActivityField {
    std::string name;
    std::optional<ActivityCustomFieldRef> customField;
};

// id is Read::required; category and author are whole records read by Read::defaulted, and field
// is read by Read::optional.
struct Activity {
    std::string id;
    Millis timestamp = 0;
    Author author;
    ActivityCategory category;
    std::optional<ActivityField> field;
    // added and removed are Read::raw, so whatever JSON kind the activity carries in them is kept
    // as sent and written back by Write::always.
    nlohmann::ordered_json added;
    nlohmann::ordered_json removed;
};

// The result of an issue inspection (built by the program, only written).
struct IssueInspect {
    Issue issue;
    std::vector<IssueComment> comments;
    std::vector<WorkItem> workItems;
    std::vector<Sprint> sprints;
    std::vector<IssueLink> links;
    std::vector<std::string> warnings;  // one per side request or link entry that failed
};

// A project's version-control processor (built by the program, only written).
struct VcsProcessor {
    // Its table writes it by Write::omitted_when_empty, so a processor with an empty type has no
    // "$type" member in the output; the other three members are always written.
    std::string type;  // written as "$type"
    bool enabled = false;
    std::string path;
    std::string serverUrl;
};

// ------------------------------------------------ shapes only the work check, the field listing and an issue's sprints read

struct AssignedIssue {
    // Use::read_only. Its members are Issue's first two, but summary is read by Read::defaulted
    // here rather than Read::null_tolerant.
    std::string idReadable;
    std::string summary;
};

// A sprint's board as the sprint names it: only the sprint the board holds
// current (none when the board names none).
struct SprintBoard {
    // SprintBoard's table is Use::read_only, and SprintBoard is in neither macro list, so its
    // reader is compiled where IssueSprint uses it.
    std::optional<SprintRef> currentSprint;
};

// A sprint as an issue's sprint list gives it when its board is asked for the
// board's current sprint; the commands get a Sprint made from it.
struct IssueSprint {
    // The first six members repeat Sprint's members, rules and order; agile comes last and is
    // written by Write::omitted_when_none.
    std::string id;
    std::string name;
    bool isCurrent = false;
    std::optional<Millis> start;
    std::optional<Millis> finish;
    bool archived = false;
    std::optional<SprintBoard> agile;
};

struct WorkItemDateOnly {
    // Read by Read::defaulted, so a work item without a date reads as 0.
    Millis date = 0;
};

struct CustomFieldsOnly {
    // Read by Read::defaulted as in Issue's table, so a response without custom fields reads as an
    // empty list.
    std::vector<CustomField> customFields;
};

}  // namespace vorn::tracker::models

// ------------------------------------------------ member tables

namespace vorn::tracker::record {

template <>
struct Table<models::Issue> {
    using T = models::Issue;
    static constexpr std::string_view name = "Issue";
    static constexpr auto members = std::tuple{
        field<Read::required, Write::always>("idReadable", &T::idReadable),
        field<Read::null_tolerant, Write::always>("summary", &T::summary),
        field<Read::null_tolerant, Write::always>("description", &T::description),
        field<Read::optional, Write::omitted_when_none>("resolved", &T::resolved),
        field<Read::defaulted, Write::always>("customFields", &T::customFields),
        field<Read::defaulted, Write::omitted_when_empty>("sprints", &T::sprints),
    };
};

template <>
struct Table<models::CustomField> {
    using T = models::CustomField;
    static constexpr std::string_view name = "CustomField";
    static constexpr auto members = std::tuple{
        field<Read::required, Write::always>("name", &T::name),
        field<Read::raw, Write::always>("value", &T::value),
    };
};

template <>
struct Table<models::Sprint> {
    using T = models::Sprint;
    static constexpr std::string_view name = "Sprint";
    static constexpr auto members = std::tuple{
        field<Read::required, Write::always>("id", &T::id),
        field<Read::required, Write::always>("name", &T::name),
        field<Read::defaulted, Write::always>("isCurrent", &T::isCurrent),
        field<Read::optional, Write::always>("start", &T::start),
        field<Read::optional, Write::always>("finish", &T::finish),
        field<Read::defaulted, Write::always>("archived", &T::archived),
    };
};

template <>
struct Table<models::SprintRef> {
    using T = models::SprintRef;
    static constexpr std::string_view name = "SprintRef";
    static constexpr auto members = std::tuple{
        field<Read::null_tolerant, Write::always>("id", &T::id),
    };
};

template <>
struct Table<models::AgileBoard> {
    using T = models::AgileBoard;
    static constexpr std::string_view name = "AgileBoard";
    static constexpr auto members = std::tuple{
        field<Read::required, Write::always>("id", &T::id),
        field<Read::required, Write::always>("name", &T::name),
        field<Read::optional, Write::omitted_when_none>("currentSprint", &T::currentSprint),
    };
};

template <>
struct Table<models::User> {
    using T = models::User;
    static constexpr std::string_view name = "User";
    static constexpr auto members = std::tuple{
        field<Read::null_tolerant, Write::always>("id", &T::id),
        field<Read::null_tolerant, Write::always>("login", &T::login),
        field<Read::null_tolerant, Write::always>("fullName", &T::fullName),
        field<Read::null_tolerant, Write::always>("email", &T::email),
        field<Read::defaulted, Write::always>("banned", &T::banned),
    };
};

template <>
struct Table<models::Author> {
    using T = models::Author;
    static constexpr std::string_view name = "Author";
    static constexpr auto members = std::tuple{
        field<Read::null_tolerant, Write::always>("login", &T::login),
        field<Read::null_tolerant, Write::always>("fullName", &T::fullName),
    };
};

template <>
struct Table<models::Project> {
    using T = models::Project;
    static constexpr std::string_view name = "Project";
    static constexpr auto members = std::tuple{
        field<Read::required, Write::always>("id", &T::id),
        field<Read::required, Write::always>("shortName", &T::shortName),
        field<Read::null_tolerant, Write::always>("name", &T::name),
        field<Read::null_tolerant, Write::always>("description", &T::description),
        field<Read::defaulted, Write::always>("archived", &T::archived),
        field<Read::optional, Write::always>("leader", &T::leader),
    };
};

template <>
struct Table<models::BundleValue> {
    using T = models::BundleValue;
    static constexpr std::string_view name = "BundleValue";
    static constexpr auto members = std::tuple{
        field<Read::null_tolerant, Write::always>("name", &T::name),
        field<Read::null_tolerant, Write::always>("description", &T::description),
        field<Read::defaulted, Write::always>("isResolved", &T::isResolved),
    };
};

template <>
struct Table<models::Article> {
    using T = models::Article;
    static constexpr std::string_view name = "Article";
    static constexpr auto members = std::tuple{
        field<Read::null_tolerant, Write::always>("id", &T::id),
        field<Read::null_tolerant, Write::always>("idReadable", &T::idReadable),
        field<Read::null_tolerant, Write::always>("summary", &T::summary),
        field<Read::null_tolerant, Write::always>("content", &T::content),
        field<Read::defaulted, Write::always>("updated", &T::updated),
        field<Read::defaulted, Write::always>("created", &T::created),
        field<Read::defaulted, Write::always>("hasChildren", &T::hasChildren),
        field<Read::optional, Write::always>("parentArticle", &T::parentArticle),
        field<Read::optional, Write::always>("project", &T::project),
        field<Read::null_tolerant, Write::always>("tags", &T::tags),
        field<Read::optional, Write::always>("visibility", &T::visibility),
        field<Read::optional, Write::always>("reporter", &T::reporter),
    };
};

template <>
struct Table<models::ArticleRef> {
    using T = models::ArticleRef;
    static constexpr std::string_view name = "ArticleRef";
    static constexpr auto members = std::tuple{
        field<Read::null_tolerant, Write::always>("id", &T::id),
        field<Read::null_tolerant, Write::always>("idReadable", &T::idReadable),
        field<Read::null_tolerant, Write::always>("summary", &T::summary),
    };
};

template <>
struct Table<models::ArticleProjectRef> {
    using T = models::ArticleProjectRef;
    static constexpr std::string_view name = "ArticleProjectRef";
    static constexpr auto members = std::tuple{
        field<Read::null_tolerant, Write::always>("id", &T::id),
        field<Read::null_tolerant, Write::always>("shortName", &T::shortName),
        field<Read::null_tolerant, Write::always>("name", &T::name),
    };
};

template <>
struct Table<models::ArticleTag> {
    using T = models::ArticleTag;
    static constexpr std::string_view name = "ArticleTag";
    static constexpr auto members = std::tuple{
        field<Read::null_tolerant, Write::always>("id", &T::id),
        field<Read::null_tolerant, Write::always>("name", &T::name),
    };
};

template <>
struct Table<models::IssueComment> {
    using T = models::IssueComment;
    static constexpr std::string_view name = "IssueComment";
    static constexpr auto members = std::tuple{
        field<Read::required, Write::always>("id", &T::id),
        field<Read::optional, Write::always>("created", &T::created),
        field<Read::optional, Write::always>("updated", &T::updated),
        field<Read::null_tolerant, Write::always>("text", &T::text),
        field<Read::defaulted, Write::always>("author", &T::author),
    };
};

template <>
struct Table<models::Attachment> {
    using T = models::Attachment;
    static constexpr std::string_view name = "Attachment";
    static constexpr auto members = std::tuple{
        field<Read::required, Write::always>("id", &T::id),
        field<Read::defaulted, Write::always>("name", &T::name),
        field<Read::defaulted, Write::always>("url", &T::url),
        field<Read::defaulted, Write::always>("size", &T::size),
        field<Read::defaulted, Write::always>("mimeType", &T::mimeType),
        field<Read::defaulted, Write::always>("created", &T::created),
        field<Read::defaulted, Write::always>("author", &T::author),
    };
};

template <>
struct Table<models::IssueLinkType> {
    using T = models::IssueLinkType;
    static constexpr std::string_view name = "IssueLinkType";
    static constexpr auto members = std::tuple{
        field<Read::null_tolerant, Write::always>("name", &T::name),
        field<Read::optional, Write::omitted_when_none>("localizedName", &T::localizedName),
        field<Read::optional, Write::omitted_when_none>("sourceToTarget", &T::sourceToTarget),
        field<Read::optional, Write::omitted_when_none>("targetToSource", &T::targetToSource),
        field<Read::null_tolerant, Write::always>("directed", &T::directed),
    };
};

template <>
struct Table<models::IssueLink> {
    using T = models::IssueLink;
    static constexpr std::string_view name = "IssueLink";
    static constexpr auto members = std::tuple{
        field<Read::defaulted, Write::always>("linkType", &T::linkType),
        field<Read::defaulted, Write::always>("issues", &T::issues),
    };
};

template <>
struct Table<models::WorkDuration> {
    using T = models::WorkDuration;
    static constexpr std::string_view name = "WorkDuration";
    static constexpr auto members = std::tuple{
        field<Read::defaulted, Write::always>("minutes", &T::minutes),
        field<Read::defaulted, Write::always>("presentation", &T::presentation),
    };
};

template <>
struct Table<models::WorkItem> {
    using T = models::WorkItem;
    static constexpr std::string_view name = "WorkItem";
    static constexpr auto members = std::tuple{
        field<Read::defaulted, Write::always>("date", &T::date),
        field<Read::defaulted, Write::always>("duration", &T::duration),
        // The tracker sends null for an item logged without a comment, and
        // for an author it no longer knows.
        field<Read::null_tolerant, Write::always>("author", &T::author),
        field<Read::null_tolerant, Write::always>("text", &T::text),
    };
};

template <>
struct Table<models::WorkItemFull> {
    using T = models::WorkItemFull;
    static constexpr std::string_view name = "WorkItemFull";
    static constexpr auto members = std::tuple{
        field<Read::defaulted, Write::always>("id", &T::id),
        field<Read::defaulted, Write::always>("date", &T::date),
        field<Read::defaulted, Write::always>("duration", &T::duration),
        // The tracker sends null for an item logged without a comment, and
        // for an author it no longer knows.
        field<Read::null_tolerant, Write::always>("author", &T::author),
        field<Read::null_tolerant, Write::always>("text", &T::text),
    };
};

template <>
struct Table<models::Activity> {
    using T = models::Activity;
    static constexpr std::string_view name = "Activity";
    static constexpr auto members = std::tuple{
        field<Read::required, Write::always>("id", &T::id),
        field<Read::defaulted, Write::always>("timestamp", &T::timestamp),
        field<Read::defaulted, Write::always>("author", &T::author),
        field<Read::defaulted, Write::always>("category", &T::category),
        field<Read::optional, Write::always>("field", &T::field),
        field<Read::raw, Write::always>("added", &T::added),
        field<Read::raw, Write::always>("removed", &T::removed),
    };
};

template <>
struct Table<models::ActivityCategory> {
    using T = models::ActivityCategory;
    static constexpr std::string_view name = "ActivityCategory";
    static constexpr auto members = std::tuple{
        field<Read::null_tolerant, Write::always>("id", &T::id),
    };
};

template <>
struct Table<models::ActivityField> {
    using T = models::ActivityField;
    static constexpr std::string_view name = "ActivityField";
    static constexpr auto members = std::tuple{
        field<Read::null_tolerant, Write::always>("name", &T::name),
        field<Read::optional, Write::always>("customField", &T::customField),
    };
};

template <>
struct Table<models::ActivityCustomFieldRef> {
    using T = models::ActivityCustomFieldRef;
    static constexpr std::string_view name = "ActivityCustomFieldRef";
    static constexpr auto members = std::tuple{
        field<Read::null_tolerant, Write::always>("name", &T::name),
    };
};

template <>
struct Table<models::IssueInspect> {
    using T = models::IssueInspect;
    static constexpr std::string_view name = "IssueInspect";
    // Gives no reading rule, which is why its members use written<> rather than field<>.
    static constexpr Use use = Use::write_only;
    static constexpr auto members = std::tuple{
        written<Write::always>("issue", &T::issue),
        written<Write::always>("comments", &T::comments),
        written<Write::always>("workItems", &T::workItems),
        written<Write::always>("sprints", &T::sprints),
        written<Write::always>("links", &T::links),
        written<Write::always>("warnings", &T::warnings),
    };
};

template <>
struct Table<models::VcsProcessor> {
    using T = models::VcsProcessor;
    static constexpr std::string_view name = "VcsProcessor";
    // Write-only like IssueInspect, so VcsProcessor appears in VORN_WRITE_RECORDS but not in
    // VORN_READ_RECORDS.
    static constexpr Use use = Use::write_only;
    static constexpr auto members = std::tuple{
        written<Write::omitted_when_empty>("$type", &T::type),
        written<Write::always>("enabled", &T::enabled),
        written<Write::always>("path", &T::path),
        written<Write::always>("serverUrl", &T::serverUrl),
    };
};

template <>
struct Table<models::AssignedIssue> {
    using T = models::AssignedIssue;
    static constexpr std::string_view name = "AssignedIssue";
    // Read-only tables still give each field a Write rule, but none of their types appear in
    // VORN_WRITE_RECORDS.
    static constexpr Use use = Use::read_only;
    static constexpr auto members = std::tuple{
        field<Read::required, Write::always>("idReadable", &T::idReadable),
        field<Read::defaulted, Write::always>("summary", &T::summary),
    };
};

template <>
struct Table<models::SprintBoard> {
    using T = models::SprintBoard;
    static constexpr std::string_view name = "SprintBoard";
    static constexpr Use use = Use::read_only;
    static constexpr auto members = std::tuple{
        field<Read::optional, Write::omitted_when_none>("currentSprint", &T::currentSprint),
    };
};

template <>
struct Table<models::IssueSprint> {
    using T = models::IssueSprint;
    // Shares Sprint's table name, and its first six entries match Sprint's table entry for entry.
    static constexpr std::string_view name = "Sprint";
    static constexpr Use use = Use::read_only;
    static constexpr auto members = std::tuple{
        field<Read::required, Write::always>("id", &T::id),
        field<Read::required, Write::always>("name", &T::name),
        field<Read::defaulted, Write::always>("isCurrent", &T::isCurrent),
        field<Read::optional, Write::always>("start", &T::start),
        field<Read::optional, Write::always>("finish", &T::finish),
        field<Read::defaulted, Write::always>("archived", &T::archived),
        field<Read::optional, Write::omitted_when_none>("agile", &T::agile),
    };
};

template <>
struct Table<models::WorkItemDateOnly> {
    using T = models::WorkItemDateOnly;
    static constexpr std::string_view name = "WorkItemDateOnly";
    static constexpr Use use = Use::read_only;
    static constexpr auto members = std::tuple{
        field<Read::defaulted, Write::always>("date", &T::date),
    };
};

template <>
struct Table<models::CustomFieldsOnly> {
    using T = models::CustomFieldsOnly;
    static constexpr std::string_view name = "CustomFieldsOnly";
    static constexpr Use use = Use::read_only;
    static constexpr auto members = std::tuple{
        field<Read::defaulted, Write::always>("customFields", &T::customFields),
    };
};

// ------------------------------------------------ compiled once

// The reader and the writer of each record and list of records are compiled
// once, in models.cpp, instead of in every file that reads or writes one; the
// lists below name them for both places. A record missing here still works,
// compiled where it is used.
#define VORN_READ_RECORDS(X)                                                                                  \
    X(models::Issue) X(models::CustomField) X(models::Sprint) X(models::AgileBoard) X(models::User)            \
    X(models::Author) X(models::Project) X(models::BundleValue) X(models::Article) X(models::ArticleRef)       \
    X(models::ArticleProjectRef) X(models::ArticleTag) X(models::IssueComment) X(models::Attachment)          \
    X(models::IssueLinkType) X(models::IssueLink) X(models::WorkDuration) X(models::WorkItem)                 \
    X(models::WorkItemFull) X(models::Activity) X(models::ActivityCategory) X(models::ActivityField)          \
    X(models::ActivityCustomFieldRef) X(models::AssignedIssue) X(models::WorkItemDateOnly)                    \
    X(models::CustomFieldsOnly) X(models::IssueSprint) X(nlohmann::ordered_json)

// Each list keeps to its tables' use: VORN_READ_RECORDS leaves out IssueInspect and VcsProcessor
// and also names nlohmann::ordered_json for raw reading, while this list leaves out ordered_json
// and the read-only AssignedIssue, WorkItemDateOnly, CustomFieldsOnly and IssueSprint.
#define VORN_WRITE_RECORDS(X)                                                                                 \
    X(models::Issue) X(models::CustomField) X(models::Sprint) X(models::AgileBoard) X(models::User)            \
    X(models::Author) X(models::Project) X(models::BundleValue) X(models::Article) X(models::ArticleRef)       \
    X(models::ArticleProjectRef) X(models::ArticleTag) X(models::IssueComment) X(models::Attachment)          \
    X(models::IssueLinkType) X(models::IssueLink) X(models::WorkDuration) X(models::WorkItem)                 \
    X(models::WorkItemFull) X(models::Activity) X(models::ActivityCategory) X(models::ActivityField)          \
    X(models::ActivityCustomFieldRef) X(models::IssueInspect) X(models::VcsProcessor)

// Declares each instantiation extern, so every file that includes this header links to the one
// compiled by the matching explicit instantiation in models.cpp instead of instantiating its own;
// both must name the same signature.
#define VORN_EXTERN_READING(T)                                                   \
    extern template T deserialize<T>(json::Value&&, std::string_view);           \
    extern template std::vector<T> deserialize<std::vector<T>>(json::Value&&, std::string_view);
// The writing counterpart to VORN_EXTERN_READING, covering the single-record and list forms of
// serialize, which models.cpp instantiates through VORN_INSTANTIATE_WRITING.
#define VORN_EXTERN_WRITING(T)                                   \
    extern template nlohmann::ordered_json serialize<T>(const T&); \
    extern template nlohmann::ordered_json serialize<std::vector<T>>(const std::vector<T>&);

// Only the two extern macros are undefined after use; VORN_READ_RECORDS and VORN_WRITE_RECORDS
// stay defined, because models.cpp expands them again after including this header.
VORN_READ_RECORDS(VORN_EXTERN_READING)
VORN_WRITE_RECORDS(VORN_EXTERN_WRITING)

#undef VORN_EXTERN_READING
#undef VORN_EXTERN_WRITING

}  // namespace vorn::tracker::record

/*
 * Pairs each issue-side record with a Table specialization that lists its JSON members in
 * declaration order, each with a reading word and a writing word. The shared reader and writer
 * walk these tables. Nested members such as customFields, IssueLink::issues and Activity::field go
 * through their own tables, so an inner record's rules apply wherever it is nested. The macro
 * lists at the end declare the reader and writer extern here, so issues.cpp compiles them once for
 * each listed record.
 */
#pragma once
// The tracker's records of issues: an issue with its fields, its comments,
// attachments, links and activities, the result of an issue inspection, and
// the shapes only the work check and the field listing read.
// (common.hpp tells how a record is read and written.)
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "tracker/models/common.hpp"
#include "tracker/models/boards_sprints.hpp"
#include "tracker/models/work_items.hpp"

namespace vorn::tracker::models {

// The name is required and the value is raw, so a field whose value is absent or null still reads,
// with value holding JSON null. A field without a name fails the whole record.
struct CustomField {
    std::string name;
    nlohmann::ordered_json value;  // exactly as the tracker sent it
};

// Only idReadable is required. A null summary or description reads as empty text, a null resolved
// reads as none, and an absent customFields or sprints reads as an empty list. On writing,
// resolved is left out when none and sprints is left out when empty, while customFields is always
// written, as [] when empty.
struct Issue {
    std::string idReadable;
    std::string summary;
    std::string description;
    std::optional<Millis> resolved;
    std::vector<CustomField> customFields;
    std::vector<Sprint> sprints;
};

// created and updated read an absent or null value as none but, unlike Issue::resolved, are always
// written, as null when none.
struct IssueComment {
    std::string id;
    std::optional<Millis> created;
    std::optional<Millis> updated;
    std::string text;
    Author author;
};

// Every member except id is defaulted: an absent member gives 0 or empty text, while an explicit
// null is a type error. size uses the i64 rule, so an unsigned number above the i64 maximum fails
// instead of wrapping.
struct Attachment {
    std::string id;
    std::string name;
    std::string url;
    std::int64_t size = 0;  // bytes
    std::string mimeType;
    Millis created = 0;
    Author author;
};

// A null name reads as empty text and a null directed reads as false. The three optional wordings
// are left out of the output when none.
struct IssueLinkType {
    std::string name;
    std::optional<std::string> localizedName;
    std::optional<std::string> sourceToTarget;  // outward wording
    std::optional<std::string> targetToSource;  // inward wording
    bool directed = false;
};

// issues holds whole Issue records, so one linked issue without idReadable fails the whole link
// with missing field `idReadable`.
struct IssueLink {
    IssueLinkType linkType;
    std::vector<Issue> issues;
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

// Only id is required. added and removed are raw: any kind the tracker sends is kept whole, and an
// absent or null value gives JSON null. field reads absent or null as none and is then written as
// null.
struct Activity {
    std::string id;
    Millis timestamp = 0;
    Author author;
    ActivityCategory category;
    std::optional<ActivityField> field;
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

// Members other than idReadable and summary are skipped. A null summary is a type error, because
// summary is defaulted here rather than null_tolerant as in Issue.
struct AssignedIssue {
    std::string idReadable;
    std::string summary;
};

struct CustomFieldsOnly {
    std::vector<CustomField> customFields;
};

}  // namespace vorn::tracker::models

// ------------------------------------------------ member tables

namespace vorn::tracker::record {

template <>
struct Table<models::CustomField> {
    using T = models::CustomField;
    static constexpr std::string_view name = "CustomField";
    // This order is also the position order of the array form, so ["Status", "Open"] reads as name
    // "Status" with value "Open". Reordering these entries changes how arrays are read.
    static constexpr auto members = std::tuple{
        field<Read::required, Write::always>("name", &T::name),
        field<Read::raw, Write::always>("value", &T::value),
    };
};

template <>
struct Table<models::Issue> {
    using T = models::Issue;
    static constexpr std::string_view name = "Issue";
    // In the array form, ["X-1"] gives an issue with only idReadable set and the rest defaulted.
    // [] fails with invalid length 0, expected struct Issue with 6 elements, and seven or more
    // elements also fail.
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
struct Table<models::ActivityCategory> {
    using T = models::ActivityCategory;
    static constexpr std::string_view name = "ActivityCategory";
    static constexpr auto members = std::tuple{
        field<Read::null_tolerant, Write::always>("id", &T::id),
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
struct Table<models::ActivityField> {
    using T = models::ActivityField;
    static constexpr std::string_view name = "ActivityField";
    static constexpr auto members = std::tuple{
        field<Read::null_tolerant, Write::always>("name", &T::name),
        field<Read::optional, Write::always>("customField", &T::customField),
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
struct Table<models::IssueInspect> {
    using T = models::IssueInspect;
    static constexpr std::string_view name = "IssueInspect";
    // write_only makes read_record's static_assert reject any read of this record, so it is kept
    // out of the read list below. All six members are always written, so empty lists appear as [].
    static constexpr Use use = Use::write_only;
    static constexpr auto members = std::tuple{
        written<Write::always>("issue", &T::issue),         written<Write::always>("comments", &T::comments),
        written<Write::always>("workItems", &T::workItems), written<Write::always>("sprints", &T::sprints),
        written<Write::always>("links", &T::links),         written<Write::always>("warnings", &T::warnings),
    };
};

template <>
struct Table<models::AssignedIssue> {
    using T = models::AssignedIssue;
    static constexpr std::string_view name = "AssignedIssue";
    // read_only makes serialize_record's static_assert reject writing this record, so the Write
    // words below are never used.
    static constexpr Use use = Use::read_only;
    static constexpr auto members = std::tuple{
        field<Read::required, Write::always>("idReadable", &T::idReadable),
        field<Read::defaulted, Write::always>("summary", &T::summary),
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

// ------------------------------------------------ compiled once, in issues.cpp

// clang-format off
#define VORN_ISSUES_READ_RECORDS(X)                                                                            \
    X(models::Issue) X(models::CustomField) X(models::IssueComment) X(models::Attachment)                      \
    X(models::IssueLinkType) X(models::IssueLink)                                                              \
    X(models::Activity) X(models::ActivityCategory) X(models::ActivityField) X(models::ActivityCustomFieldRef) \
    X(models::AssignedIssue) X(models::CustomFieldsOnly)
// Each list must agree with each table's use. AssignedIssue and CustomFieldsOnly appear only in
// the read list and IssueInspect only in the write list, because compiling the other direction
// would trip a static_assert.
#define VORN_ISSUES_WRITE_RECORDS(X)                                                                           \
    X(models::Issue) X(models::CustomField) X(models::IssueComment) X(models::Attachment)                      \
    X(models::IssueLinkType) X(models::IssueLink)                                                              \
    X(models::Activity) X(models::ActivityCategory) X(models::ActivityField) X(models::ActivityCustomFieldRef) \
    X(models::IssueInspect)
// clang-format on

VORN_ISSUES_READ_RECORDS(VORN_EXTERN_READING)
VORN_ISSUES_WRITE_RECORDS(VORN_EXTERN_WRITING)

}  // namespace vorn::tracker::record

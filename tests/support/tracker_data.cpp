/*
 * Keeps the fake tracker's data in memory and turns it into answers shaped like the tracker's
 * JSON: users, projects, boards and sprints, issues with custom fields, links, tags, comments,
 * activities, articles and work items. Read requests filter issues and articles with a small
 * search language (matches_query, matches_article_query) and trim answers to a requested field
 * list (project_fields). Writes go through run_command, create_issue, update_issue and
 * apply_command; the last three work on copies and replace the stored issue only when every step
 * succeeded, so a TrackerRefusal thrown half way leaves the data as it was. Each accepted change
 * is logged through record_activity in the issue's history. TrackerData keeps an index from both
 * the readable and the internal id to an issue's position, which add_issue and remove_issue keep
 * in step with the issue list. sample_data and generated_data build the two data sets the routes
 * serve.
 */
#include "tracker_data.hpp"

#include <algorithm>
#include <cstdlib>
#include <cctype>
#include <stdexcept>
#include <utility>

#include <fmt/core.h>

namespace vorn::testing {
namespace {

// Lowers byte by byte through unsigned char, so a byte with the high bit set never reaches
// std::tolower as a negative value; comparisons built on it ignore case for plain letters only.
std::string lower(std::string_view text) {
    std::string out(text);
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Compares lowered copies of both sides, so "ME", "Me" and "me" are equal; each call allocates two
// strings.
bool iequals_ascii(std::string_view a, std::string_view b) { return lower(a) == lower(b); }

// Substring test on lowered copies: "csv" is found in "Import issues from a CSV file".
bool icontains(std::string_view haystack, std::string_view needle) {
    return lower(haystack).find(lower(needle)) != std::string::npos;
}

// The project prefix is everything before the last dash: "DEMO-10" gives "DEMO"; an id without a
// dash is taken whole as its own prefix.
std::string project_of(const TrackerIssue& issue) {
    const auto dash = issue.idReadable.rfind('-');
    return dash == std::string::npos ? issue.idReadable : issue.idReadable.substr(0, dash);
}

// The text a person would type to name a field value: an enum's or state's
// name, a user's login (or full name), a period's presentation.
std::vector<std::string> value_names(const Json& value) {
    // Collects every readable name of a field value, so a search may name it by any of them; a
    // null value or a number yields none.
    std::vector<std::string> names;
    auto add = [&](const Json& v) {
        if (v.is_string()) {
            names.push_back(v.get<std::string>());
            return;
        }
        if (!v.is_object()) return;
        // A user value built by user_value carries login, fullName and name, so an assignee
        // matches by "jane.doe" or by "Jane Doe"; the same name may be collected twice, which only
        // repeats a candidate.
        for (const char* key : {"name", "login", "fullName", "presentation", "text"})
            if (auto it = v.find(key); it != v.end() && it->is_string()) names.push_back(it->get<std::string>());
    };
    // A multi-value field is stored as an array; each element contributes its names, so matching
    // one element is enough.
    if (value.is_array())
        for (const auto& v : value) add(v);
    else add(value);
    return names;
}

// ---- search text ------------------------------------------------------------

// Blank-separated terms; "{...}" is one term without its braces.
std::vector<std::string> tokenize(std::string_view query) {
    // Example: "Board Demo Board: {Sprint 12} for: me" becomes Board, Demo, Board:, Sprint 12,
    // for:, me, with the braced text kept as one term including its inner space.
    std::vector<std::string> tokens;
    std::size_t i = 0;
    while (i < query.size()) {
        if (std::isspace(static_cast<unsigned char>(query[i]))) {
            ++i;
            continue;
        }
        // A braced term runs to the next closing brace; without one it takes the rest of the
        // query, and i then passes the end so the loop stops.
        if (query[i] == '{') {
            const auto close = query.find('}', i + 1);
            const auto end = close == std::string_view::npos ? query.size() : close;
            tokens.emplace_back(query.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        // Any other term runs to the next blank; braces inside it, as in "a{b", are kept as
        // ordinary characters.
        std::size_t j = i;
        while (j < query.size() && !std::isspace(static_cast<unsigned char>(query[j]))) ++j;
        tokens.emplace_back(query.substr(i, j - i));
        i = j;
    }
    return tokens;
}

// Decides an assignee condition: "unassigned" matches an issue without an Assignee field or with a
// null one, "me" stands for the data's current user, and any other text must equal one of the
// value's names, ignoring case.
bool assignee_is(const TrackerData& data, const TrackerIssue& issue, std::string_view login) {
    const auto* field = issue.field("Assignee");
    const bool unassigned = !field || field->value.is_null();
    if (iequals_ascii(login, "unassigned")) return unassigned;
    if (unassigned) return false;
    // With "me" resolved, the comparison still goes through value_names, so data.me matches by
    // login.
    const std::string want = iequals_ascii(login, "me") ? data.me : std::string(login);
    for (const auto& name : value_names(field->value))
        if (iequals_ascii(name, want)) return true;
    return false;
}

// True when the issue's sprint ids contain the id of a sprint called `sprint_name` on a board
// called `board_name`, both compared without case; boards with the same name are all searched.
bool in_board_sprint(const TrackerData& data, const TrackerIssue& issue, std::string_view board_name,
                     std::string_view sprint_name) {
    for (const auto& board : data.boards) {
        if (!iequals_ascii(board.name, board_name)) continue;
        for (const auto& sprint : board.sprints)
            if (iequals_ascii(sprint.name, sprint_name) &&
                std::find(issue.sprints.begin(), issue.sprints.end(), sprint.id) != issue.sprints.end())
                return true;
    }
    return false;
}

// Only "for", "assignee" and "project" are handled apart; any other name is compared against the
// issue's own custom fields, so a condition on a field the issue lacks fails the issue.
bool field_is(const TrackerData& data, const TrackerIssue& issue, std::string_view name, std::string_view value) {
    if (iequals_ascii(name, "for") || iequals_ascii(name, "assignee")) return assignee_is(data, issue, value);
    // "project: demo" matches DEMO-10 because the prefix comparison ignores case.
    if (iequals_ascii(name, "project")) return iequals_ascii(project_of(issue), value);
    for (const auto& field : issue.fields) {
        if (!iequals_ascii(field.name, name)) continue;
        for (const auto& shown : value_names(field.value))
            if (iequals_ascii(shown, value)) return true;
    }
    return false;
}

// ---- projection -------------------------------------------------------------

struct Projection {
    std::vector<std::pair<std::string, Projection>> members;  // empty: keep everything
};

// Trims blanks at both ends only; used for projection names and for unbrace, so inner blanks of a
// value such as "In Progress" stay.
std::string_view trim_spaces(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Reads "a,b(c,d)" up to the closing ")" of the level (or the end).
Projection parse_projection(std::string_view text, std::size_t& pos) {
    // Members come in the order the names appear; a name is added when its separator, opening or
    // closing parenthesis is reached.
    Projection out;
    std::size_t start = pos;
    // Returns the member just added so a following "(...)" can fill in its inner list; blanks
    // alone, as in "a,,b" or "()", add nothing and return null.
    auto flush_name = [&](std::size_t end) -> Projection* {
        const auto name = trim_spaces(text.substr(start, end - start));
        if (name.empty()) return nullptr;
        out.members.emplace_back(std::string(name), Projection{});
        return &out.members.back().second;
    };
    while (pos < text.size()) {
        const char c = text[pos];
        if (c == ',') {
            flush_name(pos);
            start = ++pos;
        } else if (c == '(') {
            Projection* member = flush_name(pos);
            ++pos;
            Projection inner = parse_projection(text, pos);
            // A parenthesis with no name before it is still parsed, so its own parentheses stay
            // balanced, but its result is dropped.
            if (member) *member = std::move(inner);
            // skip to the next separator of this level
            while (pos < text.size() && text[pos] != ',' && text[pos] != ')') ++pos;
            // Starting the next name here, at the separator itself, means the text between ")" and
            // that separator is not read as a name.
            start = pos;
        } else if (c == ')') {
            // The closing parenthesis ends this level and hands the position back to the caller,
            // which continues after it.
            flush_name(pos);
            ++pos;
            return out;
        } else {
            ++pos;
        }
    }
    // At the end of the text the last pending name is added; an unclosed "(" at any depth simply
    // ends all levels here.
    flush_name(pos);
    return out;
}

// Trims a JSON value to the parsed projection: a leaf member with no inner list keeps its whole
// value, arrays are trimmed element by element, and plain values pass through.
Json apply_projection(const Json& value, const Projection& projection) {
    if (projection.members.empty()) return value;
    if (value.is_array()) {
        Json out = Json::array();
        for (const auto& element : value) out.push_back(apply_projection(element, projection));
        return out;
    }
    if (!value.is_object()) return value;
    Json out = Json::object();
    for (auto it = value.begin(); it != value.end(); ++it) {
        // "$type" is kept whatever was asked for, so every object in an answer still names its
        // kind.
        if (it.key() == "$type") {
            out[it.key()] = it.value();
            continue;
        }
        // A requested name that the value lacks is not added, so the answer never gains keys the
        // data did not have; members are matched by exact key.
        for (const auto& [name, inner] : projection.members)
            if (name == it.key()) {
                out[it.key()] = apply_projection(it.value(), inner);
                break;
            }
    }
    return out;
}

}  // namespace

// ---- records ----------------------------------------------------------------

const TrackerField* TrackerIssue::field(std::string_view name) const {
    // Lookup by exact, case-sensitive name; the first field of that name wins.
    for (const auto& f : fields)
        if (f.name == name) return &f;
    return nullptr;
}

// Rejects an issue whose readable id or internal id is already known under either form, so a
// lookup by "DEMO-2" or "1-2" can only ever find one issue.
TrackerIssue& TrackerData::add_issue(TrackerIssue issue) {
    if (issue_index_.count(issue.idReadable) || issue_index_.count(issue.id))
        throw std::invalid_argument("fake tracker: duplicate issue id " + issue.idReadable);
    // Both ids point at the issue's position in the list; the position stays valid until
    // remove_issue erases an earlier entry and rebuilds the index.
    issue_index_[issue.idReadable] = issues_.size();
    // An empty internal id is not indexed, so such an issue is found only by its readable id.
    if (!issue.id.empty()) issue_index_[issue.id] = issues_.size();
    issues_.push_back(std::move(issue));
    return issues_.back();
}

const TrackerUser* TrackerData::user(std::string_view login) const {
    for (const auto& u : users)
        if (u.login == login) return &u;
    return nullptr;
}

const TrackerProject* TrackerData::project(std::string_view short_name) const {
    for (const auto& p : projects)
        if (p.shortName == short_name) return &p;
    return nullptr;
}

// Accepts either id form, since add_issue indexed both.
const TrackerIssue* TrackerData::issue(std::string_view id) const {
    const auto it = issue_index_.find(id);
    return it == issue_index_.end() ? nullptr : &issues_[it->second];
}

// Sprint ids are searched over every board; the first board holding the id wins.
const TrackerSprint* TrackerData::sprint(std::string_view id) const {
    for (const auto& board : boards)
        for (const auto& s : board.sprints)
            if (s.id == id) return &s;
    return nullptr;
}

Json TrackerData::user_json(const TrackerUser& u) const {
    return Json{{"id", u.id},       {"login", u.login},   {"fullName", u.fullName},
                {"email", u.email}, {"banned", u.banned}, {"$type", "User"}};
}

Json TrackerData::project_json(const TrackerProject& p) const {
    Json leader = nullptr;
    // An unknown or empty leader login, as for the archived OLD project, gives a null leader.
    if (const auto* lead = user(p.leader)) leader = user_json(*lead);
    return Json{{"id", p.id},
                {"shortName", p.shortName},
                {"name", p.name},
                {"description", p.description},
                {"archived", p.archived},
                {"leader", leader},
                {"$type", "Project"}};
}

Json TrackerData::sprint_json(const TrackerSprint& s) const {
    // A sprint without a start or finish date, such as the kanban board's backlog, answers null
    // for it.
    auto instant = [](const std::optional<Millis>& m) { return m ? Json(*m) : Json(nullptr); };
    Json out = Json{{"id", s.id},
                    {"name", s.name},
                    {"goal", s.goal.empty() ? Json(nullptr) : Json(s.goal)},
                    {"start", instant(s.start)},
                    {"finish", instant(s.finish)},
                    {"isCurrent", s.isCurrent},
                    {"archived", s.archived},
                    {"$type", "Sprint"}};
    // When the data is set not to carry isCurrent, the member is removed entirely, so clients must
    // rely on the board's currentSprint instead.
    if (!sprints_carry_is_current) out.erase("isCurrent");
    // The sprint's board, which names the board's current sprint.
    for (const auto& b : boards) {
        // The first board that lists this sprint becomes its "agile"; a sprint on no board has no
        // "agile" member at all.
        const bool holds = std::any_of(b.sprints.begin(), b.sprints.end(),
                                       [&](const TrackerSprint& other) { return other.id == s.id; });
        if (!holds) continue;
        Json current = nullptr;
        // A board with no current sprint answers a null currentSprint rather than leaving it out.
        if (!b.currentSprint.empty()) current = Json{{"id", b.currentSprint}, {"$type", "Sprint"}};
        out["agile"] = Json{{"id", b.id}, {"name", b.name}, {"currentSprint", current}, {"$type", "Agile"}};
        break;
    }
    return out;
}

// Projects named by short name but missing from the data are skipped, and sprints appear as id and
// name references only.
Json TrackerData::board_json(const TrackerBoard& b) const {
    Json projects_json = Json::array();
    for (const auto& short_name : b.projects)
        if (const auto* p = project(short_name))
            projects_json.push_back(Json{{"id", p->id}, {"shortName", p->shortName}, {"$type", "Project"}});
    Json sprints_json = Json::array();
    for (const auto& s : b.sprints) sprints_json.push_back(Json{{"id", s.id}, {"name", s.name}, {"$type", "Sprint"}});
    Json current = nullptr;
    if (!b.currentSprint.empty()) current = Json{{"id", b.currentSprint}, {"$type", "Sprint"}};
    return Json{{"id", b.id},
                {"name", b.name},
                {"projects", projects_json},
                {"sprints", sprints_json},
                {"currentSprint", current},
                {"$type", "Agile"}};
}

Json TrackerData::issue_json(const TrackerIssue& i) const {
    Json fields = Json::array();
    // Each field's stored type becomes its "$type", so a client can tell an enum from a state, a
    // user or a period.
    for (const auto& f : i.fields) fields.push_back(Json{{"name", f.name}, {"value", f.value}, {"$type", f.type}});
    Json project_ref = nullptr;
    // The project is found through the id prefix, so an issue whose prefix names no project
    // answers a null project.
    if (const auto* p = project(project_of(i)))
        project_ref = Json{{"id", p->id}, {"shortName", p->shortName}, {"name", p->name}, {"$type", "Project"}};
    Json reporter = nullptr;
    if (const auto* u = user(i.reporter))
        reporter = Json{{"login", u->login}, {"fullName", u->fullName}, {"$type", "User"}};
    // An empty description answers null; resolved is null while the issue is unresolved.
    return Json{{"id", i.id},
                {"idReadable", i.idReadable},
                {"summary", i.summary},
                {"description", i.description.empty() ? Json(nullptr) : Json(i.description)},
                {"created", i.created},
                {"updated", i.updated},
                {"resolved", i.resolved ? Json(*i.resolved) : Json(nullptr)},
                {"project", project_ref},
                {"reporter", reporter},
                {"customFields", fields},
                {"$type", "Issue"}};
}

// ---- field values -------------------------------------------------------------

Json enum_value(std::string_view name) { return Json{{"name", name}, {"$type", "EnumBundleElement"}}; }

Json state_value(std::string_view name) { return Json{{"name", name}, {"$type", "StateBundleElement"}}; }

// The full name is given twice, as "fullName" and "name", so a state or enum style name lookup on
// the value also finds the user.
Json user_value(const TrackerUser& u) {
    return Json{{"login", u.login}, {"fullName", u.fullName}, {"name", u.fullName}, {"$type", "User"}};
}

// Splits minutes into 5-day weeks of 8-hour days: 90 gives "1h 30m", 540 gives "1d 1h", 2400 gives
// "1w"; zero or less gives "0m".
std::string period_presentation(std::int64_t minutes) {
    if (minutes <= 0) return "0m";
    const std::int64_t week = 5 * 8 * 60, day = 8 * 60, hour = 60;
    std::string out;
    // A unit is written only when at least one of it remains, and the remainder passes on to the
    // next smaller unit, so "1w 0d" never appears.
    auto part = [&](std::int64_t unit, char suffix) {
        if (minutes >= unit) {
            if (!out.empty()) out += ' ';
            out += fmt::format("{}{}", minutes / unit, suffix);
            minutes %= unit;
        }
    };
    part(week, 'w');
    part(day, 'd');
    part(hour, 'h');
    part(1, 'm');
    return out;
}

Json period_value(std::int64_t minutes) {
    return Json{{"minutes", minutes}, {"presentation", period_presentation(minutes)}, {"$type", "PeriodValue"}};
}

// ---- search and projection ------------------------------------------------------

bool matches_query(const TrackerData& data, const TrackerIssue& issue, std::string_view query) {
    // Every term must hold for the issue to match: the query is a conjunction, and an empty query
    // matches every issue.
    const auto tokens = tokenize(query);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string& t = tokens[i];
        // Takes the following term and moves past it; when none is left it answers an empty text,
        // so a trailing "for:" compares against "" and fails.
        auto next = [&]() -> std::string { return i + 1 < tokens.size() ? tokens[++i] : std::string(); };
        // "#Unresolved" and "#Resolved" test only whether a resolved instant is set, ignoring case
        // of the term.
        if (iequals_ascii(t, "#Unresolved")) {
            if (issue.resolved) return false;
        } else if (iequals_ascii(t, "#Resolved")) {
            if (!issue.resolved) return false;
        } else if (iequals_ascii(t, "Board") && i + 1 < tokens.size()) {
            // "Board NAME: {SPRINT}": the board's name runs up to the colon.
            std::string board;
            // Collects the board name's words until one ending in ":", so "Board Demo Board:
            // {Sprint 12}" gives board "Demo Board" and then the braced sprint name through
            // next().
            while (i + 1 < tokens.size()) {
                std::string part = tokens[++i];
                const bool last = !part.empty() && part.back() == ':';
                if (last) part.pop_back();
                if (!board.empty()) board += ' ';
                board += part;
                if (last) break;
            }
            // Without a colon the name swallows every remaining term and next() then yields an
            // empty sprint name, which no sprint has.
            if (!in_board_sprint(data, issue, board, next())) return false;
        } else if (const auto colon = t.find(':'); colon != std::string::npos && colon > 0) {
            // "State:Open" carries its value in the term; "State: Open" has an empty value here
            // and takes the following term instead.
            std::string value = t.substr(colon + 1);
            if (value.empty()) value = next();
            // A term starting with ":" has colon 0 and is treated as free text by the branch
            // below.
            if (!field_is(data, issue, t.substr(0, colon), value)) return false;
        } else {
            // Free text must occur, ignoring case, in the readable id or the summary; "DEMO-1"
            // therefore also matches DEMO-10, DEMO-11 and DEMO-12.
            if (!icontains(issue.idReadable, t) && !icontains(issue.summary, t)) return false;
        }
    }
    return true;
}

// Parses the whole field list from its start; an empty list projects nothing away and returns the
// value unchanged.
Json project_fields(const Json& value, std::string_view fields) {
    std::size_t pos = 0;
    return apply_projection(value, parse_projection(fields, pos));
}

// ---- data sets --------------------------------------------------------------------

namespace {

// 2026-11-02 09:00 UTC; sample instants are laid out from here.
constexpr Millis kBase = 1793610000000;
// One day in milliseconds, 86,400,000; the sample instants are kBase plus or minus whole days.
constexpr Millis kDay = 24LL * 3600 * 1000;

// The six helpers build one custom field each with the type name the tracker uses for it; an
// absent user or period gives a null value, as for an unassigned or unestimated issue.
TrackerField type_field(std::string_view v) { return {"Type", "SingleEnumIssueCustomField", enum_value(v)}; }
TrackerField state_field(std::string_view v) { return {"State", "StateIssueCustomField", state_value(v)}; }
TrackerField priority_field(std::string_view v) { return {"Priority", "SingleEnumIssueCustomField", enum_value(v)}; }
TrackerField assignee_field(const TrackerUser* u) {
    return {"Assignee", "SingleUserIssueCustomField", u ? user_value(*u) : Json(nullptr)};
}
TrackerField estimation_field(std::optional<std::int64_t> m) {
    return {"Estimation", "PeriodIssueCustomField", m ? period_value(*m) : Json(nullptr)};
}
TrackerField spent_field(std::optional<std::int64_t> m) {
    return {"Spent time", "PeriodIssueCustomField", m ? period_value(*m) : Json(nullptr)};
}

// Users carry id, login, full name, email and the banned flag; build-bot has no full name or email
// and old.admin is banned, to exercise both cases.
std::vector<TrackerUser> sample_users() {
    return {
        {"1-1", "jane.doe", "Jane Doe", "jane.doe@example.com", false},
        {"1-2", "sam.lee", "Sam Lee", "sam.lee@example.com", false},
        {"1-3", "priya.k", "Priya Kumar", "priya.k@example.com", false},
        {"1-4", "build-bot", "", "", false},
        {"1-5", "old.admin", "Former Admin", "admin@example.com", true},
    };
}

// Declared here so sample_data and generated_data can call them; their definitions come further
// down inside the same unnamed namespace.
void add_sample_articles(TrackerData& d);           // articles
void add_sample_work_and_projects(TrackerData& d);  // work, sprint, project commands
void add_generated_work(TrackerData& d);            // work check

}  // namespace

// ---- issue sprint set, tags, links and attachments ----

namespace {

void add_link_types(TrackerData& d) {
    // Relates reads the same from both ends and is undirected; the other three have a different
    // wording per end, which links_json and other_wording rely on.
    d.link_types = {
        {"114-0", "Relates", "relates to", "relates to", false},
        {"114-1", "Depend", "depends on", "is required for", true},
        {"114-2", "Duplicate", "duplicates", "is duplicated by", true},
        {"114-3", "Subtask", "parent for", "subtask of", true},
    };
}

}  // namespace

// Same lookup as issue() but answering a changeable issue, for run_command.
TrackerIssue* TrackerData::issue_mut(std::string_view id) {
    const auto it = issue_index_.find(id);
    return it == issue_index_.end() ? nullptr : &issues_[it->second];
}

// A type without a wording on one side answers null there, and localizedName is always null.
Json TrackerData::link_type_json(const TrackerLinkType& t) const {
    return Json{{"id", t.id},
                {"name", t.name},
                {"localizedName", nullptr},
                {"sourceToTarget", t.sourceToTarget ? Json(*t.sourceToTarget) : Json(nullptr)},
                {"targetToSource", t.targetToSource ? Json(*t.targetToSource) : Json(nullptr)},
                {"directed", t.directed},
                {"$type", "IssueLinkType"}};
}

Json TrackerData::attachment_json(const TrackerAttachment& a) const {
    const TrackerUser* author = user(a.author);
    // The download path is built from the attachment id, and the size is the length of the stored
    // content in bytes.
    return Json{{"id", a.id},
                {"name", a.name},
                {"url", "/api/files/" + a.id + "?sign=fake"},
                {"size", a.content.size()},
                {"mimeType", a.mimeType},
                {"created", a.created},
                {"author", Json{{"login", a.author}, {"fullName", author ? author->fullName : ""}, {"$type", "User"}}},
                {"$type", "IssueAttachment"}};
}

// Groups the issue's links by type and direction: undirected types give one BOTH entry, directed
// types an OUTWARD and an INWARD entry, and a group with no issues is left out.
Json TrackerData::links_json(const TrackerIssue& issue) const {
    Json out = Json::array();
    for (const auto& type : link_types) {
        for (const char* direction : {"OUTWARD", "INWARD", "BOTH"}) {
            // Skips BOTH for a directed type and OUTWARD and INWARD for an undirected one; the
            // comparison of two booleans covers all four cases.
            if ((std::string_view(direction) == "BOTH") == type.directed) continue;
            Json issues = Json::array();
            for (const auto& link : links) {
                const bool from_here = link.source == issue.idReadable;
                if (!from_here && link.target != issue.idReadable) continue;
                // A link is stored with the wording it was made with, so it may use either side's
                // wording of its type; a wording of another type skips the link.
                const bool outward_wording = link.verb == type.sourceToTarget;
                if (!outward_wording && link.verb != type.targetToSource) continue;
                // Outward when this issue is the source of the outward wording.
                if (type.directed && (from_here == outward_wording) != (std::string_view(direction) == "OUTWARD"))
                    continue;
                // A link whose other end is not in the data adds nothing to the group.
                if (const auto* other = this->issue(from_here ? link.target : link.source))
                    issues.push_back(issue_json(*other));
            }
            if (issues.empty()) continue;
            // The entry id is the type id with "s" for outward and "t" for inward, such as
            // "114-1s"; BOTH keeps the bare type id.
            const std::string suffix = std::string_view(direction) == "OUTWARD"  ? "s"
                                       : std::string_view(direction) == "INWARD" ? "t"
                                                                                 : "";
            out.push_back(Json{{"id", type.id + suffix},
                               {"direction", direction},
                               {"linkType", link_type_json(type)},
                               {"issues", issues},
                               {"$type", "IssueLink"}});
        }
    }
    return out;
}

namespace {

// "{A} {B}" -> A, B; nothing when the text is not two braced words.
std::optional<std::pair<std::string, std::string>> two_braced(std::string_view text) {
    // Reads one "{word}" from the front and consumes it; the word may hold blanks but not a
    // closing brace.
    auto take = [&](std::string_view& rest) -> std::optional<std::string> {
        if (rest.empty() || rest.front() != '{') return std::nullopt;
        const auto close = rest.find('}');
        if (close == std::string_view::npos) return std::nullopt;
        std::string word(rest.substr(1, close - 1));
        rest.remove_prefix(close + 1);
        return word;
    };
    auto first = take(text);
    // Exactly one blank must separate the two braced words and nothing may follow the second: "{A}
    // {B}" or "{A} {B} x" give nothing.
    if (!first || text.empty() || text.front() != ' ') return std::nullopt;
    text.remove_prefix(1);
    auto second = take(text);
    if (!second || !text.empty()) return std::nullopt;
    return std::make_pair(*first, *second);
}

// A tag change names the tag inside a one-element list, the shape both add_tag and remove_tag
// record.
Json tag_list(const std::string& tag) { return Json::array({Json{{"name", tag}, {"$type", "Tag"}}}); }

// Tag changes are recorded in the issue's history, as the tracker does.
void add_tag(TrackerData& data, TrackerIssue& issue, const std::string& tag) {
    // Adding a tag the issue already has changes nothing and records no activity.
    if (std::find(issue.tags.begin(), issue.tags.end(), tag) != issue.tags.end()) return;
    issue.tags.push_back(tag);
    record_activity(data, issue, "TagsCategory", "tags", nullptr, tag_list(tag));
}

void remove_tag(TrackerData& data, TrackerIssue& issue, const std::string& tag) {
    const auto it = std::find(issue.tags.begin(), issue.tags.end(), tag);
    // Removing a tag the issue lacks is likewise silent here; run_command checks for it beforehand
    // when a removal must fail.
    if (it == issue.tags.end()) return;
    issue.tags.erase(it);
    record_activity(data, issue, "TagsCategory", "tags", tag_list(tag), nullptr);
}

// The link type a wording belongs to; null when none.
const TrackerLinkType* type_of_wording(const std::vector<TrackerLinkType>& types, std::string_view wording) {
    // The first type with the wording on either side wins; Relates has the same wording on both
    // sides and is found either way.
    for (const auto& type : types)
        if (type.sourceToTarget == wording || type.targetToSource == wording) return &type;
    return nullptr;
}

// How the other end of a link words it: "depends on" seen from the target is
// "is required for"; an undirected type reads the same from both ends.
std::string other_wording(const std::vector<TrackerLinkType>& types, const std::string& wording) {
    const auto* type = type_of_wording(types, wording);
    // A wording of no known type is answered unchanged, as is a side without a wording.
    if (!type) return wording;
    if (type->sourceToTarget == wording) return type->targetToSource.value_or(wording);
    return type->sourceToTarget.value_or(wording);
}

// The link `source` `wording` `target`, also when it was made from the other
// end ("B is required for A" is the link "A depends on B").
std::vector<TrackerLink>::iterator find_link(std::vector<TrackerLink>& links, const std::vector<TrackerLinkType>& types,
                                             const std::string& source, const std::string& wording,
                                             const std::string& target) {
    // Matches the link in either stored direction, so removing "A depends on B" also finds the
    // link stored as "B is required for A".
    const std::string reverse = other_wording(types, wording);
    return std::find_if(links.begin(), links.end(), [&](const TrackerLink& l) {
        return (l.source == source && l.verb == wording && l.target == target) ||
               (l.source == target && l.verb == reverse && l.target == source);
    });
}

// The short issue form used inside a link's activity entry.
Json issue_ref(const TrackerIssue& issue) {
    return Json{{"id", issue.id}, {"idReadable", issue.idReadable}, {"summary", issue.summary}, {"$type", "Issue"}};
}

// A link change shows in the history of both issues, each with its own wording.
void record_link(TrackerData& data, TrackerIssue& source, const std::string& wording, TrackerIssue& target,
                 bool removed) {
    // Each side records the other issue as a one-element list, under `removed` when the link goes
    // and under `added` when it comes.
    const auto change = [&](TrackerIssue& issue, const std::string& verb, const TrackerIssue& other) {
        Json ref = Json::array({issue_ref(other)});
        record_activity(data, issue, "LinksCategory", verb, removed ? ref : Json(nullptr),
                        removed ? Json(nullptr) : ref);
    };
    change(source, wording, target);
    // Example: adding "A depends on B" records "depends on" [B] on A and "is required for" [A] on
    // B.
    change(target, other_wording(data.link_types, wording), source);
}

// The number after the last dash: "DEMO-10" gives 10; no dash or no digits there gives 0.
long issue_number(const TrackerIssue& issue) {
    const auto dash = issue.idReadable.rfind('-');
    return dash == std::string::npos ? 0 : std::strtol(issue.idReadable.c_str() + dash + 1, nullptr, 10);
}

}  // namespace

// Runs a tracker command on the given issues and answers an error text, or nothing on success,
// instead of throwing; it handles tag, "Board {board} {sprint}" and link wordings, each optionally
// after "remove ".
std::optional<std::string> TrackerData::run_command(std::string_view command,
                                                    const std::vector<std::string>& issue_ids) {
    std::vector<TrackerIssue*> targets;
    // Every issue id is resolved first, so an unknown id stops the command before any issue
    // changes.
    for (const auto& id : issue_ids) {
        TrackerIssue* issue = issue_mut(id);
        if (!issue) return fmt::format("Issue {} not found", id);
        targets.push_back(issue);
    }
    bool remove = false;
    std::string_view rest = command;
    if (rest.starts_with("remove ")) {
        remove = true;
        // Drops the 7 characters of "remove ".
        rest.remove_prefix(7);
    }
    if (rest.starts_with("tag ")) {
        const std::string tag(rest.substr(4));
        // All issues are checked before any changes.
        for (const auto* issue : targets)
            if (remove && std::find(issue->tags.begin(), issue->tags.end(), tag) == issue->tags.end())
                return fmt::format("Issue {} has no tag {}", issue->idReadable, tag);
        for (auto* issue : targets) {
            if (remove) remove_tag(*this, *issue, tag);
            else add_tag(*this, *issue, tag);
        }
        return std::nullopt;
    }
    // Only adding to a sprint is handled; "remove Board ..." falls through to the link wordings
    // and, matching none, ends as not understood.
    if (!remove && rest.starts_with("Board ")) {
        const auto names = two_braced(rest.substr(6));
        if (!names) return fmt::format("Command not understood: {}", command);
        // The first board with the exact name decides: if it lacks the sprint, the command fails
        // even when a later board of the same name has it.
        for (const auto& board : boards) {
            if (board.name != names->first) continue;
            for (const auto& sprint : board.sprints) {
                if (sprint.name != names->second) continue;
                for (auto* issue : targets) {
                    // One sprint per board: the issue leaves the board's other sprints.
                    std::erase_if(issue->sprints, [&](const std::string& id) {
                        return std::any_of(board.sprints.begin(), board.sprints.end(),
                                           [&](const TrackerSprint& s) { return s.id == id; });
                    });
                    issue->sprints.push_back(sprint.id);
                }
                return std::nullopt;
            }
            return fmt::format("Sprint {} not found on board {}", names->second, names->first);
        }
        return fmt::format("Board {} not found", names->first);
    }
    // A link wording followed by the target issue.
    for (const auto& type : link_types) {
        for (const auto& wording : {type.sourceToTarget, type.targetToSource}) {
            // Each type is tried with both wordings; the wording must be followed by a blank, and
            // all the text after that blank is taken as the target issue id.
            if (!wording || wording->empty() || !rest.starts_with(*wording + " ")) continue;
            const std::string target(rest.substr(wording->size() + 1));
            // The target may be named by either id form; links then store its readable id.
            TrackerIssue* other = issue_mut(target);
            if (!other) return fmt::format("Issue {} not found", target);
            // All issues are checked before any changes.
            for (const auto* issue : targets)
                if (remove &&
                    find_link(links, link_types, issue->idReadable, *wording, other->idReadable) == links.end())
                    return fmt::format("{} does not {} {}", issue->idReadable, *wording, target);
            for (auto* issue : targets) {
                // An existing link in either stored direction counts, so adding "B is required for
                // A" over "A depends on B" adds nothing and records nothing.
                const auto it = find_link(links, link_types, issue->idReadable, *wording, other->idReadable);
                if (remove == (it == links.end())) continue;  // already as asked
                if (remove) links.erase(it);
                else links.push_back({issue->idReadable, *wording, other->idReadable});
                record_link(*this, *issue, *wording, *other, remove);
            }
            return std::nullopt;
        }
    }
    // Also reached for an empty command and for a tag or wording written without its trailing
    // blank.
    return fmt::format("Command not understood: {}", command);
}

// ---- end of issue sprint set, tags, links and attachments ----

TrackerData sample_data() {
    // The small data set the routes serve by default; "me" is jane.doe, so "for: me" selects her
    // issues.
    TrackerData d;
    d.me = "jane.doe";
    d.users = sample_users();
    d.projects = {
        {"0-1", "DEMO", "Demo Project", "The product itself", false, "jane.doe"},
        {"0-2", "WEB", "Website", "Public website and docs", false, "sam.lee"},
        {"0-3", "OLD", "Legacy Importer", "", true, ""},
    };
    // Demo Board spans DEMO and WEB with three two-week sprints and Sprint 12 as the current one;
    // Website Kanban has a single undated sprint and no current sprint.
    d.boards = {
        {"108-1",
         "Demo Board",
         {"DEMO", "WEB"},
         {
             {"109-1", "Sprint 11", "", kBase - 14 * kDay, kBase - 1 * kDay, false, true},
             {"109-2", "Sprint 12", "Ship the importer", kBase, kBase + 13 * kDay, true, false},
             {"109-3", "Sprint 13", "", kBase + 14 * kDay, kBase + 27 * kDay, false, false},
         },
         "109-2"},
        {"108-2", "Website Kanban", {"WEB"}, {{"109-4", "Backlog", "", std::nullopt, std::nullopt, false, false}}},
    };
    const auto* jane = d.user("jane.doe");
    const auto* sam = d.user("sam.lee");
    const auto* priya = d.user("priya.k");

    struct Row {
        const char* id;
        const char* internal;
        const char* summary;
        const char* type;
        const char* state;
        const char* priority;
        const TrackerUser* assignee;
        std::optional<std::int64_t> estimate;
        std::optional<std::int64_t> spent;
        std::vector<std::string> sprints;
        bool resolved;
    };
    // The rows are not in project or number order, so the stored order differs from a sorted one;
    // DEMO-2 sits in two sprints of one board, and DEMO-12 has a summary outside plain ASCII.
    const std::vector<Row> rows = {
        {"WEB-3",
         "2-3",
         "Broken link on the pricing page",
         "Bug",
         "Open",
         "Minor",
         jane,
         60,
         std::nullopt,
         {"109-4"},
         false},
        {"DEMO-10",
         "1-10",
         "Import issues from a CSV file",
         "Feature",
         "In Progress",
         "Major",
         jane,
         2400,
         900,
         {"109-2"},
         false},
        {"DEMO-2",
         "1-2",
         "Crash when the config folder is missing",
         "Bug",
         "Open",
         "Critical",
         jane,
         240,
         30,
         {"109-1", "109-2"},
         false},
        {"DEMO-7",
         "1-7",
         "Retry reads after a 503 answer",
         "Task",
         "Submitted",
         "Normal",
         jane,
         std::nullopt,
         std::nullopt,
         {},
         false},
        {"DEMO-8",
         "1-8",
         "Document the configuration keys",
         "Task",
         "Open",
         "Normal",
         sam,
         120,
         std::nullopt,
         {"109-3"},
         false},
        {"DEMO-9",
         "1-9",
         "Show sprint names in the issue table",
         "Feature",
         "Fixed",
         "Normal",
         jane,
         180,
         200,
         {"109-1"},
         true},
        {"DEMO-11",
         "1-11",
         "Slow start-up on network drives",
         "Bug",
         "Open",
         "Major",
         nullptr,
         std::nullopt,
         std::nullopt,
         {},
         false},
        {"WEB-1",
         "2-1",
         "Redesign the landing page",
         "Feature",
         "In Progress",
         "Normal",
         priya,
         4800,
         1500,
         {"109-2"},
         false},
        {"WEB-2", "2-2", "Add a dark theme", "Feature", "Open", "Minor", jane, 960, std::nullopt, {}, false},
        {"DEMO-1", "1-1", "Set up continuous integration", "Task", "Done", "Normal", sam, 480, 510, {"109-1"}, true},
        {"DEMO-12",
         "1-12",
         "Unicode titles: naïve café — 東京",
         "Bug",
         "Open",
         "Normal",
         jane,
         30,
         15,
         {"109-2"},
         false},
    };
    // Issues are created two days apart starting thirty days before kBase, so stored order is also
    // creation order.
    Millis at = kBase - 30 * kDay;
    for (const auto& r : rows) {
        TrackerIssue issue;
        issue.id = r.internal;
        issue.idReadable = r.id;
        issue.summary = r.summary;
        issue.description = fmt::format("Details of {}.", r.id);
        issue.created = at;
        // Updated three days after creation; a resolved row is resolved five days after it.
        issue.updated = at + 3 * kDay;
        if (r.resolved) issue.resolved = at + 5 * kDay;
        issue.reporter = "jane.doe";
        issue.fields = {type_field(r.type),         state_field(r.state),         priority_field(r.priority),
                        assignee_field(r.assignee), estimation_field(r.estimate), spent_field(r.spent)};
        issue.sprints = r.sprints;
        // add_issue throws on a repeated id, so a mistake in the rows above stops sample_data at
        // once.
        d.add_issue(std::move(issue));
        at += 2 * kDay;
    }
    add_sample_articles(d);           // articles
    add_sample_work_and_projects(d);  // work, sprint, project commands
    add_link_types(d);
    return d;
}

TrackerData generated_data(std::size_t issue_count) {
    // The large data set for --issues: three projects, one board of ten sprints and issues
    // generated by index, so the same count always gives the same data.
    TrackerData d;
    d.me = "jane.doe";
    d.users = sample_users();
    d.projects = {
        {"0-1", "ALPHA", "Alpha", "", false, "jane.doe"},
        {"0-2", "BETA", "Beta", "", false, "sam.lee"},
        {"0-3", "GAMMA", "Gamma", "", false, "priya.k"},
    };
    TrackerBoard board{"108-1", "Bench Board", {"ALPHA", "BETA", "GAMMA"}, {}};
    // Sprint s starts (s - 10) * 14 days from kBase and finishes 13 days later: Sprint 10 starts
    // at kBase and is the current one, Sprint 1 starts 126 days before it; sprints 1 to 7 have the
    // last flag set.
    for (int s = 1; s <= 10; ++s)
        board.sprints.push_back({fmt::format("109-{}", s), fmt::format("Sprint {}", s), "",
                                 kBase + (s - 10) * 14 * kDay, kBase + ((s - 10) * 14 + 13) * kDay, s == 10, s < 8});
    board.currentSprint = "109-10";
    d.boards = {board};

    static const char* const types[] = {"Bug", "Feature", "Task", "Epic"};
    static const char* const states[] = {"Open", "In Progress", "Submitted", "To Verify"};
    static const char* const priorities[] = {"Minor", "Normal", "Major", "Critical"};
    static const char* const topics[] = {"import", "export", "login", "search", "paging", "sprints", "reports"};
    const auto* jane = d.user("jane.doe");
    std::size_t per_project[3] = {0, 0, 0};
    for (std::size_t i = 0; i < issue_count; ++i) {
        // Issues go round-robin over the projects, each numbered on its own: index 0 gives ALPHA-1
        // (internal "1-1"), 1 gives BETA-1, 3 gives ALPHA-2.
        const std::size_t p = i % 3;
        const std::size_t number = ++per_project[p];
        TrackerIssue issue;
        issue.id = fmt::format("{}-{}", p + 1, number);
        issue.idReadable = fmt::format("{}-{}", d.projects[p].shortName, number);
        issue.summary = fmt::format("Generated issue {}: {} needs work on {}", i + 1, topics[i % 7],
                                    i % 2 ? "large inputs" : "error reports");
        // Each issue is created one hour before the one of the previous index, so higher indexes
        // are older.
        issue.created = kBase - static_cast<Millis>(i) * 3600 * 1000;
        issue.updated = issue.created + kDay;
        issue.reporter = "sam.lee";
        // Estimates cycle from 60 to 1440 minutes; every third index, starting with 0, has no
        // spent time and the others have half the estimate.
        const std::int64_t estimate = 60 * static_cast<std::int64_t>(1 + i % 24);
        issue.fields = {type_field(types[i % 4]),
                        state_field(states[i % 4]),
                        priority_field(priorities[(i / 4) % 4]),
                        assignee_field(jane),
                        estimation_field(estimate),
                        spent_field(i % 3 == 0 ? std::optional<std::int64_t>() : estimate / 2)};
        // Index i is in sprint 1 + i % 10; odd indexes are also in the next one, wrapping from
        // 109-10 to 109-1, so each issue is in one or two sprints.
        issue.sprints = {fmt::format("109-{}", 1 + i % 10)};
        if (i % 2) issue.sprints.push_back(fmt::format("109-{}", 1 + (i + 1) % 10));
        d.add_issue(std::move(issue));
    }
    add_generated_work(d);  // work check
    return d;
}

// ---- articles (article list, inspect, pull, push, create, delete) -------------

const TrackerArticle* TrackerData::article(std::string_view id) const {
    // An empty id finds nothing, so a root article, whose parent is empty, never gets a parent and
    // never matches an article without an id.
    if (id.empty()) return nullptr;
    for (const auto& a : articles)
        if (a.id == id || a.idReadable == id) return &a;
    return nullptr;
}

TrackerArticle* TrackerData::article(std::string_view id) {
    // Reuses the const lookup on the same object; the object itself is not const, so the cast back
    // is allowed.
    return const_cast<TrackerArticle*>(std::as_const(*this).article(id));
}

Json TrackerData::article_json(const TrackerArticle& a) const {
    Json parent = nullptr;
    if (const auto* p = article(a.parent))
        parent = Json{{"id", p->id}, {"idReadable", p->idReadable}, {"summary", p->summary}, {"$type", "Article"}};
    Json project_ref = nullptr;
    if (const auto* p = project(a.project))
        project_ref = Json{{"id", p->id}, {"shortName", p->shortName}, {"name", p->name}, {"$type", "Project"}};
    Json tags = Json::array();
    // Tag ids are "6-" and the tag's position within this article, so the same tag may carry
    // different ids on different articles.
    for (std::size_t i = 0; i < a.tags.size(); ++i)
        tags.push_back(Json{{"id", fmt::format("6-{}", i)}, {"name", a.tags[i]}, {"$type", "Tag"}});
    Json reporter = nullptr;
    if (const auto* u = user(a.reporter))
        reporter = Json{{"login", u->login}, {"fullName", u->fullName}, {"$type", "User"}};
    bool has_children = false;
    // Scans every article for one naming this article as parent; "226-1" has a child, "226-2" and
    // "226-3" have none.
    for (const auto& other : articles) has_children = has_children || (!a.id.empty() && other.parent == a.id);
    return Json{{"id", a.id},
                {"idReadable", a.idReadable},
                {"summary", a.summary},
                {"content", a.content},
                {"created", a.created},
                {"updated", a.updated},
                {"hasChildren", has_children},
                {"parentArticle", parent},
                {"project", project_ref},
                {"tags", tags},
                {"visibility", Json{{"$type", "UnlimitedVisibility"}}},
                {"reporter", reporter},
                {"$type", "Article"}};
}

// Terms combine as in matches_query: "project: DEMO" takes the next term, "project:DEMO" carries
// it inline, and any other term must occur in the readable id, summary or content, ignoring case.
bool matches_article_query(const TrackerData&, const TrackerArticle& article, std::string_view query) {
    const auto tokens = tokenize(query);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string& t = tokens[i];
        if (iequals_ascii(t, "project:")) {
            const std::string value = i + 1 < tokens.size() ? tokens[++i] : std::string();
            if (!iequals_ascii(article.project, value)) return false;
        } else if (lower(t).starts_with("project:")) {
            // Skips the 8 characters of "project:"; the prefix test lowers the term first, so
            // "Project:WEB" also works.
            if (!iequals_ascii(article.project, t.substr(8))) return false;
        } else if (!icontains(article.idReadable, t) && !icontains(article.summary, t) &&
                   !icontains(article.content, t)) {
            return false;
        }
    }
    return true;
}

namespace {

void add_sample_articles(TrackerData& d) {
    // Twenty-two numbered steps make the checklist long enough to span several lines of content in
    // an answer.
    std::string checklist = "# Release checklist\n\n";
    for (int step = 1; step <= 22; ++step) checklist += fmt::format("{}. Step {} of the release\n", step, step);
    // Getting started is the root, the release checklist is its child through parent "226-1", and
    // the style guide has empty content and no tags.
    d.articles = {
        {"226-1",
         "DEMO-A-1",
         "Getting started",
         "# Getting started\n\nInstall vorn, then run `vorn auth login --base-url <url>`.\n",
         kBase - 20 * kDay,
         kBase - 10 * kDay,
         "DEMO",
         "",
         {"howto"},
         "jane.doe"},
        {"226-2",
         "DEMO-A-2",
         "Release checklist",
         checklist,
         kBase - 9 * kDay,
         kBase - 2 * kDay,
         "DEMO",
         "226-1",
         {"howto", "release"},
         "sam.lee"},
        {"226-3", "WEB-A-1", "Style guide", "", kBase - 5 * kDay, kBase - 5 * kDay, "WEB", "", {}, "priya.k"},
    };
}

}  // namespace

// ---- issue commands I: the write side ------------------------------------------

namespace {

// A refusal carries a status with its message: 400 unless given, 404 where a project or issue is
// missing.
[[noreturn]] void refuse(std::string message, int status = 400) { throw TrackerRefusal{status, std::move(message)}; }

// Answers an empty text when the object is not an object, lacks the member or holds a non-string
// there, so callers treat all three alike.
std::string string_member(const Json& object, const char* name) {
    if (!object.is_object()) return {};
    const auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Minutes of a duration text such as "90m", "1h 30m" or "2d" (8-hour days,
// 5-day weeks, as the tracker counts them).
std::optional<std::int64_t> parse_period(std::string_view text) {
    // Example: "1h 30m" gives 90, "2d" gives 960, "1w" gives 2400; a bare "h", a unit other than
    // w, d, h or m, or text with no terms gives nothing.
    std::int64_t total = 0;
    bool any = false;
    for (const auto& part : tokenize(text)) {
        if (part.size() < 2) return std::nullopt;
        std::int64_t n = 0;
        // All characters but the last must be digits; the last is the unit, read without case.
        for (std::size_t i = 0; i + 1 < part.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(part[i]))) return std::nullopt;
            n = n * 10 + (part[i] - '0');
        }
        switch (std::tolower(static_cast<unsigned char>(part.back()))) {
            case 'w': total += n * 5 * 8 * 60; break;
            case 'd': total += n * 8 * 60; break;
            case 'h': total += n * 60; break;
            case 'm': total += n; break;
            default: return std::nullopt;
        }
        any = true;
    }
    if (!any) return std::nullopt;
    return total;
}

// A value in the request's shape turned into the tracker's shape for a field of `type`.
Json stored_value(const TrackerData& data, std::string_view type, const Json& value) {
    // A null request value clears the field, whatever its type.
    if (value.is_null()) return nullptr;
    // State and enum values are rebuilt from their name alone, so any other members the request
    // sent are dropped and the stored form stays uniform.
    if (type == "StateIssueCustomField" || type == "SingleEnumIssueCustomField") {
        const std::string name = string_member(value, "name");
        if (name.empty()) refuse("a value needs a name");
        return type == "StateIssueCustomField" ? state_value(name) : enum_value(name);
    }
    if (type == "SingleUserIssueCustomField") {
        // A user is a User object identified by its login; a value that
        // names no login ({"name": …}) is no user.
        if (!value.is_object() || !value.contains("login") || !value["login"].is_string())
            refuse("a user value needs a login");
        // "me" stands for the data's current user; any login that names no user is refused.
        std::string login = string_member(value, "login");
        if (login == "me") login = data.me;
        const auto* user = data.user(login);
        if (!user) refuse(fmt::format("User {} not found", login));
        return user_value(*user);
    }
    if (type == "PeriodIssueCustomField") {
        // Integer minutes take precedence; otherwise the presentation text is parsed, so
        // {"presentation": "1h 30m"} stores 90 minutes.
        if (value.is_object() && value.contains("minutes") && value["minutes"].is_number_integer())
            return period_value(value["minutes"].get<std::int64_t>());
        const auto minutes = parse_period(string_member(value, "presentation"));
        if (!minutes) refuse("a period needs a presentation such as 1h 30m");
        return period_value(*minutes);
    }
    // Types without a rule here are stored exactly as sent.
    return value;
}

// A login that names no user still gives a reference, with an empty full name.
Json user_ref(const TrackerData& data, std::string_view login) {
    const auto* u = data.user(login);
    return Json{{"login", std::string(login)}, {"fullName", u ? u->fullName : std::string()}, {"$type", "User"}};
}

// Wraps a non-null value in a one-element list; null stays null, as an activity shows a value that
// was not there.
Json as_list(const Json& value) { return value.is_null() ? Json(nullptr) : Json::array({value}); }

// One clause of a command: its word and its raw value text.
struct Clause {
    CommandWord apply;
    std::string word;
    std::string value;
};

// Splits "state In Progress for me" into state with value "In Progress" and for with value "me":
// each known word starts a clause and the following text, up to the next known word, is its value.
std::vector<Clause> parse_command(std::string_view command) {
    const auto& words = command_words();
    std::vector<Clause> clauses;
    std::size_t value_start = 0, value_end = 0;
    // The value is cut from the original command between the first and last value token, so its
    // case and inner blanks are kept.
    auto close = [&] {
        if (!clauses.empty()) clauses.back().value = std::string(command.substr(value_start, value_end - value_start));
    };
    std::size_t i = 0;
    while (i < command.size()) {
        if (std::isspace(static_cast<unsigned char>(command[i]))) {
            ++i;
            continue;
        }
        std::size_t j = i;
        if (command[i] == '{') {
            // A braced token runs to its closing brace, or to the end when there is none, and is
            // never taken as a word: "state {for}" sets State to "for".
            const auto brace = command.find('}', i);
            j = brace == std::string_view::npos ? command.size() : brace + 1;
        } else {
            while (j < command.size() && !std::isspace(static_cast<unsigned char>(command[j]))) ++j;
        }
        const std::string token = lower(command.substr(i, j - i));
        // Words are looked up lowered, so "State" and "STATE" both start a state clause.
        if (const auto it = words.find(token); command[i] != '{' && it != words.end()) {
            close();
            clauses.push_back({it->second, token, {}});
            value_start = value_end = j;
        } else {
            // Text before the first word is refused.
            if (clauses.empty()) refuse(fmt::format("Command [{}] is invalid: unknown word {}", command, token));
            // The first value token after a word fixes where the value starts; later tokens only
            // move its end.
            if (value_end == value_start) value_start = i;
            value_end = j;
        }
        i = j;
    }
    close();
    // A command of blanks only has no clause and is refused.
    if (clauses.empty()) refuse("Command is empty");
    return clauses;
}

void set_named_field(TrackerData& data, TrackerIssue& issue, std::string_view field, Json value) {
    // Refuses before set_field_value can, with a message naming the issue.
    if (!issue.field(field)) refuse(fmt::format("Unknown field {} for {}", field, issue.idReadable));
    set_field_value(data, issue, field, value);
}

void word_state(TrackerData& data, TrackerIssue& issue, std::string_view value) {
    // Only the name is sent; stored_value rebuilds the state value from it, and an empty name is
    // refused there.
    set_named_field(data, issue, "State", Json{{"name", std::string(unbrace(value))}});
}
void word_priority(TrackerData& data, TrackerIssue& issue, std::string_view value) {
    set_named_field(data, issue, "Priority", Json{{"name", std::string(unbrace(value))}});
}
void word_type(TrackerData& data, TrackerIssue& issue, std::string_view value) {
    set_named_field(data, issue, "Type", Json{{"name", std::string(unbrace(value))}});
}
void word_assignee(TrackerData& data, TrackerIssue& issue, std::string_view value) {
    const std::string login(unbrace(value));
    // "unassigned" in any case clears the field; any other text is a login, and "me" is resolved
    // by stored_value.
    Json v = iequals_ascii(login, "unassigned") ? Json(nullptr) : Json{{"login", login}};
    set_named_field(data, issue, "Assignee", std::move(v));
}
void word_tag(TrackerData& data, TrackerIssue& issue, std::string_view value) {
    const std::string tag(unbrace(value));
    // Unlike the other words, an empty value is refused here, since add_tag would accept it.
    if (tag.empty()) refuse("tag needs a name");
    add_tag(data, issue, tag);
}

}  // namespace

TrackerIssue* TrackerData::mutable_issue(std::string_view id) {
    const auto it = issue_index_.find(id);
    return it == issue_index_.end() ? nullptr : &issues_[it->second];
}

// Answers false when no issue has that id in either form.
bool TrackerData::remove_issue(std::string_view id) {
    const auto it = issue_index_.find(id);
    if (it == issue_index_.end()) return false;
    // The tracker never gives a deleted issue's number to a new one, and its
    // links go with it.
    const TrackerIssue& gone = issues_[it->second];
    // Remembers the deleted number so create_issue never hands it out again: deleting DEMO-12
    // makes the next DEMO issue DEMO-13 even though DEMO-11 is then the highest left.
    long& highest = highest_number[project_of(gone)];
    highest = std::max(highest, issue_number(gone));
    std::erase_if(links,
                  [&](const TrackerLink& l) { return l.source == gone.idReadable || l.target == gone.idReadable; });
    // Erasing shifts every later issue down one place, so the index is rebuilt from scratch rather
    // than patched.
    issues_.erase(issues_.begin() + static_cast<std::ptrdiff_t>(it->second));
    issue_index_.clear();
    for (std::size_t i = 0; i < issues_.size(); ++i) {
        issue_index_[issues_[i].idReadable] = i;
        if (!issues_[i].id.empty()) issue_index_[issues_[i].id] = i;
    }
    return true;
}

// A comment is never shown as edited: updated is always null.
Json TrackerData::comment_json(const TrackerComment& c) const {
    return Json{{"id", c.id},
                {"created", c.created},
                {"updated", nullptr},
                {"text", c.text},
                {"author", user_ref(*this, c.author)},
                {"$type", "IssueComment"}};
}

// Appends one history entry with the next activity id and a timestamp, by data.me, and sets the
// issue's updated time to data.now; a field-less change such as creation gets a null field.
void record_activity(TrackerData& data, TrackerIssue& issue, std::string_view category, std::string_view field,
                     Json removed, Json added) {
    Json field_json = nullptr;
    if (!field.empty()) field_json = Json{{"name", std::string(field)}, {"$type", "CustomFilterField"}};
    // Only a custom field's change names the custom field.
    if (category == "CustomFieldCategory")
        field_json["customField"] = Json{{"name", std::string(field)}, {"$type", "CustomField"}};
    // The entries of a braced list are evaluated in order, so the id is taken before the
    // timestamp.
    issue.activities.push_back(Json{{"id", data.next_id("act")},
                                    {"timestamp", data.tick()},
                                    {"author", user_ref(data, data.me)},
                                    {"category", Json{{"id", std::string(category)}, {"$type", "ActivityCategory"}}},
                                    {"field", field_json},
                                    {"added", std::move(added)},
                                    {"removed", std::move(removed)},
                                    {"$type", "Activity"}});
    issue.updated = data.now;
}

void set_field_value(TrackerData& data, TrackerIssue& issue, std::string_view name, const Json& value) {
    // The first field with the name is changed; the value is first converted into the stored
    // shape, which may refuse.
    for (auto& field : issue.fields) {
        if (field.name != name) continue;
        Json stored = stored_value(data, field.type, value);
        // Setting a field to the value it already has records no activity and leaves updated as it
        // was.
        if (stored == field.value) return;
        Json old = std::exchange(field.value, std::move(stored));
        // The tracker reports a period change as bare minutes.
        const auto shown = [](const Json& v) {
            // Example: Estimation going from 60 to 120 minutes records removed 60 and added 120,
            // while a State change records one-element lists of the old and new state values.
            return v.is_object() && v.contains("minutes") ? v["minutes"] : as_list(v);
        };
        record_activity(data, issue, "CustomFieldCategory", name, shown(old), shown(field.value));
        return;
    }
    refuse(fmt::format("Unknown custom field: {}", name));
}

// Records the activity before storing the comment; the reference answered points at the stored
// copy.
const TrackerComment& add_comment(TrackerData& data, TrackerIssue& issue, std::string text) {
    TrackerComment comment{data.next_id("4"), 0, std::move(text), data.me};
    record_activity(data, issue, "CommentsCategory", "comments", nullptr,
                    Json::array({Json{{"id", comment.id}, {"text", comment.text}, {"$type", "IssueComment"}}}));
    comment.created = data.now;  // the moment the activity records
    issue.comments.push_back(std::move(comment));
    return issue.comments.back();
}

const TrackerIssue& create_issue(TrackerData& data, const Json& body) {
    if (!body.is_object()) refuse("the body must be an object");
    // The project is chosen by internal id, not short name, and a missing or unknown one is
    // refused with 404.
    const std::string project_id = body.contains("project") ? string_member(body["project"], "id") : std::string();
    const TrackerProject* project = nullptr;
    for (const auto& p : data.projects)
        if (p.id == project_id) project = &p;
    if (!project) refuse(fmt::format("Project {} not found", project_id), 404);
    const std::string summary = string_member(body, "summary");
    if (summary.empty()) refuse("Summary is required");

    // The new number is one past both the highest deleted number and the highest number still
    // present in the project.
    long number = data.highest_number[project->shortName];
    for (const auto& i : data.issues())
        if (project_of(i) == project->shortName) number = std::max(number, issue_number(i));
    TrackerIssue issue;
    issue.id = data.next_id("9");
    issue.idReadable = fmt::format("{}-{}", project->shortName, number + 1);
    issue.summary = summary;
    issue.description = string_member(body, "description");
    issue.created = issue.updated = data.tick();
    issue.reporter = data.me;
    // Every new issue starts with the same six fields; any customFields in the body only change
    // these, and a name outside them is refused.
    issue.fields = {{"Type", "SingleEnumIssueCustomField", enum_value("Task")},
                    {"State", "StateIssueCustomField", state_value("Submitted")},
                    {"Priority", "SingleEnumIssueCustomField", enum_value("Normal")},
                    {"Assignee", "SingleUserIssueCustomField", nullptr},
                    {"Estimation", "PeriodIssueCustomField", nullptr},
                    {"Spent time", "PeriodIssueCustomField", nullptr}};
    if (const auto it = body.find("customFields"); it != body.end() && it->is_array())
        for (const auto& entry : *it) {
            const std::string name = string_member(entry, "name");
            TrackerField* field = nullptr;
            for (auto& f : issue.fields)
                if (f.name == name) field = &f;
            if (!field) refuse(fmt::format("Unknown custom field: {}", name));
            // An entry without "value" clears the field.
            field->value = stored_value(data, field->type, entry.value("value", Json(nullptr)));
        }
    // The creation is recorded on the new issue before add_issue stores it, so the history starts
    // with it.
    record_activity(data, issue, "IssueCreatedCategory", "", nullptr,
                    Json::array({Json{{"name", issue.idReadable}, {"$type", "Issue"}}}));
    return data.add_issue(std::move(issue));
}

// Works on a copy, activities included, so a refusal anywhere in the body leaves the stored issue
// untouched.
void update_issue(TrackerData& data, TrackerIssue& issue, const Json& body) {
    if (!body.is_object()) refuse("the body must be an object");
    // Checked whole before anything changes.
    TrackerIssue changed = issue;
    if (const auto it = body.find("summary"); it != body.end()) {
        if (!it->is_string()) refuse("summary must be a string");
        // The summary activity holds the old and new text themselves, not lists.
        if (it->get<std::string>() != changed.summary)
            record_activity(data, changed, "SummaryCategory", "summary", changed.summary, *it);
        changed.summary = it->get<std::string>();
    }
    if (const auto it = body.find("description"); it != body.end()) {
        // A non-string description, null included, is taken as an empty text and clears the
        // description.
        const std::string text = it->is_string() ? it->get<std::string>() : std::string();
        if (text != changed.description)
            record_activity(data, changed, "DescriptionCategory", "description", changed.description, text);
        changed.description = text;
    }
    if (const auto it = body.find("customFields"); it != body.end() && it->is_array())
        for (const auto& entry : *it) {
            const std::string name = string_member(entry, "name");
            const auto* field = changed.field(name);
            if (!field) refuse(fmt::format("Unknown custom field: {}", name));
            // Each entry must name the field's exact stored type, so a period sent as an enum
            // field is refused before its value is looked at.
            if (string_member(entry, "$type") != field->type)
                refuse(fmt::format("Incompatible field type {} for {}", string_member(entry, "$type"), name));
            set_field_value(data, changed, name, entry.value("value", Json(nullptr)));
        }
    issue = std::move(changed);
}

const std::map<std::string, CommandWord, std::less<>>& command_words() {
    // The less<> comparator lets parse_command look up a std::string without building a key; "for"
    // and "assignee" lead to the same handler.
    static const std::map<std::string, CommandWord, std::less<>> words = {
        {"state", word_state},  {"priority", word_priority}, {"type", word_type},
        {"for", word_assignee}, {"assignee", word_assignee}, {"tag", word_tag},
    };
    return words;
}

// Trims first, then strips one pair of braces: " {In Progress} " gives "In Progress", while blanks
// inside the braces stay.
std::string_view unbrace(std::string_view value) {
    value = trim_spaces(value);
    if (value.size() >= 2 && value.front() == '{' && value.back() == '}') return value.substr(1, value.size() - 2);
    return value;
}

void apply_command(TrackerData& data, std::string_view command, const std::vector<std::string>& issue_ids) {
    // The whole command is parsed, and may be refused, before any issue is looked at.
    const auto clauses = parse_command(command);
    std::vector<TrackerIssue> changed;
    for (const auto& id : issue_ids) {
        const auto* issue = data.issue(id);
        if (!issue) refuse(fmt::format("Issue {} not found", id), 404);
        // Every issue is copied before any clause runs; an unknown id is refused with 404 and
        // nothing changes.
        changed.push_back(*issue);
    }
    // Clauses run in the order written on each copy; a refusal here throws before any copy is
    // stored, so the command changes all issues or none.
    for (auto& issue : changed)
        for (const auto& clause : clauses) clause.apply(data, issue, clause.value);
    // Copies are written back by readable id, replacing the stored issues with their new fields
    // and activities.
    for (auto& issue : changed) *data.mutable_issue(issue.idReadable) = std::move(issue);
}

// ---- work items, sprints and projects (work, sprint, project commands) ----------

Json TrackerData::work_item_json(const TrackerWorkItem& w) const {
    // What the tracker leaves out is absent, not null.
    Json duration = Json{{"minutes", w.minutes}};
    // An empty presentation leaves the member out instead of sending an empty text.
    if (!w.presentation.empty()) duration["presentation"] = w.presentation;
    duration["$type"] = "DurationValue";
    Json item = Json{{"id", w.id}, {"date", w.date}, {"duration", duration}};
    // Three cases: a known user gives login and full name, an unknown non-empty login gives a user
    // with null login and name, and an empty login gives a null author.
    if (const auto* u = user(w.author))
        item["author"] = Json{{"login", u->login}, {"fullName", u->fullName}, {"$type", "User"}};
    else if (!w.author.empty()) item["author"] = Json{{"login", nullptr}, {"fullName", nullptr}, {"$type", "User"}};
    else item["author"] = nullptr;
    // An item without text answers null.
    item["text"] = w.text ? Json(*w.text) : Json(nullptr);
    item["$type"] = "IssueWorkItem";
    return item;
}

namespace {

// Fixed and Done are the resolved states of the sample bundle; the others are not.
Json state_bundle_value(std::string_view name, std::string_view description, bool resolved) {
    return Json{{"name", name},
                {"description", description},
                {"isResolved", resolved},
                {"$type", "StateBundleElement"}};
}

// `type` is the project-level name the tracker gives the field's kind, such
// as "EnumProjectCustomField".
Json custom_field_entry(std::string_view name, std::string_view type, Json values) {
    // Pairs a field with its bundle of allowed values, under the project-level type name.
    return Json{{"field", Json{{"name", name}, {"$type", "CustomField"}}},
                {"bundle", Json{{"values", std::move(values)}, {"$type", "Bundle"}}},
                {"$type", type}};
}
// A field without a bundle of named values (a period), or whose bundle is
// not asked for here (users).
Json custom_field_entry(std::string_view name, std::string_view type) {
    // Leaves out "bundle" entirely rather than sending an empty one.
    return Json{{"field", Json{{"name", name}, {"$type", "CustomField"}}}, {"$type", type}};
}

Json processor(std::string_view type, bool enabled, std::string_view path, std::string_view server) {
    return Json{{"$type", type},
                {"enabled", enabled},
                {"path", path},
                {"server", Json{{"url", server}, {"$type", "VcsServer"}}}};
}

void add_sample_work_and_projects(TrackerData& d) {
    // Work items are kept per readable issue id; DEMO-10 has two by different authors, DEMO-2 one.
    d.work_items["DEMO-10"] = {
        {"8-1", kBase - 2 * kDay, 240, "4h", "jane.doe", "Parser for quoted fields"},
        {"8-2", kBase - 1 * kDay, 90, "1h 30m", "sam.lee", "Review"},
    };
    d.work_items["DEMO-2"] = {{"8-3", kBase - 3 * kDay, 30, "30m", "jane.doe", "Reproduced the crash"}};
    // One past the highest item number used above, so generated numbering would continue at 8-4.
    d.next_number = 4;
    const Json states = Json::array({state_bundle_value("Submitted", "New, not yet looked at", false),
                                     state_bundle_value("Open", "", false),
                                     state_bundle_value("In Progress", "Someone works on it", false),
                                     state_bundle_value("Fixed", "", true), state_bundle_value("Done", "", true)});
    // Fields are kept per project internal id: DEMO has five, WEB only State, and the archived OLD
    // project none.
    d.project_custom_fields["0-1"] = Json::array(
        {custom_field_entry("Priority", "EnumProjectCustomField",
                            Json::array(
                                {Json{{"name", "Major"}, {"description", ""}, {"$type", "EnumBundleElement"}}})),
         custom_field_entry("State", "StateProjectCustomField", states),
         custom_field_entry("Assignee", "UserProjectCustomField"),
         custom_field_entry("Estimation", "PeriodProjectCustomField"),
         custom_field_entry("Spent time", "PeriodProjectCustomField")});
    d.project_custom_fields["0-2"] = Json::array({custom_field_entry("State", "StateProjectCustomField", states)});
    d.project_custom_fields["0-3"] = Json::array();
    // Only DEMO has plugin settings: one enabled and one disabled processor.
    d.project_plugins["0-1"] =
        Json{{"vcsIntegrationSettings",
              Json{{"processors",
                    Json::array(
                        {processor("ForgeProjectVcsChangesProcessor", true, "acme/demo", "https://vcs.example.com"),
                         processor("MirrorChangesProcessor", false, "acme/demo-old", "https://mirror.example.com")})},
                   {"$type", "VcsIntegrationSettings"}}},
             {"$type", "ProjectPlugins"}};
}

// Work on every other issue: one item a day before the sample base instant,
// another on the base day itself for every fourth issue.
void add_generated_work(TrackerData& d) {
    // Counts issues in stored order: positions 0, 2, 4 get one item each, and positions 0, 4, 8 a
    // second one on the base day.
    std::size_t n = 0;
    for (const auto& issue : d.issues()) {
        if (n % 2 == 0) {
            auto& items = d.work_items[issue.idReadable];
            // Item ids continue from next_number, which is advanced for each item added.
            items.push_back({fmt::format("8-{}", d.next_number++), kBase - kDay, 60, "1h", "jane.doe", "Work"});
            if (n % 4 == 0)
                items.push_back({fmt::format("8-{}", d.next_number++), kBase, 30, "30m", "jane.doe", "More work"});
        }
        ++n;
    }
}

}  // namespace

}  // namespace vorn::testing

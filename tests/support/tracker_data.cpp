#include "tracker_data.hpp"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <utility>

#include <fmt/core.h>

namespace vorn::testing {
namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool iequals(std::string_view a, std::string_view b) { return lower(a) == lower(b); }

bool icontains(std::string_view haystack, std::string_view needle) {
    return lower(haystack).find(lower(needle)) != std::string::npos;
}

std::string project_of(const TrackerIssue& issue) {
    const auto dash = issue.idReadable.rfind('-');
    return dash == std::string::npos ? issue.idReadable : issue.idReadable.substr(0, dash);
}

// The text a person would type to name a field value: an enum's or state's
// name, a user's login (or full name), a period's presentation.
std::vector<std::string> value_names(const Json& value) {
    std::vector<std::string> names;
    auto add = [&](const Json& v) {
        if (v.is_string()) {
            names.push_back(v.get<std::string>());
            return;
        }
        if (!v.is_object()) return;
        for (const char* key : {"name", "login", "fullName", "presentation", "text"})
            if (auto it = v.find(key); it != v.end() && it->is_string()) names.push_back(it->get<std::string>());
    };
    if (value.is_array())
        for (const auto& v : value) add(v);
    else
        add(value);
    return names;
}

// ---- search text ------------------------------------------------------------

// Blank-separated terms; "{...}" is one term without its braces.
std::vector<std::string> tokenize(std::string_view query) {
    std::vector<std::string> tokens;
    std::size_t i = 0;
    while (i < query.size()) {
        if (std::isspace(static_cast<unsigned char>(query[i]))) {
            ++i;
            continue;
        }
        if (query[i] == '{') {
            const auto close = query.find('}', i + 1);
            const auto end = close == std::string_view::npos ? query.size() : close;
            tokens.emplace_back(query.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        std::size_t j = i;
        while (j < query.size() && !std::isspace(static_cast<unsigned char>(query[j]))) ++j;
        tokens.emplace_back(query.substr(i, j - i));
        i = j;
    }
    return tokens;
}

bool assignee_is(const TrackerData& data, const TrackerIssue& issue, std::string_view login) {
    const auto* field = issue.field("Assignee");
    const bool unassigned = !field || field->value.is_null();
    if (iequals(login, "unassigned")) return unassigned;
    if (unassigned) return false;
    const std::string want = iequals(login, "me") ? data.me : std::string(login);
    for (const auto& name : value_names(field->value))
        if (iequals(name, want)) return true;
    return false;
}

bool in_board_sprint(const TrackerData& data, const TrackerIssue& issue, std::string_view board_name,
                     std::string_view sprint_name) {
    for (const auto& board : data.boards) {
        if (!iequals(board.name, board_name)) continue;
        for (const auto& sprint : board.sprints)
            if (iequals(sprint.name, sprint_name) &&
                std::find(issue.sprints.begin(), issue.sprints.end(), sprint.id) != issue.sprints.end())
                return true;
    }
    return false;
}

bool field_is(const TrackerData& data, const TrackerIssue& issue, std::string_view name, std::string_view value) {
    if (iequals(name, "for") || iequals(name, "assignee")) return assignee_is(data, issue, value);
    if (iequals(name, "project")) return iequals(project_of(issue), value);
    for (const auto& field : issue.fields) {
        if (!iequals(field.name, name)) continue;
        for (const auto& shown : value_names(field.value))
            if (iequals(shown, value)) return true;
    }
    return false;
}

// ---- projection -------------------------------------------------------------

struct Projection {
    std::vector<std::pair<std::string, Projection>> members;  // empty: keep everything
};

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Reads "a,b(c,d)" up to the closing ")" of the level (or the end).
Projection parse_projection(std::string_view text, std::size_t& pos) {
    Projection out;
    std::size_t start = pos;
    auto flush_name = [&](std::size_t end) -> Projection* {
        const auto name = trim(text.substr(start, end - start));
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
            if (member) *member = std::move(inner);
            // skip to the next separator of this level
            while (pos < text.size() && text[pos] != ',' && text[pos] != ')') ++pos;
            start = pos;
        } else if (c == ')') {
            flush_name(pos);
            ++pos;
            return out;
        } else {
            ++pos;
        }
    }
    flush_name(pos);
    return out;
}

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
        if (it.key() == "$type") {
            out[it.key()] = it.value();
            continue;
        }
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
    for (const auto& f : fields)
        if (f.name == name) return &f;
    return nullptr;
}

TrackerIssue& TrackerData::add_issue(TrackerIssue issue) {
    if (issue_index_.count(issue.idReadable) || issue_index_.count(issue.id))
        throw std::invalid_argument("fake tracker: duplicate issue id " + issue.idReadable);
    issue_index_[issue.idReadable] = issues_.size();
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

const TrackerIssue* TrackerData::issue(std::string_view id) const {
    const auto it = issue_index_.find(id);
    return it == issue_index_.end() ? nullptr : &issues_[it->second];
}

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
    auto instant = [](const std::optional<Millis>& m) { return m ? Json(*m) : Json(nullptr); };
    return Json{{"id", s.id},
                {"name", s.name},
                {"goal", s.goal.empty() ? Json(nullptr) : Json(s.goal)},
                {"start", instant(s.start)},
                {"finish", instant(s.finish)},
                {"isCurrent", s.isCurrent},
                {"archived", s.archived},
                {"$type", "Sprint"}};
}

Json TrackerData::board_json(const TrackerBoard& b) const {
    Json projects_json = Json::array();
    for (const auto& short_name : b.projects)
        if (const auto* p = project(short_name))
            projects_json.push_back(Json{{"id", p->id}, {"shortName", p->shortName}, {"$type", "Project"}});
    Json sprints_json = Json::array();
    for (const auto& s : b.sprints) sprints_json.push_back(Json{{"id", s.id}, {"name", s.name}, {"$type", "Sprint"}});
    return Json{{"id", b.id},
                {"name", b.name},
                {"projects", projects_json},
                {"sprints", sprints_json},
                {"$type", "Agile"}};
}

Json TrackerData::issue_json(const TrackerIssue& i) const {
    Json fields = Json::array();
    for (const auto& f : i.fields) fields.push_back(Json{{"name", f.name}, {"value", f.value}, {"$type", f.type}});
    Json project_ref = nullptr;
    if (const auto* p = project(project_of(i)))
        project_ref = Json{{"id", p->id}, {"shortName", p->shortName}, {"name", p->name}, {"$type", "Project"}};
    Json reporter = nullptr;
    if (const auto* u = user(i.reporter))
        reporter = Json{{"login", u->login}, {"fullName", u->fullName}, {"$type", "User"}};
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

Json user_value(const TrackerUser& u) {
    return Json{{"login", u.login}, {"fullName", u.fullName}, {"name", u.fullName}, {"$type", "User"}};
}

std::string period_presentation(std::int64_t minutes) {
    if (minutes <= 0) return "0m";
    const std::int64_t week = 5 * 8 * 60, day = 8 * 60, hour = 60;
    std::string out;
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
    const auto tokens = tokenize(query);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string& t = tokens[i];
        auto next = [&]() -> std::string { return i + 1 < tokens.size() ? tokens[++i] : std::string(); };
        if (iequals(t, "#Unresolved")) {
            if (issue.resolved) return false;
        } else if (iequals(t, "#Resolved")) {
            if (!issue.resolved) return false;
        } else if (iequals(t, "Board") && i + 1 < tokens.size()) {
            // "Board NAME: {SPRINT}": the board's name runs up to the colon.
            std::string board;
            while (i + 1 < tokens.size()) {
                std::string part = tokens[++i];
                const bool last = !part.empty() && part.back() == ':';
                if (last) part.pop_back();
                if (!board.empty()) board += ' ';
                board += part;
                if (last) break;
            }
            if (!in_board_sprint(data, issue, board, next())) return false;
        } else if (const auto colon = t.find(':'); colon != std::string::npos && colon > 0) {
            std::string value = t.substr(colon + 1);
            if (value.empty()) value = next();
            if (!field_is(data, issue, t.substr(0, colon), value)) return false;
        } else {
            if (!icontains(issue.idReadable, t) && !icontains(issue.summary, t)) return false;
        }
    }
    return true;
}

Json project_fields(const Json& value, std::string_view fields) {
    std::size_t pos = 0;
    return apply_projection(value, parse_projection(fields, pos));
}

// ---- data sets --------------------------------------------------------------------

namespace {

// 2026-11-02 09:00 UTC; sample instants are laid out from here.
constexpr Millis kBase = 1793610000000;
constexpr Millis kDay = 24LL * 3600 * 1000;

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

std::vector<TrackerUser> sample_users() {
    return {
        {"1-1", "jane.doe", "Jane Doe", "jane.doe@example.com", false},
        {"1-2", "sam.lee", "Sam Lee", "sam.lee@example.com", false},
        {"1-3", "priya.k", "Priya Kumar", "priya.k@example.com", false},
        {"1-4", "build-bot", "", "", false},
        {"1-5", "old.admin", "Former Admin", "admin@example.com", true},
    };
}

void add_sample_work_and_projects(TrackerData& d);  // work, sprint, project commands
void add_generated_work(TrackerData& d);            // work check

}  // namespace

TrackerData sample_data() {
    TrackerData d;
    d.me = "jane.doe";
    d.users = sample_users();
    d.projects = {
        {"0-1", "DEMO", "Demo Project", "The product itself", false, "jane.doe"},
        {"0-2", "WEB", "Website", "Public website and docs", false, "sam.lee"},
        {"0-3", "OLD", "Legacy Importer", "", true, ""},
    };
    d.boards = {
        {"108-1",
         "Demo Board",
         {"DEMO", "WEB"},
         {
             {"109-1", "Sprint 11", "", kBase - 14 * kDay, kBase - 1 * kDay, false, true},
             {"109-2", "Sprint 12", "Ship the importer", kBase, kBase + 13 * kDay, true, false},
             {"109-3", "Sprint 13", "", kBase + 14 * kDay, kBase + 27 * kDay, false, false},
         }},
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
    const std::vector<Row> rows = {
        {"WEB-3", "2-3", "Broken link on the pricing page", "Bug", "Open", "Minor", jane, 60, std::nullopt,
         {"109-4"}, false},
        {"DEMO-10", "1-10", "Import issues from a CSV file", "Feature", "In Progress", "Major", jane, 2400, 900,
         {"109-2"}, false},
        {"DEMO-2", "1-2", "Crash when the config folder is missing", "Bug", "Open", "Critical", jane, 240, 30,
         {"109-1", "109-2"}, false},
        {"DEMO-7", "1-7", "Retry reads after a 503 answer", "Task", "Submitted", "Normal", jane, std::nullopt,
         std::nullopt, {}, false},
        {"DEMO-8", "1-8", "Document the configuration keys", "Task", "Open", "Normal", sam, 120, std::nullopt,
         {"109-3"}, false},
        {"DEMO-9", "1-9", "Show sprint names in the issue table", "Feature", "Fixed", "Normal", jane, 180, 200,
         {"109-1"}, true},
        {"DEMO-11", "1-11", "Slow start-up on network drives", "Bug", "Open", "Major", nullptr, std::nullopt,
         std::nullopt, {}, false},
        {"WEB-1", "2-1", "Redesign the landing page", "Feature", "In Progress", "Normal", priya, 4800, 1500,
         {"109-2"}, false},
        {"WEB-2", "2-2", "Add a dark theme", "Feature", "Open", "Minor", jane, 960, std::nullopt, {}, false},
        {"DEMO-1", "1-1", "Set up continuous integration", "Task", "Done", "Normal", sam, 480, 510, {"109-1"}, true},
        {"DEMO-12", "1-12", "Unicode titles: naïve café — 東京", "Bug", "Open", "Normal", jane, 30, 15, {"109-2"},
         false},
    };
    Millis at = kBase - 30 * kDay;
    for (const auto& r : rows) {
        TrackerIssue issue;
        issue.id = r.internal;
        issue.idReadable = r.id;
        issue.summary = r.summary;
        issue.description = fmt::format("Details of {}.", r.id);
        issue.created = at;
        issue.updated = at + 3 * kDay;
        if (r.resolved) issue.resolved = at + 5 * kDay;
        issue.reporter = "jane.doe";
        issue.fields = {type_field(r.type),         state_field(r.state),        priority_field(r.priority),
                        assignee_field(r.assignee), estimation_field(r.estimate), spent_field(r.spent)};
        issue.sprints = r.sprints;
        d.add_issue(std::move(issue));
        at += 2 * kDay;
    }
    add_sample_work_and_projects(d);  // work, sprint, project commands
    return d;
}

TrackerData generated_data(std::size_t issue_count) {
    TrackerData d;
    d.me = "jane.doe";
    d.users = sample_users();
    d.projects = {
        {"0-1", "ALPHA", "Alpha", "", false, "jane.doe"},
        {"0-2", "BETA", "Beta", "", false, "sam.lee"},
        {"0-3", "GAMMA", "Gamma", "", false, "priya.k"},
    };
    TrackerBoard board{"108-1", "Bench Board", {"ALPHA", "BETA", "GAMMA"}, {}};
    for (int s = 1; s <= 10; ++s)
        board.sprints.push_back({fmt::format("109-{}", s), fmt::format("Sprint {}", s), "",
                                 kBase + (s - 10) * 14 * kDay, kBase + ((s - 10) * 14 + 13) * kDay, s == 10, s < 8});
    d.boards = {board};

    static const char* const types[] = {"Bug", "Feature", "Task", "Epic"};
    static const char* const states[] = {"Open", "In Progress", "Submitted", "To Verify"};
    static const char* const priorities[] = {"Minor", "Normal", "Major", "Critical"};
    static const char* const topics[] = {"import", "export", "login", "search", "paging", "sprints", "reports"};
    const auto* jane = d.user("jane.doe");
    std::size_t per_project[3] = {0, 0, 0};
    for (std::size_t i = 0; i < issue_count; ++i) {
        const std::size_t p = i % 3;
        const std::size_t number = ++per_project[p];
        TrackerIssue issue;
        issue.id = fmt::format("{}-{}", p + 1, number);
        issue.idReadable = fmt::format("{}-{}", d.projects[p].shortName, number);
        issue.summary = fmt::format("Generated issue {}: {} needs work on {}", i + 1, topics[i % 7],
                                    i % 2 ? "large inputs" : "error reports");
        issue.created = kBase - static_cast<Millis>(i) * 3600 * 1000;
        issue.updated = issue.created + kDay;
        issue.reporter = "sam.lee";
        const std::int64_t estimate = 60 * static_cast<std::int64_t>(1 + i % 24);
        issue.fields = {type_field(types[i % 4]),
                        state_field(states[i % 4]),
                        priority_field(priorities[(i / 4) % 4]),
                        assignee_field(jane),
                        estimation_field(estimate),
                        spent_field(i % 3 == 0 ? std::optional<std::int64_t>() : estimate / 2)};
        issue.sprints = {fmt::format("109-{}", 1 + i % 10)};
        if (i % 2) issue.sprints.push_back(fmt::format("109-{}", 1 + (i + 1) % 10));
        d.add_issue(std::move(issue));
    }
    add_generated_work(d);  // work check
    return d;
}

// ---- work items, sprints and projects (work, sprint, project commands) ----------

Json TrackerData::work_item_json(const TrackerWorkItem& w) const {
    // What the tracker leaves out is absent, not null.
    Json duration = Json{{"minutes", w.minutes}};
    if (!w.presentation.empty()) duration["presentation"] = w.presentation;
    duration["$type"] = "DurationValue";
    Json item = Json{{"id", w.id}, {"date", w.date}, {"duration", duration}};
    if (const auto* u = user(w.author)) item["author"] = Json{{"login", u->login}, {"fullName", u->fullName}, {"$type", "User"}};
    else if (!w.author.empty()) item["author"] = Json{{"login", nullptr}, {"fullName", nullptr}, {"$type", "User"}};
    item["text"] = w.text;
    item["$type"] = "IssueWorkItem";
    return item;
}

namespace {

Json state_bundle_value(std::string_view name, std::string_view description, bool resolved) {
    return Json{{"name", name}, {"description", description}, {"isResolved", resolved}, {"$type", "StateBundleElement"}};
}

Json custom_field_entry(std::string_view name, Json values) {
    return Json{{"field", Json{{"name", name}, {"$type", "CustomField"}}},
                {"bundle", Json{{"values", std::move(values)}, {"$type", "Bundle"}}},
                {"$type", "ProjectCustomField"}};
}

Json processor(std::string_view type, bool enabled, std::string_view path, std::string_view server) {
    return Json{{"$type", type}, {"enabled", enabled}, {"path", path}, {"server", Json{{"url", server}}}};
}

void add_sample_work_and_projects(TrackerData& d) {
    d.work_items["DEMO-10"] = {
        {"8-1", kBase - 2 * kDay, 240, "4h", "jane.doe", "Parser for quoted fields"},
        {"8-2", kBase - 1 * kDay, 90, "1h 30m", "sam.lee", "Review"},
    };
    d.work_items["DEMO-2"] = {{"8-3", kBase - 3 * kDay, 30, "30m", "jane.doe", "Reproduced the crash"}};
    d.next_id = 4;
    const Json states = Json::array({state_bundle_value("Submitted", "New, not yet looked at", false),
                                     state_bundle_value("Open", "", false),
                                     state_bundle_value("In Progress", "Someone works on it", false),
                                     state_bundle_value("Fixed", "", true), state_bundle_value("Done", "", true)});
    d.project_custom_fields["0-1"] = Json::array(
        {custom_field_entry("Priority", Json::array({Json{{"name", "Major"}, {"description", ""}}})),
         custom_field_entry("State", states)});
    d.project_custom_fields["0-2"] = Json::array({custom_field_entry("State", states)});
    d.project_custom_fields["0-3"] = Json::array();
    d.project_plugins["0-1"] = Json{
        {"vcsIntegrationSettings",
         Json{{"processors", Json::array({processor("ForgeProjectVcsChangesProcessor", true, "acme/demo",
                                                    "https://vcs.example.com"),
                                          processor("MirrorChangesProcessor", false, "acme/demo-old",
                                                    "https://mirror.example.com")})}}}};
}

// Work on every other issue: one item a day before the sample base instant,
// another on the base day itself for every fourth issue.
void add_generated_work(TrackerData& d) {
    std::size_t n = 0;
    for (const auto& issue : d.issues()) {
        if (n % 2 == 0) {
            auto& items = d.work_items[issue.idReadable];
            items.push_back({fmt::format("8-{}", d.next_id++), kBase - kDay, 60, "1h", "jane.doe", "Work"});
            if (n % 4 == 0)
                items.push_back({fmt::format("8-{}", d.next_id++), kBase, 30, "30m", "jane.doe", "More work"});
        }
        ++n;
    }
}

}  // namespace

}  // namespace vorn::testing

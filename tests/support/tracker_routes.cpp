/*
 * Registers the HTTP routes of a fake issue tracker for tests. The routes cover issues, boards,
 * users, projects, articles, attachments, work items, sprints and commands, and each one answers
 * from a shared TrackerStore. Every handler captures the store's shared_ptr, holds its mutex for
 * the whole read or change, and answers with JSON cut down by project_fields to the `fields` query
 * parameter. Collection routes gather pointers to the stored records and pass them to paged_list,
 * which applies $skip and $top, and a cap when $top is absent. When RouteOptions carries a token,
 * guarded wraps each handler so that a missing or different Bearer header gets a 401 before the
 * handler runs. The /__stats and /__requests diagnostics are never wrapped this way.
 */
#include "tracker_routes.hpp"

#include <algorithm>
#include <cstdlib>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <utility>

#include <fmt/core.h>

namespace vorn::testing {
namespace {

// Builds the tracker's error shape, an object with "error" and "error_description", and sends it
// as the JSON body with the given HTTP status. Every 400, 401 and 404 in this file is built here.
Reply error_reply(int status, std::string_view error, std::string_view description) {
    return Reply::json(Json{{"error", error}, {"error_description", description}}.dump(), status);
}

// Wraps a handler with the token check.
Handler guarded(const RouteOptions& options, Handler handler) {
    // With no token configured the handler is returned unwrapped, so no route looks at
    // Authorization at all.
    if (!options.token) return handler;
    // The expected header text is built once, when the route is installed, and the closure
    // captures it by value. The closure therefore does not depend on `options` living past
    // installation.
    const std::string expected = "Bearer " + *options.token;
    return [expected, handler = std::move(handler)](const Request& req) {
        // An absent header also compares unequal to the expected text, so both a missing and a
        // wrong token get the 401 and the handler is skipped.
        if (req.header("Authorization") != expected)
            return error_reply(401, "Unauthorized", "The token is missing or not valid.");
        return handler(req);
    };
}

// The paging read from the query. `skip` defaults to 0. `top` stays empty when $top was not given,
// which paged_list reads as "use the untopped limit".
struct Page {
    std::size_t skip = 0;
    std::optional<std::size_t> top;
};

// $top and $skip; a value that is not a non-negative number is a 400.
std::optional<Page> read_page(const Request& req) {
    Page page;
    // Accepts only a whole string of decimal digits that fits std::size_t. from_chars on an
    // unsigned type rejects any sign, so "-1" and "+3" fail. "12x" fails the end check, an empty
    // value fails with invalid_argument, and an overflow reports result_out_of_range.
    auto number = [](const std::string& text) -> std::optional<std::size_t> {
        std::size_t value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
        return value;
    };
    // Each parameter is checked only when it is present. One bad value invalidates the whole page,
    // and the caller answers 400.
    if (auto skip = req.query_param("$skip")) {
        auto n = number(*skip);
        if (!n) return std::nullopt;
        page.skip = *n;
    }
    if (auto top = req.query_param("$top")) {
        auto n = number(*top);
        if (!n) return std::nullopt;
        page.top = *n;
    }
    return page;
}

// The tracker's answer to a collection request without $top: at most this many entries.
constexpr std::size_t kUntoppedLimit = 42;

// Applies the page to a list of JSON records and the projection to each.
// Without $top, at most `untopped_limit` entries (none: all of them).
template <class Items, class ToJson>
Reply paged_list(const Request& req, const Items& items, ToJson to_json,
                 std::optional<std::size_t> untopped_limit = kUntoppedLimit) {
    // A bad $skip or $top stops the request before any item is read.
    const auto page = read_page(req);
    if (!page) return error_reply(400, "bad_request", "$top and $skip must be non-negative numbers");
    const std::string fields = req.query_param("fields").value_or("");
    // An explicit $top always wins over the cap, and $top=0 gives an empty array. Without $top and
    // with no cap, `top` stays empty and every item after the skip is returned.
    const std::optional<std::size_t> top = page->top ? page->top : untopped_limit;
    Json out = Json::array();
    std::size_t index = 0;
    // Worked case: 10 items, $skip=2 and $top=3 give items 2, 3 and 4. The size check comes before
    // the skip test and counts only returned entries, so skipped items never use up the limit.
    for (const auto* item : items) {
        if (top && out.size() >= *top) break;
        if (index++ < page->skip) continue;
        // Each entry is converted and projected on its own, so `fields` selects members of the
        // elements, not of the surrounding array.
        out.push_back(project_fields(to_json(*item), fields));
    }
    return Reply::json(out.dump());
}

// A 404 with the tracker's "Not Found" error and a description that names the kind and the
// requested id.
Reply not_found(std::string_view what, std::string_view id) {
    return error_reply(404, "Not Found", fmt::format("{} with id {} not found", what, id));
}

}  // namespace

// Read-only issue routes: the filtered issue list and the sprints of one issue.
void install_issue_routes(FakeTracker& tracker, std::shared_ptr<TrackerStore> store, const RouteOptions& options) {
    tracker.on("GET", "/api/issues", guarded(options, [store](const Request& req) {
                   // The query is read before the lock is taken. An absent parameter becomes the
                   // empty query passed to matches_query.
                   const std::string query = req.query_param("query").value_or("");
                   std::lock_guard lock(store->mutex);
                   const auto& data = store->data;
                   // Pointers into data.issues() are used only while the mutex is held, because
                   // paged_list serializes them before the lock is released.
                   std::vector<const TrackerIssue*> found;
                   for (const auto& issue : data.issues())
                       if (matches_query(data, issue, query)) found.push_back(&issue);
                   return paged_list(
                       req, found, [&](const TrackerIssue& i) { return data.issue_json(i); }, data.untopped_limit);
               }));
    tracker.on("GET", "/api/issues/{id}/sprints", guarded(options, [store](const Request& req) {
                   const std::string& id = req.params.at("id");
                   std::lock_guard lock(store->mutex);
                   const auto& data = store->data;
                   // The path id is resolved through data.issue. A miss is a 404 that names the id
                   // as requested.
                   const auto* issue = data.issue(id);
                   if (!issue) return not_found("Issue", id);
                   std::vector<const TrackerSprint*> sprints;
                   // Sprint ids listed on the issue that do not resolve are skipped without an
                   // error, so the answer may be shorter than issue->sprints.
                   for (const auto& sprint_id : issue->sprints)
                       if (const auto* s = data.sprint(sprint_id)) sprints.push_back(s);
                   return paged_list(
                       req, sprints, [&](const TrackerSprint& s) { return data.sprint_json(s); }, data.untopped_limit);
               }));
}

// Lists every board in stored order, paged and projected like the other collections.
void install_board_routes(FakeTracker& tracker, std::shared_ptr<TrackerStore> store, const RouteOptions& options) {
    tracker.on("GET", "/api/agiles", guarded(options, [store](const Request& req) {
                   std::lock_guard lock(store->mutex);
                   const auto& data = store->data;
                   std::vector<const TrackerBoard*> boards;
                   for (const auto& b : data.boards) boards.push_back(&b);
                   return paged_list(
                       req, boards, [&](const TrackerBoard& b) { return data.board_json(b); }, data.untopped_limit);
               }));
}

// User lookups: the current user, a search over all users, and one user by login.
void install_user_routes(FakeTracker& tracker, std::shared_ptr<TrackerStore> store, const RouteOptions& options) {
    // Registered before /api/users/{login}, which would otherwise take "me".
    tracker.on("GET", "/api/users/me", guarded(options, [store](const Request& req) {
                   std::lock_guard lock(store->mutex);
                   const auto& data = store->data;
                   // The current user is the login held in data.me. If no stored user carries it,
                   // the answer is a 404 for that login.
                   const auto* me = data.user(data.me);
                   if (!me) return not_found("User", data.me);
                   return Reply::json(
                       project_fields(data.user_json(*me), req.query_param("fields").value_or("")).dump());
               }));
    // A search over every stored user.
    tracker.on("GET", "/api/users", guarded(options, [store](const Request& req) {
                   const std::string query = req.query_param("query").value_or("");
                   std::lock_guard lock(store->mutex);
                   const auto& data = store->data;
                   // The user search matches words in the login, the full name or the e-mail.
                   auto lower = [](std::string s) {
                       // Folds case byte by byte through std::tolower on unsigned char, so only
                       // single-byte letters are folded.
                       for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                       return s;
                   };
                   // The whole query must appear as a substring of one field, so "AD" matches the
                   // login "admin" and the e-mail of any user whose address contains "ad".
                   const std::string needle = lower(query);
                   std::vector<const TrackerUser*> users;
                   // An empty or absent query keeps every user. Otherwise a hit in any one of the
                   // three fields is enough.
                   for (const auto& u : data.users)
                       if (needle.empty() || lower(u.login).find(needle) != std::string::npos ||
                           lower(u.fullName).find(needle) != std::string::npos ||
                           lower(u.email).find(needle) != std::string::npos)
                           users.push_back(&u);
                   return paged_list(
                       req, users, [&](const TrackerUser& u) { return data.user_json(u); }, data.untopped_limit);
               }));
    tracker.on("GET", "/api/users/{login}", guarded(options, [store](const Request& req) {
                   // Any other segment after /api/users/ is taken as a login and looked up
                   // directly.
                   const std::string& login = req.params.at("login");
                   std::lock_guard lock(store->mutex);
                   const auto& data = store->data;
                   const auto* user = data.user(login);
                   if (!user) return not_found("User", login);
                   return Reply::json(
                       project_fields(data.user_json(*user), req.query_param("fields").value_or("")).dump());
               }));
}

void install_project_routes(FakeTracker& tracker, std::shared_ptr<TrackerStore> store, const RouteOptions& options) {
    // Lists all projects through project_json. A single project is served by
    // /api/admin/projects/{id} in install_work_sprint_project_routes.
    tracker.on("GET", "/api/admin/projects", guarded(options, [store](const Request& req) {
                   std::lock_guard lock(store->mutex);
                   const auto& data = store->data;
                   std::vector<const TrackerProject*> projects;
                   for (const auto& p : data.projects) projects.push_back(&p);
                   return paged_list(
                       req, projects, [&](const TrackerProject& p) { return data.project_json(p); },
                       data.untopped_limit);
               }));
}

// ---- articles (article list, inspect, pull, push, create, delete) ----

namespace {

// A later instant than any article holds, so every change moves `updated` on.
Millis next_article_instant(const TrackerData& data) {
    // Scans both created and updated of every article, so with no articles the result is 60000.
    // Adding one minute keeps the new instant strictly after every stored one, so consecutive
    // changes get increasing timestamps.
    Millis latest = 0;
    for (const auto& a : data.articles) latest = std::max(latest, std::max(a.created, a.updated));
    return latest + 60000;
}

// Parses with exceptions and swallows a parse error. Valid JSON that is not an object is refused
// the same way, so callers get only an object or nothing.
std::optional<Json> json_body(const Request& req) {
    try {
        Json body = Json::parse(req.body);
        if (body.is_object()) return body;
    } catch (const Json::exception&) {
    }
    return std::nullopt;
}

// A missing key, or a value of any type other than string, gives an empty string instead of an
// error.
std::string text_member(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Reads a reference of the form {"key": {"id": "..."}}. A missing key, a value that is not an
// object, or an id that is not a string each give an empty string.
std::string id_member(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_object() ? text_member(*it, "id") : std::string();
}

// A database id: digits, "-", digits. A reference `{"id": …}` takes only
// one; the tracker answers anything else (a readable id too) with a 400.
bool is_database_id(std::string_view id) {
    // Only the first dash splits the id, so "12-34-5" fails because its second part contains a
    // dash. "1-2" passes, and a readable id such as "PRJ-7" fails on its letters.
    const std::size_t dash = id.find('-');
    const auto digits = [](std::string_view part) {
        return !part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos;
    };
    return dash != std::string_view::npos && digits(id.substr(0, dash)) && digits(id.substr(dash + 1));
}

}  // namespace

void install_article_routes(FakeTracker& tracker, std::shared_ptr<TrackerStore> store, const RouteOptions& options) {
    // Lists the articles that matches_article_query accepts for the query, paged and projected.
    tracker.on("GET", "/api/articles", guarded(options, [store](const Request& req) {
                   const std::string query = req.query_param("query").value_or("");
                   std::lock_guard lock(store->mutex);
                   const auto& data = store->data;
                   std::vector<const TrackerArticle*> found;
                   for (const auto& a : data.articles)
                       if (matches_article_query(data, a, query)) found.push_back(&a);
                   return paged_list(
                       req, found, [&](const TrackerArticle& a) { return data.article_json(a); }, data.untopped_limit);
               }));
    tracker.on("GET", "/api/articles/{id}", guarded(options, [store](const Request& req) {
                   const std::string& id = req.params.at("id");
                   std::lock_guard lock(store->mutex);
                   const auto& data = store->data;
                   // Resolved through data.article, the same lookup the parent check in article
                   // creation uses.
                   const auto* article = data.article(id);
                   if (!article) return not_found("Article", id);
                   return Reply::json(
                       project_fields(data.article_json(*article), req.query_param("fields").value_or("")).dump());
               }));
    tracker.on(
        "POST", "/api/articles", guarded(options, [store](const Request& req) {
            // The body is checked before the lock is taken, so an unparsable body or one that is
            // not an object is a 400 without touching the store.
            const auto body = json_body(req);
            if (!body) return error_reply(400, "bad_request", "the body must be a JSON object");
            std::lock_guard lock(store->mutex);
            auto& data = store->data;
            const std::string project_id = id_member(*body, "project");
            const TrackerProject* project = nullptr;
            // The project must be named by its database id. The loop does not break, so the last
            // matching project wins.
            for (const auto& p : data.projects)
                if (p.id == project_id) project = &p;
            if (!project) return error_reply(400, "bad_request", "a known project is required");
            TrackerArticle article;
            article.summary = text_member(*body, "summary");
            article.content = text_member(*body, "content");
            // The parent is optional. When it is given, it must look like a database id (otherwise
            // 400) and must exist (otherwise 404), and the new article stores the parent's own id.
            if (const std::string parent = id_member(*body, "parentArticle"); !parent.empty()) {
                if (!is_database_id(parent))
                    return error_reply(400, "bad_request", fmt::format("{} is not an entity id", parent));
                const auto* p = data.article(parent);
                if (!p) return not_found("Article", parent);
                article.parent = p->id;
            }
            // Counts the articles already in the project to number the readable id. For a project
            // with short name DEMO and two articles, the new one becomes DEMO-A-3.
            std::size_t in_project = 0;
            for (const auto& a : data.articles) in_project += a.project == project->shortName ? 1 : 0;
            // The internal id follows the total article count: with five articles stored, the new
            // one is 226-105.
            article.id = fmt::format("226-{}", data.articles.size() + 100);
            article.idReadable = fmt::format("{}-A-{}", project->shortName, in_project + 1);
            article.project = project->shortName;
            // created and updated share one instant that is later than any stored article's.
            article.created = article.updated = next_article_instant(data);
            article.reporter = data.me;
            data.articles.push_back(article);
            // The answer is built from data.articles.back(), the stored copy just pushed.
            return Reply::json(
                project_fields(data.article_json(data.articles.back()), req.query_param("fields").value_or("")).dump());
        }));
    tracker.on("POST", "/api/articles/{id}", guarded(options, [store](const Request& req) {
                   const std::string& id = req.params.at("id");
                   const auto body = json_body(req);
                   // The body is validated before the lock is taken, so bad JSON is a 400 even for
                   // an unknown article.
                   if (!body) return error_reply(400, "bad_request", "the body must be a JSON object");
                   std::lock_guard lock(store->mutex);
                   auto& data = store->data;
                   auto* article = data.article(id);
                   if (!article) return not_found("Article", id);
                   // The instant is taken before the edit and over all articles, this one
                   // included, so `updated` always moves forward, even when neither field changes.
                   const Millis now = next_article_instant(data);
                   // Only keys present in the body are changed. A present key whose value is not a
                   // string clears the field through text_member.
                   if (body->contains("summary")) article->summary = text_member(*body, "summary");
                   if (body->contains("content")) article->content = text_member(*body, "content");
                   article->updated = now;
                   return Reply::json(
                       project_fields(data.article_json(*article), req.query_param("fields").value_or("")).dump());
               }));
    tracker.on("DELETE", "/api/articles/{id}", guarded(options, [store](const Request& req) {
                   const std::string& id = req.params.at("id");
                   std::lock_guard lock(store->mutex);
                   auto& articles = store->data.articles;
                   // The path id may be either the internal id or the readable one. Only the first
                   // article matching either is erased.
                   const auto it = std::find_if(articles.begin(), articles.end(), [&](const TrackerArticle& a) {
                       return a.id == id || a.idReadable == id;
                   });
                   if (it == articles.end()) return not_found("Article", id);
                   articles.erase(it);
                   // Success answers with an empty body string, while the other deletes in this
                   // file answer "{}".
                   return Reply::json("");
               }));
}

// ---- end of articles ----

// ---- issue sprint set, tags, links and attachments ----

namespace {

// One uploaded file: its unescaped filename, the part's Content-Type (or application/octet-stream)
// and its raw bytes.
struct UploadedFile {
    std::string name;
    std::string mime;
    std::string data;
};

// The one file part of a multipart body; its name unescaped ("\x" -> "x").
std::optional<UploadedFile> read_multipart(const Request& req) {
    const std::string type = req.header("Content-Type").value_or("");
    const auto at = type.find("boundary=");
    if (!type.starts_with("multipart/form-data") || at == std::string::npos) return std::nullopt;
    // The delimiter takes the whole rest of the Content-Type after "boundary=", so
    // "multipart/form-data; boundary=XYZ" gives "--XYZ".
    const std::string delimiter = "--" + type.substr(at + 9);
    const std::string& body = req.body;
    // The body must open with the delimiter and a CRLF, so a preamble before the first part is
    // refused.
    if (!body.starts_with(delimiter + "\r\n")) return std::nullopt;
    // The first blank line ends the part headers. The data runs from there to the closing
    // "\r\n--XYZ--", so everything before the final delimiter counts as this one file's content.
    const auto head_end = body.find("\r\n\r\n");
    const auto data_end = body.find("\r\n" + delimiter + "--", head_end);
    if (head_end == std::string::npos || data_end == std::string::npos) return std::nullopt;
    const std::string head = body.substr(0, head_end);
    // The part must be the form field named file and must carry a filename; otherwise no file is
    // read.
    if (head.find("name=\"file\"") == std::string::npos) return std::nullopt;
    const auto fn = head.find("filename=\"");
    if (fn == std::string::npos) return std::nullopt;
    UploadedFile file;
    // Copies the filename up to the closing quote. A backslash makes the next character literal,
    // so a\"b.txt becomes a"b.txt.
    for (std::size_t i = fn + 10; i < head.size() && head[i] != '"'; ++i) {
        if (head[i] == '\\' && i + 1 < head.size()) ++i;
        file.name += head[i];
    }
    const auto ct = head.find("Content-Type: ");
    // When Content-Type is the last header line, no CRLF follows it inside `head`. find then
    // returns npos, and substr takes the rest of the head.
    file.mime = ct == std::string::npos ? "application/octet-stream"
                                        : head.substr(ct + 14, head.find("\r\n", ct) - ct - 14);
    // Skips the 4-byte blank line and stops before the CRLF that precedes the closing delimiter.
    file.data = body.substr(head_end + 4, data_end - head_end - 4);
    return file;
}

}  // namespace

// Link types and issue attachments: listing, uploading, deleting and downloading.
void install_link_attachment_routes(FakeTracker& tracker, std::shared_ptr<TrackerStore> store,
                                    const RouteOptions& options) {
    tracker.on("GET", "/api/issueLinkTypes", guarded(options, [store](const Request& req) {
                   std::lock_guard lock(store->mutex);
                   const auto& data = store->data;
                   std::vector<const TrackerLinkType*> types;
                   for (const auto& t : data.link_types) types.push_back(&t);
                   return paged_list(
                       req, types, [&](const TrackerLinkType& t) { return data.link_type_json(t); },
                       data.untopped_limit);
               }));
    // Lists the attachments of one issue.
    tracker.on("GET", "/api/issues/{id}/attachments", guarded(options, [store](const Request& req) {
                   const std::string& id = req.params.at("id");
                   std::lock_guard lock(store->mutex);
                   const auto& data = store->data;
                   // Attachments are tied to the issue's readable id, so a request by either id
                   // form finds the same attachments.
                   const auto* issue = data.issue(id);
                   if (!issue) return not_found("Issue", id);
                   std::vector<const TrackerAttachment*> found;
                   for (const auto& a : data.attachments)
                       if (a.issue == issue->idReadable) found.push_back(&a);
                   return paged_list(
                       req, found, [&](const TrackerAttachment& a) { return data.attachment_json(a); },
                       data.untopped_limit);
               }));
    tracker.on("POST", "/api/issues/{id}/attachments", guarded(options, [store](const Request& req) {
                   const std::string& id = req.params.at("id");
                   // The multipart body is parsed before the lock is taken, so a malformed upload
                   // is a 400 even for an unknown issue.
                   const auto file = read_multipart(req);
                   if (!file) return error_reply(400, "bad_request", "Expected one multipart file part.");
                   std::lock_guard lock(store->mutex);
                   auto& data = store->data;
                   const auto* issue = data.issue(id);
                   if (!issue) return not_found("Issue", id);
                   TrackerAttachment a;
                   // Numbers come from the post-incremented data.next_attachment, so each upload
                   // gets a fresh id even after deletes.
                   a.id = fmt::format("117-{}", data.next_attachment++);
                   a.issue = issue->idReadable;
                   a.name = file->name;
                   a.mimeType = file->mime;
                   a.content = file->data;
                   a.created = 1767225600000;  // 2026-01-01T00:00Z
                   a.author = data.me;
                   data.attachments.push_back(a);
                   // An upload is answered with an array, here always holding only the one new
                   // attachment.
                   Json out = Json::array();
                   out.push_back(project_fields(data.attachment_json(a), req.query_param("fields").value_or("")));
                   return Reply::json(out.dump());
               }));
    tracker.on("DELETE", "/api/issues/{id}/attachments/{attachment}", guarded(options, [store](const Request& req) {
                   const std::string& id = req.params.at("attachment");
                   std::lock_guard lock(store->mutex);
                   auto& list = store->data.attachments;
                   // Matches only when the attachment id equals {attachment} and the attachment
                   // belongs to the issue named by {id}. An unknown issue makes every comparison
                   // false, which ends in the 404.
                   const auto it = std::find_if(list.begin(), list.end(), [&](const TrackerAttachment& a) {
                       return a.id == id && store->data.issue(req.params.at("id")) &&
                              a.issue == store->data.issue(req.params.at("id"))->idReadable;
                   });
                   if (it == list.end()) return not_found("IssueAttachment", id);
                   list.erase(it);
                   return Reply::json("{}");
               }));
    tracker.on("GET", "/api/files/{attachment}", guarded(options, [store](const Request& req) {
                   const std::string& id = req.params.at("attachment");
                   std::lock_guard lock(store->mutex);
                   // Downloads go by attachment id alone; the issue is not part of this path.
                   for (const auto& a : store->data.attachments) {
                       if (a.id != id) continue;
                       Reply reply = Reply::json(a.content);
                       // The stored content is sent as it is, with the content type replaced by
                       // the attachment's MIME type.
                       reply.content_type = a.mimeType;
                       return reply;
                   }
                   return not_found("File", id);
               }));
}

// ---- end of issue sprint set, tags, links and attachments ----

void install_tracker_routes(FakeTracker& tracker, std::shared_ptr<TrackerStore> store, RouteOptions options) {
    // Installs every group onto the one tracker with the same store. guarded copies the token
    // while installing, so `options` is needed only during this call.
    install_issue_routes(tracker, store, options);
    install_board_routes(tracker, store, options);
    install_user_routes(tracker, store, options);
    install_project_routes(tracker, store, options);
    install_article_routes(tracker, store, options);
    install_issue_change_routes(tracker, store, options);
    install_link_attachment_routes(tracker, store, options);
    install_work_sprint_project_routes(tracker, store, options);  // work, sprint, project commands
}

// ---- issue commands I: create, update, delete, comment, apply ----------------------

namespace {

// Runs a change under the lock; a refusal becomes the tracker's error answer.
template <class F>
Reply refusable(F&& change) {
    // The caller already holds the lock. A TrackerRefusal thrown by the change becomes an answer
    // with its status, "Not Found" for 404 and "bad_request" for any other status, and its
    // message. Other exceptions pass through.
    try {
        return change();
    } catch (const TrackerRefusal& r) {
        return error_reply(r.status, r.status == 404 ? "Not Found" : "bad_request", r.message);
    }
}

std::optional<Json> change_body(const Request& req) {
    // Parses without exceptions. Unlike json_body, it accepts any JSON value, including arrays and
    // scalars; only a syntax error gives nothing.
    Json body = Json::parse(req.body, nullptr, false);
    if (body.is_discarded()) return std::nullopt;
    return body;
}

Reply bad_body() { return error_reply(400, "bad_request", "the body is not valid JSON"); }

// Projects one value through the request's `fields` and sends it as JSON.
Reply projected(const Request& req, const Json& value) {
    return Reply::json(project_fields(value, req.query_param("fields").value_or("")).dump());
}

}  // namespace

// Issue create, read, update and delete, plus comments, activities, commands and links.
void install_issue_change_routes(FakeTracker& tracker, std::shared_ptr<TrackerStore> store,
                                 const RouteOptions& options) {
    tracker.on("POST", "/api/issues", guarded(options, [store](const Request& req) {
                   const auto body = change_body(req);
                   if (!body) return bad_body();
                   std::lock_guard lock(store->mutex);
                   return refusable([&] {
                       // create_issue stores the new issue. Its returned reference is read while
                       // the lock is still held.
                       const auto& issue = create_issue(store->data, *body);
                       return projected(req, store->data.issue_json(issue));
                   });
               }));
    tracker.on("GET", "/api/issues/{id}", guarded(options, [store](const Request& req) {
                   const std::string& id = req.params.at("id");
                   std::lock_guard lock(store->mutex);
                   const auto* issue = store->data.issue(id);
                   if (!issue) return not_found("Issue", id);
                   return projected(req, store->data.issue_json(*issue));
               }));
    tracker.on("POST", "/api/issues/{id}", guarded(options, [store](const Request& req) {
                   const std::string& id = req.params.at("id");
                   const auto body = change_body(req);
                   if (!body) return bad_body();
                   std::lock_guard lock(store->mutex);
                   // mutable_issue gives a writable pointer. The 404 check comes before any change
                   // is tried.
                   auto* issue = store->data.mutable_issue(id);
                   if (!issue) return not_found("Issue", id);
                   return refusable([&] {
                       // Any TrackerRefusal from update_issue becomes the error answer through
                       // refusable.
                       update_issue(store->data, *issue, *body);
                       return projected(req, store->data.issue_json(*issue));
                   });
               }));
    tracker.on("DELETE", "/api/issues/{id}", guarded(options, [store](const Request& req) {
                   const std::string& id = req.params.at("id");
                   std::lock_guard lock(store->mutex);
                   // remove_issue reports whether anything was removed; false is a 404.
                   if (!store->data.remove_issue(id)) return not_found("Issue", id);
                   return Reply::json("{}");
               }));
    tracker.on("GET", "/api/issues/{id}/comments", guarded(options, [store](const Request& req) {
                   const std::string& id = req.params.at("id");
                   std::lock_guard lock(store->mutex);
                   const auto& data = store->data;
                   const auto* issue = data.issue(id);
                   if (!issue) return not_found("Issue", id);
                   std::vector<const TrackerComment*> comments;
                   // Comments are listed in the order the issue stores them.
                   for (const auto& c : issue->comments) comments.push_back(&c);
                   return paged_list(
                       req, comments, [&](const TrackerComment& c) { return data.comment_json(c); },
                       data.untopped_limit);
               }));
    tracker.on("POST", "/api/issues/{id}/comments", guarded(options, [store](const Request& req) {
                   const std::string& id = req.params.at("id");
                   const auto body = change_body(req);
                   // The body must be an object with a string "text". Bad JSON and every other
                   // shape give the same 400 before the lock is taken.
                   if (!body || !body->is_object() || !body->contains("text") || !(*body)["text"].is_string())
                       return error_reply(400, "bad_request", "a comment needs a text");
                   std::lock_guard lock(store->mutex);
                   auto* issue = store->data.mutable_issue(id);
                   if (!issue) return not_found("Issue", id);
                   // add_comment stores the comment and returns it, and the answer is built from
                   // that reference.
                   const auto& comment = add_comment(store->data, *issue, (*body)["text"].get<std::string>());
                   return projected(req, store->data.comment_json(comment));
               }));
    tracker.on("GET", "/api/issues/{id}/activities", guarded(options, [store](const Request& req) {
                   const std::string& id = req.params.at("id");
                   std::vector<std::string> categories;
                   // Splits the comma list as written: "a,b" gives a and b, and "a,,b" keeps an
                   // empty middle entry. Without the parameter, every category passes.
                   if (auto text = req.query_param("categories")) {
                       std::size_t start = 0;
                       for (;;) {
                           const auto comma = text->find(',', start);
                           categories.push_back(text->substr(start, comma - start));
                           if (comma == std::string::npos) break;
                           start = comma + 1;
                       }
                   }
                   auto instant = [&](const char* name) -> std::optional<Millis> {
                       const auto text = req.query_param(name);
                       if (!text) return std::nullopt;
                       // strtoll is used without error checks, so a value that is not numeric
                       // reads as 0.
                       return std::strtoll(text->c_str(), nullptr, 10);
                   };
                   // Both bounds are inclusive, and either one may be absent.
                   const auto from = instant("start"), to = instant("end");
                   std::lock_guard lock(store->mutex);
                   const auto* issue = store->data.issue(id);
                   if (!issue) return not_found("Issue", id);
                   std::vector<const Json*> found;
                   for (const auto& a : issue->activities) {
                       // Each stored activity supplies its timestamp and category.id, and both
                       // filters are applied to those.
                       const Millis at = a["timestamp"].get<Millis>();
                       const std::string category = a["category"]["id"].get<std::string>();
                       if (!categories.empty() &&
                           std::find(categories.begin(), categories.end(), category) == categories.end())
                           continue;
                       if ((from && at < *from) || (to && at > *to)) continue;
                       found.push_back(&a);
                   }
                   // Oldest first, unless asked for the newest first.
                   if (req.query_param("reverse").value_or("") == "true") std::reverse(found.begin(), found.end());
                   // Paging runs after the reversal, so with reverse=true $skip and $top count
                   // from the newest entry.
                   return paged_list(
                       req, found, [](const Json& a) { return a; }, store->data.untopped_limit);
               }));
    tracker.on("POST", "/api/commands", guarded(options, [store](const Request& req) {
                   const auto body = change_body(req);
                   if (!body || !body->is_object() || !body->contains("query") || !(*body)["query"].is_string())
                       return error_reply(400, "bad_request", "a command needs a query");
                   std::vector<std::string> ids;
                   // Each issue reference contributes its idReadable if that is a string,
                   // otherwise its id. References with neither are dropped.
                   if (const auto it = body->find("issues"); it != body->end() && it->is_array())
                       for (const auto& ref : *it) {
                           const auto readable = ref.find("idReadable");
                           const auto internal = ref.find("id");
                           if (readable != ref.end() && readable->is_string())
                               ids.push_back(readable->get<std::string>());
                           else if (internal != ref.end() && internal->is_string())
                               ids.push_back(internal->get<std::string>());
                       }
                   // A command must name at least one issue; this is checked before the lock is
                   // taken.
                   if (ids.empty()) return error_reply(400, "bad_request", "a command needs issues");
                   std::lock_guard lock(store->mutex);
                   const std::string query = (*body)["query"].get<std::string>();
                   // Tags, sprints and links first; the field words otherwise.
                   const auto outcome = store->data.run_command(query, ids);
                   // No message from run_command means it did the work. A message other than
                   // "Command not understood" is a 400 with that text. Only that message hands the
                   // query on to apply_command, whose refusals refusable answers.
                   if (!outcome) return Reply::json("{}");
                   if (!outcome->starts_with("Command not understood"))
                       return error_reply(400, "bad_request", *outcome);
                   return refusable([&] {
                       apply_command(store->data, query, ids);
                       return Reply::json("{}");
                   });
               }));
    // The links that `issue link` made, as inspect reads them.
    tracker.on("GET", "/api/issues/{id}/links", guarded(options, [store](const Request& req) {
                   const std::string& id = req.params.at("id");
                   std::lock_guard lock(store->mutex);
                   const auto* issue = store->data.issue(id);
                   if (!issue) return not_found("Issue", id);
                   // links_json builds the array under the lock. The entry pointers refer to this
                   // local array, which lives until paged_list has serialized them.
                   const Json links = store->data.links_json(*issue);
                   std::vector<const Json*> entries;
                   for (const auto& entry : links) entries.push_back(&entry);
                   // Called without a cap argument, so this list uses kUntoppedLimit instead of
                   // data.untopped_limit.
                   return paged_list(req, entries, [](const Json& entry) { return entry; });
               }));
}

// ---- work items, sprints and projects (work, sprint, project commands) ----------

namespace {

// The request body as JSON; none when it is not an object.
std::optional<Json> object_body(const Request& req) {
    // Unlike change_body, anything that is not an object, bad JSON included, gives nothing. The
    // routes below check this only after resolving the path.
    Json body = Json::parse(req.body, nullptr, false);
    if (!body.is_object()) return std::nullopt;
    return body;
}

// "90m", "1h 30m", "2h": the minutes of a duration's presentation; none for anything else.
std::optional<std::int64_t> presentation_minutes(std::string_view text) {
    // Traced for "1h 30m": 1 with unit h adds 60, the space is skipped, and 30 with unit m adds
    // 30, giving 90. "1h30m" also gives 90 because spaces are optional. "90" fails because the
    // number reaches the end with no unit, "1.5h" fails on the '.', and blank text leaves `any`
    // false.
    std::int64_t total = 0;
    bool any = false;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        std::int64_t n = 0;
        const auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), n);
        if (ec != std::errc() || end == text.data() + text.size()) return std::nullopt;
        i = static_cast<std::size_t>(end - text.data());
        const char unit = text[i++];
        if (unit == 'h') total += n * 60;
        else if (unit == 'm') total += n;
        else return std::nullopt;
        any = true;
    }
    if (!any) return std::nullopt;
    return total;
}

// Returns a writable board pointer, or nullptr when no board has the id.
TrackerBoard* find_board(TrackerData& data, std::string_view id) {
    for (auto& b : data.boards)
        if (b.id == id) return &b;
    return nullptr;
}

// Looks up a project by database id only, not by short name.
const TrackerProject* project_by_id(const TrackerData& data, std::string_view id) {
    for (const auto& p : data.projects)
        if (p.id == id) return &p;
    return nullptr;
}

// Reads "name", "start" and "finish" of a sprint body into `sprint`; false
// when one of them has the wrong type.
bool apply_sprint_body(const Json& body, TrackerSprint& sprint) {
    // Keys are applied as they are read, so a failure can leave earlier keys already written. The
    // callers here pass either a fresh sprint or a copy.
    if (auto it = body.find("name"); it != body.end()) {
        if (!it->is_string()) return false;
        sprint.name = it->get<std::string>();
    }
    // start and finish must be JSON integers. A float or a string for either one fails the whole
    // body.
    for (auto [key, member] : {std::pair{"start", &sprint.start}, std::pair{"finish", &sprint.finish}}) {
        if (auto it = body.find(key); it != body.end()) {
            if (!it->is_number_integer()) return false;
            *member = it->get<Millis>();
        }
    }
    return true;
}

}  // namespace

void install_work_sprint_project_routes(FakeTracker& tracker, std::shared_ptr<TrackerStore> store,
                                        const RouteOptions& options) {
    tracker.on("GET", "/api/issues/{id}/timeTracking/workItems", guarded(options, [store](const Request& req) {
                   const std::string& id = req.params.at("id");
                   std::lock_guard lock(store->mutex);
                   const auto& data = store->data;
                   const auto* issue = data.issue(id);
                   if (!issue) return not_found("Issue", id);
                   std::vector<const TrackerWorkItem*> items;
                   // Work items are keyed by the issue's readable id. An issue without an entry
                   // lists nothing.
                   if (auto it = data.work_items.find(issue->idReadable); it != data.work_items.end())
                       for (const auto& w : it->second) items.push_back(&w);
                   return paged_list(
                       req, items, [&](const TrackerWorkItem& w) { return data.work_item_json(w); },
                       data.untopped_limit);
               }));
    // A new item is dated now and written by the token's user.
    tracker.on("POST", "/api/issues/{id}/timeTracking/workItems", guarded(options, [store](const Request& req) {
                   const std::string& id = req.params.at("id");
                   // A bad body is not answered yet: the issue lookup comes first, so an unknown
                   // issue is a 404 whatever the body holds.
                   const auto body = object_body(req);
                   std::lock_guard lock(store->mutex);
                   auto& data = store->data;
                   const auto* issue = data.issue(id);
                   if (!issue) return not_found("Issue", id);
                   std::optional<std::int64_t> minutes;
                   // minutes is set only when the body exists, so the !minutes test in the next
                   // condition guards every later use of *body.
                   if (body && body->contains("duration") && (*body)["duration"].is_object() &&
                       (*body)["duration"].contains("presentation") && (*body)["duration"]["presentation"].is_string())
                       minutes = presentation_minutes((*body)["duration"]["presentation"].get<std::string>());
                   if (!minutes || !body->contains("text") || !(*body)["text"].is_string())
                       return error_reply(400, "bad_request", "a work item needs a duration and a text");
                   // Milliseconds since the Unix epoch from the system clock, so a work item's
                   // date differs between runs.
                   const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count();
                   // Initialized by position: the id, the timestamp, the minutes, the
                   // period_presentation text, data.me and the text, so the order must follow
                   // TrackerWorkItem's members. The counter next_number is shared with sprint
                   // creation. With the counter at 5, a work item becomes 8-5 and a sprint created
                   // next becomes 109-106.
                   TrackerWorkItem item{
                       fmt::format("8-{}", data.next_number++), now,     *minutes,
                       period_presentation(*minutes),           data.me, (*body)["text"].get<std::string>()};
                   data.work_items[issue->idReadable].push_back(item);
                   return projected(req, data.work_item_json(item));
               }));
    tracker.on("DELETE", "/api/issues/{id}/timeTracking/workItems/{item}",
               guarded(options, [store](const Request& req) {
                   const std::string& id = req.params.at("id");
                   const std::string& item_id = req.params.at("item");
                   std::lock_guard lock(store->mutex);
                   auto& data = store->data;
                   const auto* issue = data.issue(id);
                   if (!issue) return not_found("Issue", id);
                   // operator[] leaves an empty list for the issue if it had none. The removal is
                   // judged by the size change, so no match is a 404.
                   auto& items = data.work_items[issue->idReadable];
                   const auto before = items.size();
                   std::erase_if(items, [&](const TrackerWorkItem& w) { return w.id == item_id; });
                   if (items.size() == before) return not_found("IssueWorkItem", item_id);
                   return Reply::json("{}");
               }));

    tracker.on("GET", "/api/agiles/{id}/sprints", guarded(options, [store](const Request& req) {
                   const std::string& id = req.params.at("id");
                   std::lock_guard lock(store->mutex);
                   auto& data = store->data;
                   // find_board needs a non-const TrackerData, which is why this read-only route
                   // takes a mutable reference.
                   const auto* board = find_board(data, id);
                   if (!board) return not_found("Agile", id);
                   std::vector<const TrackerSprint*> sprints;
                   for (const auto& s : board->sprints) sprints.push_back(&s);
                   return paged_list(
                       req, sprints, [&](const TrackerSprint& s) { return data.sprint_json(s); }, data.untopped_limit);
               }));
    tracker.on("POST", "/api/agiles/{id}/sprints", guarded(options, [store](const Request& req) {
                   const std::string& id = req.params.at("id");
                   const auto body = object_body(req);
                   std::lock_guard lock(store->mutex);
                   auto& data = store->data;
                   auto* board = find_board(data, id);
                   if (!board) return not_found("Agile", id);
                   TrackerSprint sprint;
                   // A name is required on creation. A wrong type in any of the three keys gives
                   // the same 400.
                   if (!body || !apply_sprint_body(*body, sprint) || !body->contains("name"))
                       return error_reply(400, "bad_request", "a sprint needs a name");
                   // Sprint ids add 100 to the shared counter: with next_number at 5 the sprint
                   // becomes 109-105, and the counter moves to 6.
                   sprint.id = fmt::format("109-{}", 100 + data.next_number++);
                   board->sprints.push_back(sprint);
                   return projected(req, data.sprint_json(sprint));
               }));
    tracker.on("POST", "/api/agiles/{id}/sprints/{sprint}", guarded(options, [store](const Request& req) {
                   const std::string& id = req.params.at("id");
                   const std::string& sprint_id = req.params.at("sprint");
                   const auto body = object_body(req);
                   std::lock_guard lock(store->mutex);
                   auto& data = store->data;
                   auto* board = find_board(data, id);
                   if (!board) return not_found("Agile", id);
                   for (auto& sprint : board->sprints) {
                       if (sprint.id != sprint_id) continue;
                       // The edit runs on a copy and is written back only when every key has the
                       // right type, so a missing or bad body leaves the stored sprint unchanged.
                       TrackerSprint changed = sprint;
                       if (!body || !apply_sprint_body(*body, changed))
                           return error_reply(400, "bad_request", "name, start and finish have the wrong type");
                       sprint = changed;
                       return projected(req, data.sprint_json(sprint));
                   }
                   // The board exists but holds no sprint with this id.
                   return not_found("Sprint", sprint_id);
               }));

    tracker.on("GET", "/api/admin/projects/{id}/customFields", guarded(options, [store](const Request& req) {
                   const std::string& id = req.params.at("id");
                   std::lock_guard lock(store->mutex);
                   const auto& data = store->data;
                   // The project must exist. Its custom fields may be absent, which is answered as
                   // an empty array, or a stored value that is not an array, which is projected
                   // whole without paging.
                   if (!project_by_id(data, id)) return not_found("Project", id);
                   const auto it = data.project_custom_fields.find(id);
                   if (it == data.project_custom_fields.end() || !it->second.is_array())
                       return projected(req, it == data.project_custom_fields.end() ? Json::array() : it->second);
                   std::vector<const Json*> entries;
                   for (const auto& entry : it->second) entries.push_back(&entry);
                   return paged_list(
                       req, entries, [](const Json& e) { return e; }, data.untopped_limit);
               }));
    tracker.on("GET", "/api/admin/projects/{id}", guarded(options, [store](const Request& req) {
                   const std::string& id = req.params.at("id");
                   std::lock_guard lock(store->mutex);
                   const auto& data = store->data;
                   const auto* project = project_by_id(data, id);
                   if (!project) return not_found("Project", id);
                   Json value = data.project_json(*project);
                   // Plugins are merged in before projection, so a `fields` selection can include
                   // or drop them.
                   if (auto it = data.project_plugins.find(id); it != data.project_plugins.end())
                       value["plugins"] = it->second;
                   return projected(req, value);
               }));
}

// Diagnostic routes on the fake itself, registered without guarded so they answer even when a
// token is set. The closures capture `tracker` by reference, so it must outlive every request.
void install_stats_route(FakeTracker& tracker) {
    tracker.on("GET", "/__stats", [&tracker](const Request&) {
        return Reply::json(
            Json{{"connections", tracker.connection_count()}, {"requests", tracker.request_count()}}.dump());
    });
    tracker.on("GET", "/__requests", [&tracker](const Request& req) {
        std::size_t from = 0;
        // A missing or unparsable `from` leaves 0, because from_chars leaves the value untouched
        // on failure. A `from` at or past the end gives an empty list.
        if (auto text = req.query_param("from")) std::from_chars(text->data(), text->data() + text->size(), from);
        Json targets = Json::array();
        const auto all = tracker.requests();
        for (std::size_t i = from; i < all.size(); ++i)
            if (!all[i].path.starts_with("/__")) targets.push_back(all[i].target);
        return Reply::json(targets.dump());
    });
}

}  // namespace vorn::testing

#include "tracker/api/articles.hpp"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "util/text.hpp"
#include "tracker/api/custom_fields.hpp"
#include "tracker/api/projects_users.hpp"
#include "tracker/api/json_requests.hpp"
#include "tracker/api/paging.hpp"
#include "tracker/api_path.hpp"

namespace vorn::tracker::api {

namespace {

constexpr std::string_view kArticleFields =
    "id,idReadable,summary,content,updated,created,hasChildren,parentArticle(id,idReadable,summary),"
    "project(id,shortName,name),tags(id,name),visibility,reporter(login,fullName)";
constexpr std::string_view kArticleListFields =
    "id,idReadable,summary,updated,parentArticle(id,idReadable,summary),project(id,shortName,name)";

bool is_blank(std::string_view text) { return text::trim_space(text).empty(); }

// Whether a JSON text is an object: its first byte past white space (and a
// byte-order mark, which the reader skips too) opens one.
bool is_json_object(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && text[first] == '{';
}

// Whether `article` is the one asked for as `asked`, which may be its
// internal or its readable id; a readable id is matched in any ASCII case.
bool is_asked_article(const models::Article& article, std::string_view asked) {
    return article.id == asked || (!article.idReadable.empty() && text::iequals_ascii(article.idReadable, asked));
}

// The answer to a create or an update is the article the file is tied to from
// then on: anything but one article object with its id ({}, [], an array
// read as the record's members) would leave the file without an id, and the
// answer to an update that names another article (`updated`, the id that was
// sent) would tie the file to that one, whose content the next push replaces.
models::Article post_article(const Client& client, const std::string& path, const std::string& text,
                             std::optional<std::string_view> updated = std::nullopt) {
    return call([&] {
        const std::string url = client.address(path);
        const std::string answer = client.post_json_bytes(path, text);
        auto article = detail::decode_answer<models::Article>(url, answer);
        if (!is_json_object(answer)) throw ClientError(ClientError::Decode{url, "expected an article object"});
        if (article.id.empty()) throw ClientError(ClientError::Decode{url, "the article in the answer has no `id`"});
        if (updated && !is_asked_article(article, *updated))
            throw ClientError(
                ClientError::Decode{url, fmt::format("the answer is article {} ({}), not {}", article.id,
                                                     article.idReadable.empty() ? "no readable id" : article.idReadable,
                                                     *updated)});
        return article;
    });
}

// A database id: digits, "-", digits ("226-17").
bool is_database_id(std::string_view id) {
    const std::size_t dash = id.find('-');
    const auto digits = [](std::string_view part) {
        return !part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos;
    };
    return dash != std::string_view::npos && digits(id.substr(0, dash)) && digits(id.substr(dash + 1));
}

// The database id of the parent article that `id` names (a database id is
// taken as it is).
std::string parent_article_id(const Client& client, std::string_view id) {
    if (is_database_id(id)) return std::string(id);
    const std::string path = fmt::format("/api/articles/{}?fields=id", segment(id));
    models::ArticleRef found;
    try {
        found = call([&] { return get_json<models::ArticleRef>(client, path); });
    } catch (const ApiError& e) {
        if (const auto* cause = e.client_error(); cause && cause->status() == 404)
            throw ApiError::invalid(fmt::format("parent article '{}' not found", id));
        throw;
    }
    // Sent as "", it would make the new article one without a parent.
    if (found.id.empty())
        throw ApiError::from(ClientError(ClientError::Decode{client.address(path), "the article has no `id`"}));
    return found.id;
}

}  // namespace

models::Article get_article(const Client& client, std::string_view article_id) {
    const std::string path = fmt::format("/api/articles/{}?fields={}", segment(article_id), kArticleFields);
    return call([&] { return get_json<models::Article>(client, path); });
}

std::string build_article_query(const std::optional<std::string>& project, const std::optional<std::string>& query) {
    if (project) {
        // The braces are part of the search text: they let a short name hold spaces.
        std::string text = "project: {" + *project + "}";
        if (query && !is_blank(*query)) text += " " + *query;
        return text;
    }
    return query.value_or("");
}

std::vector<models::Article> list_articles(const Client& client, const std::optional<std::string>& project,
                                           const std::optional<std::string>& query, std::optional<std::uint32_t> top) {
    const std::string text = build_article_query(project, query);
    std::string path = fmt::format("/api/articles?fields={}", kArticleListFields);
    if (!text.empty()) path += "&query=" + percent_encode(text);
    if (top) {
        path += "&$top=" + std::to_string(*top);
        return call([&] { return get_json<std::vector<models::Article>>(client, path); });
    }
    // Without a count of the user's, every matching article.
    return read_whole<models::Article>(client, path, "article");
}

NewArticle prepare_article(const Client& client, std::string_view project_short_name, std::string_view summary,
                           std::string_view content, const std::optional<std::string>& parent) {
    if (is_blank(project_short_name)) throw ApiError::invalid("project short name is required");
    if (is_blank(summary)) throw ApiError::invalid("article summary is required");
    auto body = nlohmann::ordered_json::object();
    body["project"] = {{"id", ""}};  // filled in below, in its place
    body["summary"] = std::string(summary);
    body["content"] = std::string(content);
    if (parent && !parent->empty()) body["parentArticle"] = {{"id", *parent}};
    // Text that cannot be sent is refused before the lookups go out.
    detail::json_body(body);
    body["project"] = {{"id", resolve_project_id(client, project_short_name)}};
    if (parent && !parent->empty()) body["parentArticle"] = {{"id", parent_article_id(client, *parent)}};
    return NewArticle{detail::json_body(body)};
}

models::Article create_article(const Client& client, const NewArticle& article) {
    return post_article(client, fmt::format("/api/articles?fields={}", kArticleFields), article.body);
}

models::Article update_article(const Client& client, std::string_view article_id,
                               const std::optional<std::string>& summary, const std::optional<std::string>& content) {
    if (!summary && !content) throw ApiError::invalid("nothing to update: pass at least one of summary, content");
    auto body = nlohmann::ordered_json::object();
    if (summary) body["summary"] = *summary;
    if (content) body["content"] = *content;
    return post_article(client, fmt::format("/api/articles/{}?fields={}", segment(article_id), kArticleFields),
                        detail::json_body(body), article_id);
}

void delete_article(const Client& client, std::string_view article_id) {
    const std::string path = "/api/articles/" + segment(article_id);
    call([&] { client.delete_ignore(path); });
}

}  // namespace vorn::tracker::api

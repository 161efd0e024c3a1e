#pragma once
// Knowledge-base articles: read one, list (optionally by project and search
// text), create, change and delete. Every operation throws ApiError.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tracker/api_error.hpp"
#include "tracker/client.hpp"
#include "tracker/models/articles.hpp"

namespace vorn::tracker::api {

// The article with all its members (id readable or internal).
models::Article get_article(const Client& client, std::string_view article_id);

// The search text of the article list:
//   project and a non-blank query  ->  "project: {P} " + query
//   project otherwise              ->  "project: {P}"
//   query only                     ->  the query as given, even when blank
//   neither                        ->  ""
std::string build_article_query(const std::optional<std::string>& project, const std::optional<std::string>& query);

// Articles in the tracker's order, at most `top` of them when given (one
// request, no paging). Members the list does not ask for read as absent.
std::vector<models::Article> list_articles(const Client& client, const std::optional<std::string>& project,
                                           const std::optional<std::string>& query, std::optional<std::uint32_t> top);

// A new article checked and resolved for create_article: the JSON text of
// its POST, with the project's and the parent's database ids in place.
struct NewArticle {
    std::string body;
};

// Everything a new article needs before its POST; reads only. A blank
// project short name or summary is refused before any request, and so is
// text that cannot be sent. Then the project's database id is looked up by
// its short name, and the parent's when `parent` is given and not empty:
// the tracker takes only a database id (digits, "-", digits) as a reference,
// so one is taken as it is and anything else, such as the readable id
// "DOC-A-1" that the article commands show, is looked up (one GET); a parent
// that does not exist fails with "parent article '{}' not found". Summary
// and content travel as given.
NewArticle prepare_article(const Client& client, std::string_view project_short_name, std::string_view summary,
                           std::string_view content, const std::optional<std::string>& parent);

// Creates the article: one POST and no other request.
models::Article create_article(const Client& client, const NewArticle& article);

// Sends the summary and the content that are given (empty ones as ""); with
// neither, ApiError::Invalid before any request. An answer for another
// article (neither its id nor its readable id, in any ASCII case, is
// `article_id`) is a decode error.
models::Article update_article(const Client& client, std::string_view article_id,
                               const std::optional<std::string>& summary, const std::optional<std::string>& content);

void delete_article(const Client& client, std::string_view article_id);

}  // namespace vorn::tracker::api

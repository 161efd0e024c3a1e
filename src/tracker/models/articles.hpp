/*
 * Declares the article records the tracker sends and gives each a member table that tells the
 * record reader and writer how its JSON members are handled. An Article nests its parent, project,
 * tags and reporter, and each of these is read and written through its own table. The macros at
 * the end name the records whose reader and writer are compiled only in articles.cpp; here they
 * are declared extern.
 */
#pragma once
// The tracker's records of articles and what an article names: its parent,
// its project and its tags.
// (common.hpp tells how a record is read and written.)
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "tracker/models/common.hpp"

namespace vorn::tracker::models {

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

struct Article {
    std::string id;
    std::string idReadable;
    std::string summary;
    std::string content;
    // Epoch milliseconds, as for every Millis; 0 is the value a record starts with.
    Millis updated = 0;
    Millis created = 0;
    bool hasChildren = false;
    // Read and written through the ArticleRef table, so ArticleRef needs its own table and must
    // stay in the record lists.
    std::optional<ArticleRef> parentArticle;
    std::optional<ArticleProjectRef> project;
    std::vector<ArticleTag> tags;
    std::optional<nlohmann::ordered_json> visibility;  // never interpreted
    std::optional<Author> reporter;
};

}  // namespace vorn::tracker::models

// ------------------------------------------------ member tables

namespace vorn::tracker::record {

// Every member of a nested reference record is read null_tolerant, and every member is written.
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

// Timestamps and hasChildren are read defaulted, the nested references optional, and every member
// is written.
template <>
struct Table<models::Article> {
    using T = models::Article;
    static constexpr std::string_view name = "Article";
    // This order is the order in which an Article's members are written and the order the array
    // form lists them, so moving an entry changes the output.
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

// ------------------------------------------------ compiled once, in articles.cpp

#define VORN_ARTICLES_READ_RECORDS(X) \
    X(models::Article) X(models::ArticleRef) X(models::ArticleProjectRef) X(models::ArticleTag)
// Unlike the read-only boards records, every article record is both read and written, so the two
// lists match.
#define VORN_ARTICLES_WRITE_RECORDS(X) \
    X(models::Article) X(models::ArticleRef) X(models::ArticleProjectRef) X(models::ArticleTag)

// Files that include this header use the instances compiled in articles.cpp instead of compiling
// their own; a record left out of these lists is compiled wherever it is used.
VORN_ARTICLES_READ_RECORDS(VORN_EXTERN_READING)
VORN_ARTICLES_WRITE_RECORDS(VORN_EXTERN_WRITING)

}  // namespace vorn::tracker::record

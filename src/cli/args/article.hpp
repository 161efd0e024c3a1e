#pragma once
// `vorn article`: the records that its command line is read into and that its
// command takes; and the grammar's side, its declared commands and the reader
// that fills the records (both in args/article.cpp).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace vorn::cli {

struct Command;
struct Matches;

using Path = std::filesystem::path;

struct ArticleListArgs {
    std::optional<std::string> project;
    std::optional<std::string> query;
    std::optional<std::uint32_t> top;
    bool json = false;
};
struct ArticleInspectArgs {
    std::string article_id;
    bool full = false;
    bool json = false;
};
struct ArticlePullArgs {
    std::string article_id;
    std::optional<Path> out;
    bool overwrite = false;
};
struct ArticlePushArgs {
    Path file;
    bool ignore_stale = false;
    bool json = false;
};
struct ArticleCreateArgs {
    Path file;
    std::optional<std::string> project;
    std::optional<std::string> parent;
    std::optional<std::string> summary;
    bool json = false;
};
struct ArticleDeleteArgs {
    std::string article_id;
    bool yes = false;
};
struct ArticleCommands {
    struct List {
        ArticleListArgs args;
    };
    struct Inspect {
        ArticleInspectArgs args;
    };
    struct Pull {
        ArticlePullArgs args;
    };
    struct Push {
        ArticlePushArgs args;
    };
    struct Create {
        ArticleCreateArgs args;
    };
    struct Delete {
        ArticleDeleteArgs args;
    };
    std::variant<List, Inspect, Pull, Push, Create, Delete> value;
};

// The family's commands as declared: arguments, defaults and help texts.
Command article_tree();
// Fills the records from the matches below the command word; throws
// ReadError when they disagree.
ArticleCommands read_article(Matches& m);

}  // namespace vorn::cli

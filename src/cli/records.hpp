#pragma once
// The chosen command of a parsed command line: one alternative per command
// word, each holding its family's records (cli/args/<family>.hpp). Fields keep
// the order of their command's arguments; each field's name is the id of the
// argument that fills it.
#include <optional>
#include <variant>

#include "cli/args/auth.hpp"
#include "cli/args/list.hpp"
#include "cli/args/board.hpp"
#include "cli/args/sprint.hpp"
#include "cli/args/issue.hpp"
#include "cli/args/config.hpp"
#include "cli/args/work.hpp"
#include "cli/args/user.hpp"
#include "cli/args/project.hpp"
#include "cli/args/article.hpp"
#include "cli/args/open.hpp"
#include "cli/args/search.hpp"
#include "cli/args/completions.hpp"
#include "cli/args/version.hpp"

namespace vorn::cli {

// The chosen top-level command.
struct Commands {
    struct Auth {
        AuthCommands command;
    };
    struct List {
        ListArgs args;
    };
    struct Board {
        BoardCommands command;
    };
    struct Sprint {
        SprintCommands command;
    };
    struct Issue {
        IssueCommands command;
    };
    struct Config {
        ConfigCommands command;
    };
    struct Work {
        WorkCommands command;
    };
    struct User {
        UserCommands command;
    };
    struct Project {
        ProjectCommands command;
    };
    struct Article {
        ArticleCommands command;
    };
    struct Open {
        OpenArgs args;
    };
    struct Search {
        SearchArgs args;
    };
    struct Completions {
        CompletionsArgs args;
    };
    struct Version {
        std::optional<VersionCommands> command;
    };  // none: `version` alone
    std::variant<Auth, List, Board, Sprint, Issue, Config, Work, User, Project, Article, Open, Search, Completions,
                 Version>
        value;
};

}  // namespace vorn::cli

#pragma once
// The argument records that a parsed command line fills, one per leaf
// command, and the enumerations of the chosen (sub)command at every level.
// Fields keep the order of their command's arguments; each field's name is
// the id of the argument that fills it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vorn::cli {

using Path = std::filesystem::path;

enum class ListGroupBy { Project, None };
enum class Shell { Bash, Elvish, Fish, Powershell, Zsh };

// ---- auth
struct AuthLoginArgs { std::string base_url; };
struct AuthListArgs { bool json = false; };
struct AuthUseArgs { std::string name; };
struct AuthLogoutArgs { std::optional<std::string> name; bool force = false; };
struct AuthVerifyArgs { bool json = false; };

struct AuthCommands {
    struct Login { AuthLoginArgs args; };
    struct List { AuthListArgs args; };
    struct Use { AuthUseArgs args; };
    struct Logout { AuthLogoutArgs args; };
    struct Verify { AuthVerifyArgs args; };
    std::variant<Login, List, Use, Logout, Verify> value;
};

// ---- list
struct ListArgs {
    std::optional<std::string> sprint;
    std::optional<std::string> assignee;
    std::optional<std::string> issue_type;
    std::optional<std::string> query;
    std::optional<std::uint32_t> top;
    std::optional<std::uint32_t> skip;
    bool all = false;
    bool include_resolved = false;
    ListGroupBy group_by = ListGroupBy::Project;
    bool custom_fields = false;
    bool json = false;
};

// ---- board
struct BoardListArgs { bool json = false; };
struct BoardCommands {
    struct List { BoardListArgs args; };
    std::variant<List> value;
};

// ---- sprint
struct SprintListArgs { std::optional<std::string> board; bool json = false; };
struct SprintCurrentArgs { std::optional<std::string> board; bool json = false; };
struct SprintCreateArgs {
    std::optional<std::string> board;
    std::string name;
    std::optional<std::string> start;
    std::optional<std::string> finish;
    bool json = false;
};
struct SprintUpdateArgs {
    std::string sprint;
    std::optional<std::string> board;
    std::optional<std::string> name;
    std::optional<std::string> start;
    std::optional<std::string> finish;
    bool json = false;
};
struct SprintCommands {
    struct List { SprintListArgs args; };
    struct Current { SprintCurrentArgs args; };
    struct Create { SprintCreateArgs args; };
    struct Update { SprintUpdateArgs args; };
    std::variant<List, Current, Create, Update> value;
};

// ---- issue
struct IssueCreateArgs {
    std::string project;
    std::string summary;
    std::optional<std::string> description;
    std::optional<std::string> description_file;
    std::optional<std::string> issue_type;
    std::optional<std::string> assignee;
    bool json = false;
};
struct IssueUpdateArgs {
    std::string issue_id;
    std::optional<std::string> summary;
    std::optional<std::string> description;
    std::optional<std::string> description_file;
    std::optional<std::string> state;
    std::optional<std::string> priority;
    std::optional<std::string> issue_type;
    std::optional<std::string> assignee;
    bool json = false;
};
struct IssueDeleteArgs { std::string issue_id; bool yes = false; };
struct IssueCommentArgs {
    std::string issue_id;
    std::vector<std::string> text;
    std::optional<std::string> comment_file;
    bool json = false;
};
struct IssueInspectArgs { std::string issue_id; bool json = false; };
struct IssueHistoryArgs {
    std::string issue_id;
    std::vector<std::string> categories;
    std::optional<std::string> since;
    std::optional<std::string> until;
    std::size_t limit = 100;
    bool json = false;
};
struct IssueSprintShowArgs { std::string issue_id; bool json = false; };
struct IssueSprintSetArgs {
    std::vector<std::string> issue_ids;
    std::optional<std::string> board;
    std::optional<std::string> sprint;
    bool json = false;
};
struct IssueSprintCommands {
    struct Show { IssueSprintShowArgs args; };
    struct Set { IssueSprintSetArgs args; };
    std::variant<Show, Set> value;
};
struct IssueTagAddArgs { std::string issue_id; std::string tag; bool json = false; };
struct IssueTagRemoveArgs { std::string issue_id; std::string tag; bool json = false; };
struct IssueTagCommands {
    struct Add { IssueTagAddArgs args; };
    struct Remove { IssueTagRemoveArgs args; };
    std::variant<Add, Remove> value;
};
struct IssueLinkArgs {
    std::string issue_id;
    std::string link_type;
    std::string target_id;
    bool json = false;
};
struct IssueAttachmentListArgs { std::string issue_id; bool json = false; };
struct IssueAttachmentAddArgs { std::string issue_id; Path file; };
struct IssueAttachmentGetArgs { std::string issue_id; std::string name; std::optional<Path> output; };
struct IssueAttachmentRemoveArgs { std::string issue_id; std::string attachment_id; };
struct IssueAttachmentCommands {
    struct List { IssueAttachmentListArgs args; };
    struct Add { IssueAttachmentAddArgs args; };
    struct Get { IssueAttachmentGetArgs args; };
    struct Remove { IssueAttachmentRemoveArgs args; };
    std::variant<List, Add, Get, Remove> value;
};
struct IssueApplyArgs { std::vector<std::string> issue_ids; std::string command; };
struct IssueGetFieldArgs { std::string issue_id; std::string field; bool json = false; };
struct IssueSetFieldArgs {
    std::string issue_id;
    std::string field;
    std::vector<std::string> value;
    bool json = false;
};
struct IssueSetStateArgs { std::string issue_id; std::vector<std::string> state; bool json = false; };
struct IssueSetEstimationArgs { std::string issue_id; std::uint32_t minutes = 0; bool json = false; };
struct IssueDailySyncArgs {
    std::string issue_id;
    std::optional<std::uint32_t> minutes;
    std::optional<std::string> comment;
    std::optional<std::string> state;
    std::optional<std::string> work;
};

struct IssueCommands {
    struct Create { IssueCreateArgs args; };
    struct Update { IssueUpdateArgs args; };
    struct Delete { IssueDeleteArgs args; };
    struct Comment { IssueCommentArgs args; };
    struct Inspect { IssueInspectArgs args; };
    struct History { IssueHistoryArgs args; };
    struct Sprint { IssueSprintCommands command; };
    struct Tag { IssueTagCommands command; };
    struct Link { IssueLinkArgs args; };
    struct Unlink { IssueLinkArgs args; };
    struct Attachment { IssueAttachmentCommands command; };
    struct Apply { IssueApplyArgs args; };
    struct GetField { IssueGetFieldArgs args; };
    struct SetField { IssueSetFieldArgs args; };
    struct SetState { IssueSetStateArgs args; };
    struct SetEstimation { IssueSetEstimationArgs args; };
    struct DailySync { IssueDailySyncArgs args; };
    std::variant<Create, Update, Delete, Comment, Inspect, History, Sprint, Tag, Link, Unlink, Attachment, Apply,
                 GetField, SetField, SetState, SetEstimation, DailySync>
        value;
};

// ---- config
struct ConfigSetArgs { std::string key; std::string value; };
struct ConfigCommands {
    struct Set { ConfigSetArgs args; };
    struct View {};
    struct Show {};
    std::variant<Set, View, Show> value;
};

// ---- work
struct WorkAddArgs {
    std::string issue_id;
    std::uint32_t minutes = 0;
    std::vector<std::string> description;
    bool json = false;
};
struct WorkCheckArgs { std::optional<std::string> date; bool json = false; };
struct WorkListArgs { std::string issue_id; bool json = false; };
struct WorkDeleteArgs { std::string issue_id; std::string work_id; bool yes = false; bool json = false; };
struct WorkCommands {
    struct Add { WorkAddArgs args; };
    struct Check { WorkCheckArgs args; };
    struct List { WorkListArgs args; };
    struct Delete { WorkDeleteArgs args; };
    std::variant<Add, Check, List, Delete> value;
};

// ---- user
struct UserMeArgs { bool json = false; };
struct UserListArgs { std::optional<std::string> query; std::uint32_t top = 50; bool json = false; };
struct UserShowArgs { std::string login; bool json = false; };
struct UserCommands {
    struct Me { UserMeArgs args; };
    struct List { UserListArgs args; };
    struct Show { UserShowArgs args; };
    std::variant<Me, List, Show> value;
};

// ---- project
struct ProjectListArgs { bool json = false; };
struct ProjectShowArgs { std::string short_name; bool json = false; };
struct ProjectStatesArgs { std::string short_name; bool json = false; };
struct ProjectVcsArgs { std::string short_name; bool enabled_only = false; bool json = false; };
struct ProjectCommands {
    struct List { ProjectListArgs args; };
    struct Show { ProjectShowArgs args; };
    struct States { ProjectStatesArgs args; };
    struct Vcs { ProjectVcsArgs args; };
    std::variant<List, Show, States, Vcs> value;
};

// ---- article
struct ArticleListArgs {
    std::optional<std::string> project;
    std::optional<std::string> query;
    std::optional<std::uint32_t> top;
    bool json = false;
};
struct ArticleInspectArgs { std::string article_id; bool full = false; bool json = false; };
struct ArticlePullArgs { std::string article_id; std::optional<Path> out; bool overwrite = false; };
struct ArticlePushArgs { Path file; bool ignore_stale = false; bool json = false; };
struct ArticleCreateArgs {
    Path file;
    std::optional<std::string> project;
    std::optional<std::string> parent;
    std::optional<std::string> summary;
    bool json = false;
};
struct ArticleDeleteArgs { std::string article_id; bool yes = false; };
struct ArticleCommands {
    struct List { ArticleListArgs args; };
    struct Inspect { ArticleInspectArgs args; };
    struct Pull { ArticlePullArgs args; };
    struct Push { ArticlePushArgs args; };
    struct Create { ArticleCreateArgs args; };
    struct Delete { ArticleDeleteArgs args; };
    std::variant<List, Inspect, Pull, Push, Create, Delete> value;
};

// ---- open, search, completions, version
struct OpenArgs { std::string issue_id; bool browser = false; };
struct SearchArgs { std::vector<std::string> query; std::optional<std::uint32_t> top; bool json = false; };
struct CompletionsArgs { Shell shell = Shell::Bash; };
struct UpdateArgs { std::optional<std::string> url; bool dry_run = false; bool force = false; };
struct VersionCommands {
    struct Show {};
    struct Check {};
    struct Update { UpdateArgs args; };
    std::variant<Show, Check, Update> value;
};

// The chosen top-level command.
struct Commands {
    struct Auth { AuthCommands command; };
    struct List { ListArgs args; };
    struct Board { BoardCommands command; };
    struct Sprint { SprintCommands command; };
    struct Issue { IssueCommands command; };
    struct Config { ConfigCommands command; };
    struct Work { WorkCommands command; };
    struct User { UserCommands command; };
    struct Project { ProjectCommands command; };
    struct Article { ArticleCommands command; };
    struct Open { OpenArgs args; };
    struct Search { SearchArgs args; };
    struct Completions { CompletionsArgs args; };
    struct Version { std::optional<VersionCommands> command; };  // none: `version` alone
    std::variant<Auth, List, Board, Sprint, Issue, Config, Work, User, Project, Article, Open, Search, Completions,
                 Version>
        value;
};

}  // namespace vorn::cli

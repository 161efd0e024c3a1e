// Reading the matches of a parsed command line into the records.
//
// Every value is taken out of the matches under its argument id with the type
// the tree declares for it. A missing value, a missing or unknown subcommand
// raise ReadError with the fixed texts; a type disagreement is a programming
// fault (std::logic_error), never a user error.
#include <stdexcept>

#include "cli/cli.hpp"

namespace vorn::cli {

namespace {

// The message names the argument by the id the reader passed, not by its option or value name.
[[noreturn]] void missing(const std::string& id) {
    throw ReadError("the following required argument was not provided: " + id);
}

// Hands out the values of one Matches by argument id. Each read moves the values out and erases
// their entry, so a second read of the same id finds nothing and a required read then raises
// ReadError. Every Take over the same Matches sees these removals, since it holds only a
// reference.
class Take {
public:
    explicit Take(Matches& m) : m_(m) {}

    // An id with no entry and one with an empty list both count as absent.
    std::optional<std::vector<Value>> all(const std::string& id) {
        auto it = m_.values.find(id);
        if (it == m_.values.end() || it->second.empty()) return std::nullopt;
        auto v = std::move(it->second);
        m_.values.erase(it);
        return v;
    }

    template <class T>
    static T as(Value&& v, const std::string& id) {
        // The alternative stored follows the tree's declared type; asking for another is a
        // mismatch between tree and reader, hence logic_error rather than ReadError.
        if (auto* p = std::get_if<T>(&v)) return std::move(*p);
        throw std::logic_error("argument '" + id + "' is declared with another type than its record field");
    }

    template <class T>
    std::optional<T> optional(const std::string& id) {
        // For an option given more than once the last value wins: values 5 then 9 yield 9. The
        // earlier ones are dropped with the entry.
        auto v = all(id);
        if (!v) return std::nullopt;
        return as<T>(std::move(v->back()), id);
    }
    template <class T>
    T required(const std::string& id) {
        // Absent raises ReadError through `missing`; present with the wrong type raises
        // logic_error from `as`.
        auto v = optional<T>(id);
        if (!v) missing(id);
        return std::move(*v);
    }

    std::string text(const std::string& id) { return required<std::string>(id); }
    std::optional<std::string> opt_text(const std::string& id) { return optional<std::string>(id); }
    // Read as required, so a flag with no entry in the matches raises ReadError rather than
    // reading as false.
    bool flag(const std::string& id) { return required<bool>(id); }
    // Built from the stored text, so a path has the same presence rules as text.
    Path path(const std::string& id) { return Path(text(id)); }
    std::optional<Path> opt_path(const std::string& id) {
        auto v = opt_text(id);
        if (!v) return std::nullopt;
        return Path(*v);
    }
    // Numbers are stored as uint64 and narrowed with a range check: 4294967296 read as u32 raises
    // logic_error instead of wrapping to 0.
    std::uint32_t u32(const std::string& id) { return narrow<std::uint32_t>(required<std::uint64_t>(id), id); }
    std::optional<std::uint32_t> opt_u32(const std::string& id) {
        auto v = optional<std::uint64_t>(id);
        if (!v) return std::nullopt;
        return narrow<std::uint32_t>(*v, id);
    }
    std::size_t usize(const std::string& id) { return narrow<std::size_t>(required<std::uint64_t>(id), id); }
    // Unlike the single-value readers, an absent list is no error and gives an empty vector.
    // Values keep the order they have in the matches.
    std::vector<std::string> texts(const std::string& id) {
        std::vector<std::string> out;
        if (auto v = all(id))
            for (auto& x : *v) out.push_back(as<std::string>(std::move(x), id));
        return out;
    }

    // The chosen subcommand: its word and its own matches.
    std::pair<std::string, Matches&> subcommand() {
        // The word and its matches are both needed, and either missing gives the same ReadError.
        // The returned reference points into the Matches itself, so it stays valid after a
        // temporary Take is gone, as in `Take(m).subcommand()`.
        if (m_.subcommand.empty() || !m_.sub) throw ReadError("a subcommand is required but one was not provided");
        return {m_.subcommand, *m_.sub};
    }

private:
    template <class T>
    static T narrow(std::uint64_t v, const std::string& id) {
        // Compares in uint64 before the cast, so a value above T's maximum never reaches
        // static_cast; with a 64-bit size_t this check never fires.
        if (v > std::numeric_limits<T>::max()) throw std::logic_error("argument '" + id + "' exceeds its type");
        return static_cast<T>(v);
    }
    Matches& m_;
};

// Reached when no branch of a reader takes the word; the message quotes it unchanged.
[[noreturn]] void unrecognized(const std::string& word) {
    throw ReadError("the subcommand '" + word + "' wasn't recognized");
}

// Each group reader follows one pattern. A temporary Take yields the chosen word and its matches,
// and a second Take reads that subcommand's arguments. The first branch whose word matches builds
// the record, and a word no branch knows falls through to `unrecognized`.
AuthCommands read_auth(Matches& m) {
    auto [word, sm] = Take(m).subcommand();
    Take t(sm);
    if (word == "login") return {AuthCommands::Login{{t.text("base_url")}}};
    if (word == "list") return {AuthCommands::List{{t.flag("json")}}};
    if (word == "use") return {AuthCommands::Use{{t.text("name")}}};
    if (word == "logout") {
        AuthLogoutArgs a;
        a.name = t.opt_text("name");
        a.force = t.flag("force");
        return {AuthCommands::Logout{a}};
    }
    if (word == "verify") return {AuthCommands::Verify{{t.flag("json")}}};
    unrecognized(word);
}

// Maps a choice name to its enum. Any other name means the tree declares a choice this reader does
// not handle, a programming fault.
ListGroupBy group_by_value(const std::string& name) {
    if (name == "project") return ListGroupBy::Project;
    if (name == "none") return ListGroupBy::None;
    throw std::logic_error("group_by value '" + name + "' is not declared");
}

// list has no subcommands, so its arguments are read straight from the matches it is given.
ListArgs read_list(Matches& m) {
    Take t(m);
    ListArgs a;
    a.sprint = t.opt_text("sprint");
    a.assignee = t.opt_text("assignee");
    a.issue_type = t.opt_text("issue_type");
    a.query = t.opt_text("query");
    a.top = t.opt_u32("top");
    a.skip = t.opt_u32("skip");
    a.all = t.flag("all");
    a.include_resolved = t.flag("include_resolved");
    // group_by is read as required text, so its entry must be present even when the user does not
    // give it, or ReadError is raised.
    a.group_by = group_by_value(t.text("group_by"));
    a.custom_fields = t.flag("custom_fields");
    a.json = t.flag("json");
    return a;
}

// board has a single subcommand but still goes through the word check, so any other word gives
// ReadError.
BoardCommands read_board(Matches& m) {
    auto [word, sm] = Take(m).subcommand();
    Take t(sm);
    if (word == "list") return {BoardCommands::List{{t.flag("json")}}};
    unrecognized(word);
}

SprintCommands read_sprint(Matches& m) {
    auto [word, sm] = Take(m).subcommand();
    Take t(sm);
    // list and current read the same two arguments but build different records.
    if (word == "list") {
        SprintListArgs a;
        a.board = t.opt_text("board");
        a.json = t.flag("json");
        return {SprintCommands::List{a}};
    }
    if (word == "current") {
        SprintCurrentArgs a;
        a.board = t.opt_text("board");
        a.json = t.flag("json");
        return {SprintCommands::Current{a}};
    }
    if (word == "create") {
        SprintCreateArgs a;
        a.board = t.opt_text("board");
        a.name = t.text("name");
        a.start = t.opt_text("start");
        a.finish = t.opt_text("finish");
        a.json = t.flag("json");
        return {SprintCommands::Create{a}};
    }
    if (word == "update") {
        SprintUpdateArgs a;
        a.sprint = t.text("sprint");
        a.board = t.opt_text("board");
        a.name = t.opt_text("name");
        a.start = t.opt_text("start");
        a.finish = t.opt_text("finish");
        a.json = t.flag("json");
        return {SprintCommands::Update{a}};
    }
    unrecognized(word);
}

// Serves both link and unlink, which read the same ids; read_issue wraps the result in the
// matching alternative.
IssueLinkArgs read_link(Matches& m) {
    Take t(m);
    IssueLinkArgs a;
    a.issue_id = t.text("issue_id");
    a.link_type = t.text("link_type");
    a.target_id = t.text("target_id");
    a.json = t.flag("json");
    return a;
}

IssueTagCommands read_tag(Matches& m) {
    auto [word, sm] = Take(m).subcommand();
    Take t(sm);
    if (word == "add") {
        IssueTagAddArgs a;
        a.issue_id = t.text("issue_id");
        a.tag = t.text("tag");
        a.json = t.flag("json");
        return {IssueTagCommands::Add{a}};
    }
    if (word == "remove") {
        IssueTagRemoveArgs a;
        a.issue_id = t.text("issue_id");
        a.tag = t.text("tag");
        a.json = t.flag("json");
        return {IssueTagCommands::Remove{a}};
    }
    unrecognized(word);
}

IssueAttachmentCommands read_attachment(Matches& m) {
    auto [word, sm] = Take(m).subcommand();
    Take t(sm);
    if (word == "list") {
        IssueAttachmentListArgs a;
        a.issue_id = t.text("issue_id");
        a.json = t.flag("json");
        return {IssueAttachmentCommands::List{a}};
    }
    if (word == "add") {
        IssueAttachmentAddArgs a;
        a.issue_id = t.text("issue_id");
        // file here and output in get are both built from the stored text; output may be absent,
        // file may not.
        a.file = t.path("file");
        return {IssueAttachmentCommands::Add{a}};
    }
    if (word == "get") {
        IssueAttachmentGetArgs a;
        a.issue_id = t.text("issue_id");
        a.name = t.text("name");
        a.output = t.opt_path("output");
        return {IssueAttachmentCommands::Get{a}};
    }
    if (word == "remove") {
        IssueAttachmentRemoveArgs a;
        a.issue_id = t.text("issue_id");
        a.attachment_id = t.text("attachment_id");
        return {IssueAttachmentCommands::Remove{a}};
    }
    unrecognized(word);
}

IssueSprintCommands read_issue_sprint(Matches& m) {
    auto [word, sm] = Take(m).subcommand();
    Take t(sm);
    if (word == "show") {
        IssueSprintShowArgs a;
        a.issue_id = t.text("issue_id");
        a.json = t.flag("json");
        return {IssueSprintCommands::Show{a}};
    }
    if (word == "set") {
        IssueSprintSetArgs a;
        // issue_ids is read as a list, so no ids leaves it empty rather than raising.
        a.issue_ids = t.texts("issue_ids");
        a.board = t.opt_text("board");
        a.sprint = t.opt_text("sprint");
        a.json = t.flag("json");
        return {IssueSprintCommands::Set{a}};
    }
    unrecognized(word);
}

IssueCommands read_issue(Matches& m) {
    auto [word, sm] = Take(m).subcommand();
    Take t(sm);
    if (word == "create") {
        IssueCreateArgs a;
        a.project = t.text("project");
        a.summary = t.text("summary");
        a.description = t.opt_text("description");
        a.description_file = t.opt_text("description_file");
        a.issue_type = t.opt_text("issue_type");
        a.assignee = t.opt_text("assignee");
        a.json = t.flag("json");
        return {IssueCommands::Create{a}};
    }
    if (word == "update") {
        IssueUpdateArgs a;
        a.issue_id = t.text("issue_id");
        a.summary = t.opt_text("summary");
        a.description = t.opt_text("description");
        a.description_file = t.opt_text("description_file");
        a.state = t.opt_text("state");
        a.priority = t.opt_text("priority");
        a.issue_type = t.opt_text("issue_type");
        a.assignee = t.opt_text("assignee");
        a.json = t.flag("json");
        return {IssueCommands::Update{a}};
    }
    if (word == "delete") {
        IssueDeleteArgs a;
        a.issue_id = t.text("issue_id");
        a.yes = t.flag("yes");
        return {IssueCommands::Delete{a}};
    }
    if (word == "comment") {
        IssueCommentArgs a;
        a.issue_id = t.text("issue_id");
        // The comment text is read as a list, possibly empty, next to an optional file.
        a.text = t.texts("text");
        a.comment_file = t.opt_text("comment_file");
        a.json = t.flag("json");
        return {IssueCommands::Comment{a}};
    }
    if (word == "inspect") {
        IssueInspectArgs a;
        a.issue_id = t.text("issue_id");
        a.json = t.flag("json");
        return {IssueCommands::Inspect{a}};
    }
    if (word == "history") {
        IssueHistoryArgs a;
        a.issue_id = t.text("issue_id");
        a.categories = t.texts("categories");
        a.since = t.opt_text("since");
        a.until = t.opt_text("until");
        // limit is required here and narrowed to size_t, while the other filters are optional.
        a.limit = t.usize("limit");
        a.json = t.flag("json");
        return {IssueCommands::History{a}};
    }
    // Nested groups get sm rather than `t`: their readers take the next word out of it with their
    // own Take, one level down.
    if (word == "sprint") return {IssueCommands::Sprint{read_issue_sprint(sm)}};
    if (word == "tag") return {IssueCommands::Tag{read_tag(sm)}};
    if (word == "link") return {IssueCommands::Link{read_link(sm)}};
    if (word == "unlink") return {IssueCommands::Unlink{read_link(sm)}};
    if (word == "attachment") return {IssueCommands::Attachment{read_attachment(sm)}};
    if (word == "apply") {
        IssueApplyArgs a;
        a.issue_ids = t.texts("issue_ids");
        // apply takes the ids as a list and the command as one required text.
        a.command = t.text("command");
        return {IssueCommands::Apply{a}};
    }
    if (word == "get-field") {
        IssueGetFieldArgs a;
        a.issue_id = t.text("issue_id");
        a.field = t.text("field");
        a.json = t.flag("json");
        return {IssueCommands::GetField{a}};
    }
    if (word == "set-field") {
        IssueSetFieldArgs a;
        a.issue_id = t.text("issue_id");
        a.field = t.text("field");
        a.value = t.texts("value");
        a.json = t.flag("json");
        return {IssueCommands::SetField{a}};
    }
    if (word == "set-state") {
        IssueSetStateArgs a;
        a.issue_id = t.text("issue_id");
        a.state = t.texts("state");
        a.json = t.flag("json");
        return {IssueCommands::SetState{a}};
    }
    if (word == "set-estimation") {
        IssueSetEstimationArgs a;
        a.issue_id = t.text("issue_id");
        // minutes is required here as u32, while daily-sync below reads it as optional.
        a.minutes = t.u32("minutes");
        a.json = t.flag("json");
        return {IssueCommands::SetEstimation{a}};
    }
    if (word == "daily-sync") {
        IssueDailySyncArgs a;
        a.issue_id = t.text("issue_id");
        a.minutes = t.opt_u32("minutes");
        a.comment = t.opt_text("comment");
        a.state = t.opt_text("state");
        a.work = t.opt_text("work");
        return {IssueCommands::DailySync{a}};
    }
    unrecognized(word);
}

ConfigCommands read_config(Matches& m) {
    auto [word, sm] = Take(m).subcommand();
    Take t(sm);
    if (word == "set") {
        ConfigSetArgs a;
        a.key = t.text("key");
        a.value = t.text("value");
        return {ConfigCommands::Set{a}};
    }
    // view and show read no arguments, so anything in their matches is left unread.
    if (word == "view") return {ConfigCommands::View{}};
    if (word == "show") return {ConfigCommands::Show{}};
    unrecognized(word);
}

WorkCommands read_work(Matches& m) {
    auto [word, sm] = Take(m).subcommand();
    Take t(sm);
    if (word == "add") {
        WorkAddArgs a;
        a.issue_id = t.text("issue_id");
        a.minutes = t.u32("minutes");
        a.description = t.texts("description");
        a.json = t.flag("json");
        return {WorkCommands::Add{a}};
    }
    if (word == "check") {
        WorkCheckArgs a;
        a.date = t.opt_text("date");
        a.json = t.flag("json");
        return {WorkCommands::Check{a}};
    }
    if (word == "list") {
        WorkListArgs a;
        // check reads no issue id, only an optional date; list and delete require one.
        a.issue_id = t.text("issue_id");
        a.json = t.flag("json");
        return {WorkCommands::List{a}};
    }
    if (word == "delete") {
        WorkDeleteArgs a;
        a.issue_id = t.text("issue_id");
        a.work_id = t.text("work_id");
        a.yes = t.flag("yes");
        // delete reads both the confirmation flag and json, and both entries must be present.
        a.json = t.flag("json");
        return {WorkCommands::Delete{a}};
    }
    unrecognized(word);
}

UserCommands read_user(Matches& m) {
    auto [word, sm] = Take(m).subcommand();
    Take t(sm);
    if (word == "me") return {UserCommands::Me{{t.flag("json")}}};
    if (word == "list") {
        UserListArgs a;
        a.query = t.opt_text("query");
        // Unlike the other top arguments, user list's is required, so its entry must be present.
        a.top = t.u32("top");
        a.json = t.flag("json");
        return {UserCommands::List{a}};
    }
    if (word == "show") {
        UserShowArgs a;
        a.login = t.text("login");
        a.json = t.flag("json");
        return {UserCommands::Show{a}};
    }
    unrecognized(word);
}

ProjectCommands read_project(Matches& m) {
    auto [word, sm] = Take(m).subcommand();
    Take t(sm);
    if (word == "list") return {ProjectCommands::List{{t.flag("json")}}};
    if (word == "show" || word == "states") {
        // show and states share their arguments, so they are read once before the word picks the
        // record.
        auto name = t.text("short_name");
        auto json = t.flag("json");
        if (word == "show") return {ProjectCommands::Show{{name, json}}};
        return {ProjectCommands::States{{name, json}}};
    }
    if (word == "vcs") {
        ProjectVcsArgs a;
        a.short_name = t.text("short_name");
        a.enabled_only = t.flag("enabled_only");
        a.json = t.flag("json");
        return {ProjectCommands::Vcs{a}};
    }
    unrecognized(word);
}

ArticleCommands read_article(Matches& m) {
    auto [word, sm] = Take(m).subcommand();
    Take t(sm);
    if (word == "list") {
        ArticleListArgs a;
        a.project = t.opt_text("project");
        a.query = t.opt_text("query");
        a.top = t.opt_u32("top");
        a.json = t.flag("json");
        return {ArticleCommands::List{a}};
    }
    if (word == "inspect") {
        ArticleInspectArgs a;
        a.article_id = t.text("article_id");
        a.full = t.flag("full");
        a.json = t.flag("json");
        return {ArticleCommands::Inspect{a}};
    }
    if (word == "pull") {
        ArticlePullArgs a;
        a.article_id = t.text("article_id");
        a.out = t.opt_path("out");
        a.overwrite = t.flag("overwrite");
        return {ArticleCommands::Pull{a}};
    }
    if (word == "push") {
        ArticlePushArgs a;
        a.file = t.path("file");
        a.ignore_stale = t.flag("ignore_stale");
        a.json = t.flag("json");
        return {ArticleCommands::Push{a}};
    }
    if (word == "create") {
        ArticleCreateArgs a;
        a.file = t.path("file");
        a.project = t.opt_text("project");
        a.parent = t.opt_text("parent");
        a.summary = t.opt_text("summary");
        a.json = t.flag("json");
        return {ArticleCommands::Create{a}};
    }
    if (word == "delete") {
        ArticleDeleteArgs a;
        a.article_id = t.text("article_id");
        a.yes = t.flag("yes");
        return {ArticleCommands::Delete{a}};
    }
    unrecognized(word);
}

// Maps the completion shell names to their enum; an undeclared name is a logic_error.
Shell shell_value(const std::string& name) {
    if (name == "bash") return Shell::Bash;
    if (name == "elvish") return Shell::Elvish;
    if (name == "fish") return Shell::Fish;
    if (name == "powershell") return Shell::Powershell;
    if (name == "zsh") return Shell::Zsh;
    throw std::logic_error("shell '" + name + "' is not declared");
}

// Names exactly the words read_version handles, so read_commands can tell a handled version
// subcommand from none.
bool is_version_word(const std::string& word) { return word == "show" || word == "check" || word == "update"; }

VersionCommands read_version(Matches& m) {
    auto [word, sm] = Take(m).subcommand();
    Take t(sm);
    // show and check read nothing; update reads an optional url and two flags.
    if (word == "show") return {VersionCommands::Show{}};
    if (word == "check") return {VersionCommands::Check{}};
    if (word == "update") {
        UpdateArgs a;
        a.url = t.opt_text("url");
        a.dry_run = t.flag("dry_run");
        a.force = t.flag("force");
        return {VersionCommands::Update{a}};
    }
    unrecognized(word);
}

}  // namespace

// Entry point: takes the root's chosen word and hands that word's matches to its family reader.
// open, search and completions have no subcommands and are read here directly.
Commands read_commands(Matches& root) {
    auto [word, m] = Take(root).subcommand();
    if (word == "auth") return {Commands::Auth{read_auth(m)}};
    if (word == "list") return {Commands::List{read_list(m)}};
    if (word == "board") return {Commands::Board{read_board(m)}};
    if (word == "sprint") return {Commands::Sprint{read_sprint(m)}};
    if (word == "issue") return {Commands::Issue{read_issue(m)}};
    if (word == "config") return {Commands::Config{read_config(m)}};
    if (word == "work") return {Commands::Work{read_work(m)}};
    if (word == "user") return {Commands::User{read_user(m)}};
    if (word == "project") return {Commands::Project{read_project(m)}};
    if (word == "article") return {Commands::Article{read_article(m)}};
    if (word == "open") {
        Take t(m);
        OpenArgs a;
        a.issue_id = t.text("issue_id");
        a.browser = t.flag("browser");
        return {Commands::Open{a}};
    }
    if (word == "search") {
        Take t(m);
        SearchArgs a;
        // The search query is read as a list, empty when none is given.
        a.query = t.texts("query");
        a.top = t.opt_u32("top");
        a.json = t.flag("json");
        return {Commands::Search{a}};
    }
    // completions reads its one argument through a temporary Take and maps the name to its Shell.
    if (word == "completions") return {Commands::Completions{{shell_value(Take(m).text("shell"))}}};
    if (word == "version") {
        // version may come without a subcommand. With no word, or a word outside the three
        // handled, the record holds nullopt instead of raising ReadError.
        if (!m.subcommand.empty() && is_version_word(m.subcommand)) return {Commands::Version{read_version(m)}};
        return {Commands::Version{std::nullopt}};
    }
    // Any other root word raises ReadError naming it.
    unrecognized(word);
}

}  // namespace vorn::cli

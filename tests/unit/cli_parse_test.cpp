// Argument lists against the records they yield, and the usage errors.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.hpp"

using namespace vorn::cli;
using EnvVars = std::map<std::string, std::string>;
using Args = std::vector<std::string>;

namespace {

// Takes the variant member `value` of any record and returns the alternative `Alt`; throws when
// another one is held, which the case loop turns into a test failure instead of a crash.
template <class Alt, class V>
const Alt& as(const V& v) {
    const Alt* p = std::get_if<Alt>(&v.value);
    if (!p) throw std::runtime_error("another alternative was chosen");
    return *p;
}

// Reaches a record's arguments only when the parsed command is `list`; for `issue`, it returns the
// issue subcommand.
const ListArgs& list_of(const Cli& c) { return as<Commands::List>(c.commands).args; }
const IssueCommands& issue_of(const Cli& c) { return as<Commands::Issue>(c.commands).command; }

// A bar separates items so word boundaries stay visible: {"In", "Progress"} gives "In|Progress",
// and an empty list gives "".
std::string joined_by_bar(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += (s.empty() ? "" : "|") + x;
    return s;
}

// One parse case: a name for the trace, the argument list, the environment to read in place of the
// real one, and the checks on the parsed Cli.
struct RecordCase {
    std::string name;
    Args args;
    EnvVars env;
    std::function<void(const Cli&)> check;
};

}  // namespace

TEST(CliParse, ArgumentListsYieldRecords) {
    const std::vector<RecordCase> cases = {
        {"own -q wins inside list, global -q before it",
         {"-q", "list", "-q", "state: Open"},
         {},
         [](const Cli& c) {
             // The leading -q is the global quiet; inside `list`, -q is list's own query and takes
             // the next word.
             EXPECT_TRUE(c.quiet);
             EXPECT_EQ(list_of(c).query, "state: Open");
         }},
        {"--quiet reaches the global inside list",
         {"list", "--quiet"},
         {},
         [](const Cli& c) {
             EXPECT_TRUE(c.quiet);
             // The long `--quiet` has no meaning of its own in `list`, so it reaches the global,
             // and the query stays unset.
             EXPECT_FALSE(list_of(c).query);
         }},
        {"list defaults",
         {"list"},
         {},
         [](const Cli& c) {
             const auto& l = list_of(c);
             EXPECT_EQ(l.group_by, ListGroupBy::Project);
             // Every optional value of `list` is unset and every flag is false; only group_by has
             // a default, Project.
             EXPECT_FALSE(l.sprint || l.assignee || l.issue_type || l.query || l.top || l.skip);
             EXPECT_FALSE(l.all || l.include_resolved || l.custom_fields || l.json);
             EXPECT_FALSE(c.quiet || c.dry_run || c.config || c.instance);
             // The verbose count starts at zero.
             EXPECT_EQ(c.verbose, 0);
         }},
        {"list values",
         {"list", "-s", "S 1", "-a=me", "--type", "Bug", "--top", "010", "--skip=0", "--group-by", "none"},
         {},
         [](const Cli& c) {
             // Shows the value forms: a separate word, `-a=me` on a short option, and `--skip=0`;
             // "010" reads as decimal 10.
             const auto& l = list_of(c);
             EXPECT_EQ(l.sprint, "S 1");
             EXPECT_EQ(l.assignee, "me");
             EXPECT_EQ(l.issue_type, "Bug");
             EXPECT_EQ(l.top, 10u);
             EXPECT_EQ(l.skip, 0u);
             EXPECT_EQ(l.group_by, ListGroupBy::None);
         }},
        {"hidden --all alone", {"list", "--all"}, {}, [](const Cli& c) { EXPECT_TRUE(list_of(c).all); }},
        {"globals after command words at depth",
         {"issue", "tag", "add", "ABC-1", "wip", "--config", "/c.yml", "--instance", "work", "--dry-run", "-vv"},
         {},
         [](const Cli& c) {
             // Global options and a repeated short flag (-vv counts 2) are accepted after the
             // positionals of a command three levels down.
             EXPECT_EQ(c.config, Path("/c.yml"));
             EXPECT_EQ(c.instance, "work");
             EXPECT_TRUE(c.dry_run);
             EXPECT_EQ(c.verbose, 2);
             // Each level of nesting is unwrapped in turn: issue, then tag, then add.
             const auto& a = as<IssueTagCommands::Add>(as<IssueCommands::Tag>(issue_of(c)).command).args;
             EXPECT_EQ(a.issue_id, "ABC-1");
             EXPECT_EQ(a.tag, "wip");
         }},
        {"dry-run after the issue id",
         {"issue", "delete", "ABC-1", "--dry-run"},
         {},
         [](const Cli& c) {
             EXPECT_TRUE(c.dry_run);
             // `--dry-run` here is the global one; delete's own `yes` stays false.
             EXPECT_FALSE(as<IssueCommands::Delete>(issue_of(c)).args.yes);
         }},
        {"-v counts add up across levels", {"-v", "list", "-vv"}, {}, [](const Cli& c) { EXPECT_EQ(c.verbose, 3); }},
        {"-v saturates at 255",
         [] {
             // 300 copies of -v: the count must stop at 255 rather than wrap to 44 (300 - 256).
             Args a{"list"};
             for (int i = 0; i < 300; ++i) a.push_back("-v");
             return a;
         }(),
         {},
         [](const Cli& c) { EXPECT_EQ(c.verbose, 255); }},
        {"environment fallbacks",
         {"list"},
         {{"VORNCTL_INSTANCE", "work"}, {"VORNCTL_CONFIG", "/etc/v.yml"}},
         [](const Cli& c) {
             // With no options given, VORNCTL_INSTANCE and VORNCTL_CONFIG fill instance and
             // config.
             EXPECT_EQ(c.instance, "work");
             EXPECT_EQ(c.config, Path("/etc/v.yml"));
         }},
        {"command line outranks the environment",
         {"list", "--instance", "other"},
         {{"VORNCTL_INSTANCE", "work"}},
         [](const Cli& c) { EXPECT_EQ(c.instance, "other"); }},
        {"set but empty counts as unset",
         {"list"},
         {{"VORNCTL_INSTANCE", ""}, {"VORNCTL_CONFIG", ""}},
         [](const Cli& c) { EXPECT_FALSE(c.instance || c.config); }},
        {"a later level replaces an earlier global value",
         {"--instance", "a", "list", "--instance", "b"},
         {},
         [](const Cli& c) { EXPECT_EQ(c.instance, "b"); }},
        {"version alone",
         {"version"},
         {},
         [](const Cli& c) { EXPECT_FALSE(as<Commands::Version>(c.commands).command); }},
        {"version show",
         {"version", "show"},
         {},
         [](const Cli& c) { as<VersionCommands::Show>(*as<Commands::Version>(c.commands).command); }},
        {"update's own --dry-run sets the global too",
         {"version", "update", "--dry-run", "--force"},
         {},
         [](const Cli& c) {
             // update's own `--dry-run` sets both its record's field and the global.
             const auto& u = as<VersionCommands::Update>(*as<Commands::Version>(c.commands).command).args;
             EXPECT_TRUE(u.dry_run && u.force && c.dry_run);
             EXPECT_FALSE(u.url);
         }},
        {"global --dry-run reaches update",
         {"--dry-run", "version", "update", "--url", "https://pkg.example/x"},
         {},
         [](const Cli& c) {
             // The global `--dry-run`, given before `version`, also sets update's own field.
             const auto& u = as<VersionCommands::Update>(*as<Commands::Version>(c.commands).command).args;
             EXPECT_TRUE(u.dry_run && c.dry_run);
             EXPECT_EQ(u.url, "https://pkg.example/x");
         }},
        {"update without dry-run",
         {"version", "update"},
         {},
         [](const Cli& c) {
             EXPECT_FALSE(as<VersionCommands::Update>(*as<Commands::Version>(c.commands).command).args.dry_run);
             EXPECT_FALSE(c.dry_run);
         }},
        {"history defaults",
         {"issue", "history", "ABC-1"},
         {},
         [](const Cli& c) {
             const auto& h = as<IssueCommands::History>(issue_of(c)).args;
             // Without options, history's limit is 100 and no categories are given.
             EXPECT_EQ(h.limit, 100u);
             EXPECT_TRUE(h.categories.empty());
         }},
        {"repeatable category keeps order",
         {"issue", "history", "ABC-1", "--category", "A", "--limit", "0", "--category=B"},
         {},
         [](const Cli& c) {
             const auto& h = as<IssueCommands::History>(issue_of(c)).args;
             // The categories keep their command-line order across both the separate and the `=`
             // form, and a limit of 0 is accepted.
             EXPECT_EQ(joined_by_bar(h.categories), "A|B");
             EXPECT_EQ(h.limit, 0u);
         }},
        {"link defaults its type",
         {"issue", "link", "ABC-1", "ABC-2"},
         {},
         [](const Cli& c) {
             const auto& l = as<IssueCommands::Link>(issue_of(c)).args;
             // Without `--type`, the link type defaults to "relates", between the two ids.
             EXPECT_EQ(l.issue_id + " " + l.link_type + " " + l.target_id, "ABC-1 relates ABC-2");
         }},
        {"unlink with --type between positionals",
         {"issue", "unlink", "ABC-1", "--type", "depends on", "ABC-2"},
         {},
         [](const Cli& c) {
             const auto& l = as<IssueCommands::Unlink>(issue_of(c)).args;
             // An option between two positionals takes its value (spaces included), and the next
             // word is still the second positional.
             EXPECT_EQ(l.link_type, "depends on");
             EXPECT_EQ(l.target_id, "ABC-2");
         }},
        {"options after positional words",
         {"issue", "comment", "ABC-1", "fix", "the", "build", "--json"},
         {},
         [](const Cli& c) {
             const auto& a = as<IssueCommands::Comment>(issue_of(c)).args;
             // The trailing words are collected one per item, and `--json` after them is still
             // read as an option.
             EXPECT_EQ(joined_by_bar(a.text), "fix|the|build");
             EXPECT_TRUE(a.json);
             EXPECT_FALSE(a.comment_file);
         }},
        {"-- ends options",
         {"issue", "comment", "ABC-1", "--", "--json", "-q"},
         {},
         [](const Cli& c) {
             const auto& a = as<IssueCommands::Comment>(issue_of(c)).args;
             // After `--`, every word is text even when it looks like an option, so neither json
             // nor the global quiet is set.
             EXPECT_EQ(joined_by_bar(a.text), "--json|-q");
             EXPECT_FALSE(a.json || c.quiet);
         }},
        {"comment without words",
         {"issue", "comment", "ABC-1"},
         {},
         [](const Cli& c) { EXPECT_TRUE(as<IssueCommands::Comment>(issue_of(c)).args.text.empty()); }},
        {"set-state words",
         {"issue", "set-state", "ABC-1", "In", "Progress"},
         {},
         [](const Cli& c) {
             // State words are kept as separate items, for the reader to join.
             EXPECT_EQ(joined_by_bar(as<IssueCommands::SetState>(issue_of(c)).args.state), "In|Progress");
         }},
        {"set-estimation leading zeros",
         {"issue", "set-estimation", "ABC-1", "0090"},
         {},
         [](const Cli& c) { EXPECT_EQ(as<IssueCommands::SetEstimation>(issue_of(c)).args.minutes, 90u); }},
        {"set-estimation upper bound",
         {"issue", "set-estimation", "ABC-1", "4294967295"},
         {},
         [](const Cli& c) { EXPECT_EQ(as<IssueCommands::SetEstimation>(issue_of(c)).args.minutes, 4294967295u); }},
        {"apply ids and -c",
         {"issue", "apply", "A-1", "A-2", "-c", "state Done", "A-3"},
         {},
         [](const Cli& c) {
             // Ids on both sides of `-c` are gathered in order; only the word right after `-c` is
             // its value.
             const auto& a = as<IssueCommands::Apply>(issue_of(c)).args;
             EXPECT_EQ(joined_by_bar(a.issue_ids), "A-1|A-2|A-3");
             EXPECT_EQ(a.command, "state Done");
         }},
        {"sprint set ids",
         {"issue", "sprint", "set", "A-1", "A-2", "--sprint", "S"},
         {},
         [](const Cli& c) {
             // Ids come before `--sprint`; board stays unset.
             const auto& a = as<IssueSprintCommands::Set>(as<IssueCommands::Sprint>(issue_of(c)).command).args;
             EXPECT_EQ(joined_by_bar(a.issue_ids), "A-1|A-2");
             EXPECT_EQ(a.sprint, "S");
             EXPECT_FALSE(a.board);
         }},
        {"daily-sync optional fields",
         {"issue", "daily-sync", "ABC-1", "--minutes", "0"},
         {},
         [](const Cli& c) {
             const auto& a = as<IssueCommands::DailySync>(issue_of(c)).args;
             // A minutes value of zero is accepted, and the other optional fields stay unset.
             EXPECT_EQ(a.minutes, 0u);
             EXPECT_FALSE(a.comment || a.state || a.work);
         }},
        {"attachment get without output",
         {"issue", "attachment", "get", "ABC-1", "log.txt"},
         {},
         [](const Cli& c) {
             const auto& a = as<IssueAttachmentCommands::Get>(as<IssueCommands::Attachment>(issue_of(c)).command).args;
             EXPECT_EQ(a.name, "log.txt");
             EXPECT_FALSE(a.output);
         }},
        {"description file '-' is text",
         {"issue", "create", "--project", "P", "--summary", "", "--description-file", "-"},
         {},
         [](const Cli& c) {
             // An empty summary is accepted here, and "-" is kept as the description file's text.
             const auto& a = as<IssueCommands::Create>(issue_of(c)).args;
             EXPECT_EQ(a.summary, "");
             EXPECT_EQ(a.description_file, "-");
         }},
        {"work add",
         {"work", "add", "ABC-1", "30", "fix", "the", "build"},
         {},
         [](const Cli& c) {
             // The first two positionals are id and minutes (30); every word after them is
             // description.
             const auto& a = as<WorkCommands::Add>(as<Commands::Work>(c.commands).command).args;
             EXPECT_EQ(a.minutes, 30u);
             EXPECT_EQ(joined_by_bar(a.description), "fix|the|build");
         }},
        {"search words and top",
         {"search", "login", "page", "--top", "5"},
         {},
         [](const Cli& c) {
             // Words before `--top` form the query; `--top 5` sets top.
             const auto& a = as<Commands::Search>(c.commands).args;
             EXPECT_EQ(joined_by_bar(a.query), "login|page");
             EXPECT_EQ(a.top, 5u);
         }},
        {"user list default top",
         {"user", "list"},
         {},
         [](const Cli& c) {
             // user list's top defaults to 50.
             const auto& a = as<UserCommands::List>(as<Commands::User>(c.commands).command).args;
             EXPECT_EQ(a.top, 50u);
             EXPECT_FALSE(a.query);
         }},
        {"config view has no record",
         {"config", "view"},
         {},
         [](const Cli& c) { as<ConfigCommands::View>(as<Commands::Config>(c.commands).command); }},
        {"auth logout without name",
         {"auth", "logout"},
         {},
         [](const Cli& c) {
             // The logout name is optional and stays unset.
             EXPECT_FALSE(as<AuthCommands::Logout>(as<Commands::Auth>(c.commands).command).args.name);
         }},
        {"sprint update positional after options",
         {"sprint", "update", "--name", "New", "Old"},
         {},
         [](const Cli& c) {
             // The positional sprint may come after the options; `--name` takes "New", and "Old"
             // is the sprint.
             const auto& a = as<SprintCommands::Update>(as<Commands::Sprint>(c.commands).command).args;
             EXPECT_EQ(a.sprint, "Old");
             EXPECT_EQ(a.name, "New");
         }},
        {"article list -q is its query",
         {"article", "list", "-q", "x", "--top", "0"},
         {},
         [](const Cli& c) {
             // In `article list`, -q is the article query, not the global quiet, and `--top 0` is
             // accepted.
             const auto& a = as<ArticleCommands::List>(as<Commands::Article>(c.commands).command).args;
             EXPECT_EQ(a.query, "x");
             EXPECT_EQ(a.top, 0u);
             EXPECT_FALSE(c.quiet);
         }},
        {"article push '-' is a path",
         {"article", "push", "-"},
         {},
         [](const Cli& c) {
             // A lone "-" is taken as a path, not as the start of an option.
             EXPECT_EQ(as<ArticleCommands::Push>(as<Commands::Article>(c.commands).command).args.file, Path("-"));
         }},
        {"completions shell",
         {"completions", "powershell"},
         {},
         [](const Cli& c) { EXPECT_EQ(as<Commands::Completions>(c.commands).args.shell, Shell::Powershell); }},
        {"open with browser",
         {"open", "ABC-1", "--browser"},
         {},
         [](const Cli& c) { EXPECT_TRUE(as<Commands::Open>(c.commands).args.browser); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A ParseExit here means the argument list was refused or help was printed, both failures
        // for a record case.
        auto r = Cli::parse_from(c.args, c.env);
        if (auto* exit = std::get_if<ParseExit>(&r)) {
            ADD_FAILURE() << "refused: " << exit->text;
            continue;
        }
        // A wrong alternative makes `as` throw; catching it fails only this case and lets the rest
        // run.
        try {
            c.check(std::get<Cli>(r));
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

// Each refused argument list must exit with status 2 on standard error, name the problem, and
// include the usage line.
TEST(CliParse, UsageErrorsExitWithStatusTwoOnStderr) {
    struct Case {
        Args args;
        std::string message;  // part of the first line
    };
    // Conflicting options are named in the order they came, the later one first. 4294967296 is
    // 2^32, one above the u32 maximum. `--skip -1` reads -1 as an option, so the value is missing,
    // while `--skip=-1` reaches the number parser. Hex, a sign, a space and empty text are all
    // refused. Choice values match exactly, so "Bash" and "Project" fail. A missing positional is
    // named by its value name.
    const std::vector<Case> cases = {
        {{"list", "--query", "x", "--sprint", "y"}, "'--sprint <SPRINT>' cannot be used with '--query <QUERY>'"},
        {{"list", "-s", "y", "-q", "x"}, "'--query <QUERY>' cannot be used with '--sprint <SPRINT>'"},
        {{"list", "--all", "--top", "1"}, "cannot be used with"},
        {{"list", "--top", "4294967296"}, "out of range"},
        {{"list", "--top", "0x10"}, "invalid value '0x10'"},
        {{"list", "--top", "+1"}, "invalid value '+1'"},
        {{"list", "--top", " 5"}, "invalid value ' 5'"},
        {{"list", "--top", ""}, "invalid value ''"},
        {{"list", "--skip=-1"}, "invalid value '-1'"},
        {{"list", "--skip", "-1"}, "a value is required for '--skip <SKIP>'"},
        {{"list", "--sprint"}, "a value is required for '--sprint <SPRINT>'"},
        {{"list", "--group-by", "Project"}, "invalid value 'Project'"},
        {{"list", "--json", "--json"}, "'--json' cannot be used more than once"},
        {{"-q", "--quiet", "list"}, "'--quiet' cannot be used more than once"},
        {{"list", "--json=yes"}, "unexpected value 'yes'"},
        {{"list", "extra"}, "unexpected argument 'extra'"},
        {{"work", "add", "ABC-1", "30"}, "<DESCRIPTION>..."},
        {{"work", "add", "ABC-1", "-5", "x"}, "unexpected argument '-5'"},
        {{"search", "--top", "5"}, "<QUERY>..."},
        {{"auth", "login"}, "--base-url <BASE_URL>"},
        {{"auth", "use"}, "<NAME>"},
        {{"config", "set", "url"}, "<VALUE>"},
        {{"completions"}, "<SHELL>"},
        {{"completions", "Bash"}, "invalid value 'Bash'"},
        {{"completions", "tcsh"}, "possible values: bash, elvish, fish, powershell, zsh"},
        {{"open"}, "<ISSUE_ID>"},
        {{"issue", "create", "--project", "P", "--summary", "S", "--description", "d", "--description-file", "f"},
         "cannot be used with"},
        {{"issue", "comment", "ABC-1", "words", "--comment-file", "f"}, "cannot be used with"},
        {{"issue", "apply", "-c", "state Done"}, "<ISSUE_IDS>..."},
        {{"issue", "sprint", "set", "--sprint", "S"}, "<ISSUE_IDS>..."},
        {{"issue", "set-field", "ABC-1", "Priority"}, "<VALUE>..."},
        {{"issue", "set-estimation", "ABC-1", "4294967296"}, "out of range"},
        {{"issue", "bogus"}, "unrecognized subcommand 'bogus'"},
        {{"issue", "--quiet"}, "'vorn issue' requires a subcommand"},
        {{"auth", "--version"}, "unexpected argument '--version'"},
        {{"sprint", "current", "-b", "x"}, "unexpected argument '-b'"},
        {{"sprint", "create"}, "--name <NAME>"},
        {{"article", "push", ""}, "must not be empty"},
        {{"article", "pull", "A-1", "--out="}, "must not be empty"},
        {{"version", "update", "--dry-run", "--dry-run"}, "cannot be used more than once"},
        {{"list", std::string("--sprint=\xff")}, "invalid UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined_by_bar(c.args));
        // No environment is passed, so these cases depend only on the argument list.
        auto r = Cli::parse_from(c.args);
        auto* exit = std::get_if<ParseExit>(&r);
        ASSERT_NE(exit, nullptr);
        EXPECT_EQ(exit->status, 2);
        EXPECT_TRUE(exit->to_stderr);
        EXPECT_NE(exit->text.find(c.message), std::string::npos) << exit->text;
        // Every usage error ends with the usage line of the command it happened in.
        EXPECT_NE(exit->text.find("Usage: vorn"), std::string::npos) << exit->text;
    }
}

// An unknown command word names the nearest command: a slip of spelling
// among its siblings, or the command that does what a word from elsewhere
// asks; nothing when no command is near.
TEST(CliParse, UnknownCommandWordSuggestsTheNearestCommand) {
    struct Case {
        Args args;
        // Compared exactly: the error line, an optional tip line, and the blank lines, up to where
        // "Usage: " begins.
        std::string first_lines;  // up to the usage line
    };
    // A tip comes from spelling (lsit, attachmnet, st) or from a table of words other tools use
    // (ls, browse, close, edit). The word is looked up among all the commands, not only its
    // siblings: `issue list` points to top-level `list` and `search`. Words reached through `help`
    // get the same tip, and words too far from any command get none.
    const std::vector<Case> cases = {
        {{"lsit"}, "vorn: unrecognized subcommand 'lsit'\n\n  tip: did you mean 'vorn list'?\n\n"},
        {{"isue", "inspect", "A-1"}, "vorn: unrecognized subcommand 'isue'\n\n  tip: did you mean 'vorn issue'?\n\n"},
        {{"issue", "list"},
         "vorn: unrecognized subcommand 'list'\n\n  tip: did you mean 'vorn list' or 'vorn search'?\n\n"},
        {{"issue", "view", "A-1"},
         "vorn: unrecognized subcommand 'view'\n\n  tip: did you mean 'vorn issue inspect'?\n\n"},
        {{"issue", "attachmnet", "list", "A-1"},
         "vorn: unrecognized subcommand 'attachmnet'\n\n  tip: did you mean 'vorn issue attachment'?\n\n"},
        {{"issue", "sprint", "st"},
         "vorn: unrecognized subcommand 'st'\n\n  tip: did you mean 'vorn issue sprint set'?\n\n"},
        {{"help", "sprnt"}, "vorn: unrecognized subcommand 'sprnt'\n\n  tip: did you mean 'vorn sprint'?\n\n"},
        // Words that other trackers' tools use: the command of ours for that job.
        {{"ls"}, "vorn: unrecognized subcommand 'ls'\n\n  tip: did you mean 'vorn list'?\n\n"},
        {{"browse", "A-1"}, "vorn: unrecognized subcommand 'browse'\n\n  tip: did you mean 'vorn open'?\n\n"},
        {{"auth", "status"}, "vorn: unrecognized subcommand 'status'\n\n  tip: did you mean 'vorn auth verify'?\n\n"},
        {{"issue", "edit", "A-1"},
         "vorn: unrecognized subcommand 'edit'\n\n  tip: did you mean 'vorn issue update'?\n\n"},
        {{"issue", "assign", "A-1", "me"},
         "vorn: unrecognized subcommand 'assign'\n\n  tip: did you mean 'vorn issue update --assignee'?\n\n"},
        {{"issue", "close", "A-1"},
         "vorn: unrecognized subcommand 'close'\n\n  tip: did you mean 'vorn issue set-state'?\n\n"},
        {{"issue", "move", "A-1"},
         "vorn: unrecognized subcommand 'move'\n\n  tip: did you mean 'vorn issue set-state'?\n\n"},
        {{"help", "issue", "transition"},
         "vorn: unrecognized subcommand 'transition'\n\n  tip: did you mean 'vorn issue set-state'?\n\n"},
        {{"issue", "reopen", "A-1"},
         "vorn: unrecognized subcommand 'reopen'\n\n  tip: did you mean 'vorn issue set-state'?\n\n"},
        {{"auth", "switch", "work"},
         "vorn: unrecognized subcommand 'switch'\n\n  tip: did you mean 'vorn auth use'?\n\n"},
        // Reading a value is show, not set, the nearest in spelling.
        {{"config", "get", "url"},
         "vorn: unrecognized subcommand 'get'\n\n  tip: did you mean 'vorn config show'?\n\n"},
        // ls, view and show in every family that has list or inspect.
        {{"article", "ls"}, "vorn: unrecognized subcommand 'ls'\n\n  tip: did you mean 'vorn article list'?\n\n"},
        {{"sprint", "ls"}, "vorn: unrecognized subcommand 'ls'\n\n  tip: did you mean 'vorn sprint list'?\n\n"},
        {{"issue", "attachment", "ls", "A-1"},
         "vorn: unrecognized subcommand 'ls'\n\n  tip: did you mean 'vorn issue attachment list'?\n\n"},
        {{"issue", "show", "A-1"},
         "vorn: unrecognized subcommand 'show'\n\n  tip: did you mean 'vorn issue inspect'?\n\n"},
        {{"article", "view", "A-1"},
         "vorn: unrecognized subcommand 'view'\n\n  tip: did you mean 'vorn article inspect'?\n\n"},
        {{"help", "article", "show"},
         "vorn: unrecognized subcommand 'show'\n\n  tip: did you mean 'vorn article inspect'?\n\n"},
        // Too far from every command: no guess.
        {{"issue", "bogus"}, "vorn: unrecognized subcommand 'bogus'\n\n"},
        {{"view"}, "vorn: unrecognized subcommand 'view'\n\n"},
        {{"xy"}, "vorn: unrecognized subcommand 'xy'\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined_by_bar(c.args));
        auto r = Cli::parse_from(c.args);
        auto* exit = std::get_if<ParseExit>(&r);
        ASSERT_NE(exit, nullptr);
        EXPECT_EQ(exit->status, 2);
        EXPECT_TRUE(exit->to_stderr);
        // The text is cut where "Usage: " begins; if that were missing, find gives npos and the
        // whole text is compared.
        EXPECT_EQ(exit->text.substr(0, exit->text.find("Usage: ")), c.first_lines);
    }
}

// An unknown long option names the nearest of the command's options (its
// own, the inherited globals, --help) or ours for a flag from elsewhere;
// the usage line and status stay those of any usage error.
TEST(CliParse, UnknownFlagSuggestsTheNearestFlag) {
    struct Case {
        Args args;
        std::string first_lines;  // up to the usage line
        // Compared only as a prefix at the usage line, so a case may give just its start, as
        // `search` does.
        std::string usage;
    };
    // With `=`, the tip names only the option; a joined short option such as -n5 is reported as
    // -n. A word from other tools maps to ours only where that option exists (`--title` in `issue
    // create`, not in `list`), and `--label` points to a command. Hidden options such as `--all`,
    // and `--version` below the root, get no tip.
    const std::vector<Case> cases = {
        {{"list", "--assigne", "me"},
         "vorn: unexpected argument '--assigne'\n\n  tip: did you mean '--assignee'?\n\n",
         "Usage: vorn list [OPTIONS]\n"},
        {{"list", "--assigne=me"},
         "vorn: unexpected argument '--assigne=me'\n\n  tip: did you mean '--assignee'?\n\n",
         "Usage: vorn list [OPTIONS]\n"},
        {{"issue", "inspect", "A-1", "--jsno"},
         "vorn: unexpected argument '--jsno'\n\n  tip: did you mean '--json'?\n\n",
         "Usage: vorn issue inspect [OPTIONS] <ISSUE_ID>\n"},
        // An inherited global and --help are among the command's flags.
        {{"sprint", "list", "--dryrun"},
         "vorn: unexpected argument '--dryrun'\n\n  tip: did you mean '--dry-run'?\n\n",
         "Usage: vorn sprint list [OPTIONS]\n"},
        {{"list", "--hlep"},
         "vorn: unexpected argument '--hlep'\n\n  tip: did you mean '--help'?\n\n",
         "Usage: vorn list [OPTIONS]\n"},
        {{"--verison"},
         "vorn: unexpected argument '--verison'\n\n  tip: did you mean '--version'?\n\n",
         "Usage: vorn [OPTIONS] <COMMAND>\n"},
        // A flag from elsewhere: ours where it is in scope, else no guess.
        {{"issue", "create", "--project", "P", "--title", "x"},
         "vorn: unexpected argument '--title'\n\n  tip: did you mean '--summary'?\n\n",
         "Usage: vorn issue create [OPTIONS] --project <PROJECT> --summary <SUMMARY>\n"},
        {{"list", "--title", "x"}, "vorn: unexpected argument '--title'\n\n", "Usage: vorn list [OPTIONS]\n"},
        // Matched in spelling too: --titel is taken for --title.
        {{"issue", "create", "--project", "P", "--titel", "x"},
         "vorn: unexpected argument '--titel'\n\n  tip: did you mean '--summary'?\n\n",
         "Usage: vorn issue create [OPTIONS] --project <PROJECT> --summary <SUMMARY>\n"},
        {{"issue", "update", "A-1", "--body", "x"},
         "vorn: unexpected argument '--body'\n\n  tip: did you mean '--description'?\n\n",
         "Usage: vorn issue update [OPTIONS] <ISSUE_ID>\n"},
        {{"list", "--limit", "5"},
         "vorn: unexpected argument '--limit'\n\n  tip: did you mean '--top'?\n\n",
         "Usage: vorn list [OPTIONS]\n"},
        {{"user", "list", "--limit=5"},
         "vorn: unexpected argument '--limit=5'\n\n  tip: did you mean '--top'?\n\n",
         "Usage: vorn user list [OPTIONS]\n"},
        {{"search", "-n", "5", "x"},
         "vorn: unexpected argument '-n'\n\n  tip: did you mean '--top'?\n\n",
         "Usage: vorn search [OPTIONS]"},
        {{"article", "list", "-n5"},
         "vorn: unexpected argument '-n'\n\n  tip: did you mean '--top'?\n\n",
         "Usage: vorn article list [OPTIONS]\n"},
        // A label is a tag, added by a command of its own.
        {{"issue", "create", "--project", "P", "--summary", "x", "--label", "bug"},
         "vorn: unexpected argument '--label'\n\n  tip: did you mean 'vorn issue tag add'?\n\n",
         "Usage: vorn issue create [OPTIONS] --project <PROJECT> --summary <SUMMARY>\n"},
        // Too far from every flag, or a hidden one: no guess.
        {{"list", "--bogus"}, "vorn: unexpected argument '--bogus'\n\n", "Usage: vorn list [OPTIONS]\n"},
        {{"list", "--al"}, "vorn: unexpected argument '--al'\n\n", "Usage: vorn list [OPTIONS]\n"},
        {{"auth", "--version"}, "vorn: unexpected argument '--version'\n\n", "Usage: vorn auth [OPTIONS] <COMMAND>\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined_by_bar(c.args));
        auto r = Cli::parse_from(c.args);
        auto* exit = std::get_if<ParseExit>(&r);
        ASSERT_NE(exit, nullptr);
        EXPECT_EQ(exit->status, 2);
        EXPECT_TRUE(exit->to_stderr);
        // Both parts are measured from the first "Usage: ".
        const std::size_t usage_at = exit->text.find("Usage: ");
        EXPECT_EQ(exit->text.substr(0, usage_at), c.first_lines);
        EXPECT_EQ(exit->text.substr(usage_at, c.usage.size()), c.usage);
    }
}

TEST(CliParse, HelpVersionAndBareGroups) {
    struct Case {
        Args args;
        int status;
        bool to_stderr;
        std::string contains;
        std::string absent;
    };
    // With no arguments or a bare group, the status is 2 on standard error. Help and version exit
    // 0 on standard output. In `list`, -q belongs to the query, so the quiet flag shows with its
    // long form only; the hidden `--all` is left out of list's help. -vh reads as -v then -h.
    const std::vector<Case> cases = {
        {{}, 2, true, "Usage: vorn [OPTIONS] <COMMAND>", ""},
        {{"issue", "sprint"}, 2, true, "Usage: vorn issue sprint [OPTIONS] <COMMAND>", ""},
        {{"--help"}, 0, false, "[env: VORNCTL_CONFIG]", ""},
        {{"-h"}, 0, false, "  completions ", ""},
        {{"list", "--help"}, 0, false, "-q, --query <QUERY>", "--all"},
        {{"list", "-h"}, 0, false, "      --quiet", "-q, --quiet"},
        {{"help"}, 0, false, "Command-line interface for YouTrack", ""},
        {{"help", "issue", "sprint"}, 0, false, "Usage: vorn issue sprint", ""},
        {{"issue", "help", "tag"}, 0, false, "Usage: vorn issue tag", ""},
        {{"version", "update", "--help"}, 0, false, "Print what would happen", "Show what a mutation"},
        {{"-vh"}, 0, false, "`VORN_LOG`", ""},
        {{"--version"}, 0, false, "vorn " + version_text() + "\n", ""},
        {{"-V"}, 0, false, "vorn " + version_text() + "\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined_by_bar(c.args));
        auto r = Cli::parse_from(c.args);
        auto* exit = std::get_if<ParseExit>(&r);
        ASSERT_NE(exit, nullptr);
        EXPECT_EQ(exit->status, c.status);
        EXPECT_EQ(exit->to_stderr, c.to_stderr);
        EXPECT_NE(exit->text.find(c.contains), std::string::npos) << exit->text;
        // The empty default skips this check, because find("") returns 0 and would never equal
        // npos.
        if (!c.absent.empty()) {
            EXPECT_EQ(exit->text.find(c.absent), std::string::npos) << exit->text;
        }
    }
}

TEST(CliParse, VersionTextHasItsFixedForm) {
    const std::string v = version_text();
    // "0.1.0 (0123456789ab, built 2026-01-31T09:05:07Z)"
    const auto open = v.find(" (");
    ASSERT_NE(open, std::string::npos);
    // Expected after " (": 12 hex digits, ", built ", a 20-character timestamp ending in Z, and
    // ')', 41 characters in all.
    const std::string inner = v.substr(open + 2);
    ASSERT_EQ(inner.size(), 12 + 8 + 20 + 1) << v;
    // Each of the 12 leading characters must be a lowercase hex digit; uppercase A-F is refused.
    for (char ch : inner.substr(0, 12)) EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(ch)) && !std::isupper(ch));
    EXPECT_EQ(inner.substr(12, 8), ", built ");
    EXPECT_EQ(inner.back(), ')');
    EXPECT_EQ(inner[inner.size() - 2], 'Z');
}

// Hand-built Matches that the parser would never produce; read_commands must refuse each with a
// ReadError whose text equals the case's message.
TEST(CliRead, DisagreementsBetweenMatchesAndRecordsAreReadErrors) {
    struct Case {
        std::function<void(Matches&)> fill;
        std::string message;
    };
    const std::vector<Case> cases = {
        {[](Matches&) {}, "a subcommand is required but one was not provided"},
        {[](Matches& m) {
             // A subcommand word the reader does not know.
             m.subcommand = "frobnicate";
             m.sub = std::make_unique<Matches>();
         },
         "the subcommand 'frobnicate' wasn't recognized"},
        {[](Matches& m) {
             m.subcommand = "open";
             m.sub = std::make_unique<Matches>();
             // `open` has a value for browser but none for its required issue_id.
             m.sub->values["browser"] = {Value{false}};
         },
         "the following required argument was not provided: issue_id"},
        {[](Matches& m) {
             m.subcommand = "issue";
             m.sub = std::make_unique<Matches>();
             m.sub->subcommand = "attachment";
             m.sub->sub = std::make_unique<Matches>();
             m.sub->sub->subcommand = "remove";
             m.sub->sub->sub = std::make_unique<Matches>();
             // Three levels deep: `issue attachment remove` has its issue id but no attachment_id.
             m.sub->sub->sub->values["issue_id"] = {Value{std::string("A-1")}};
         },
         "the following required argument was not provided: attachment_id"},
    };
    for (const auto& c : cases) {
        Matches m;
        c.fill(m);
        try {
            read_commands(m);
            // Reached only when read_commands returned normally; an exception other than ReadError
            // is not caught and fails the test.
            ADD_FAILURE() << "no error for: " << c.message;
        } catch (const ReadError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    // A version word outside show/check/update reads as no subcommand.
    Matches m;
    m.subcommand = "version";
    m.sub = std::make_unique<Matches>();
    // "latest" is not a version subcommand, so the record reads as `version` with no subcommand
    // instead of as an error.
    m.sub->subcommand = "latest";
    m.sub->sub = std::make_unique<Matches>();
    EXPECT_FALSE(std::get<Commands::Version>(read_commands(m).value).command);
}

namespace {
// Every command of the tree with the path to it, root first.
void each_command(std::vector<const Command*>& path, const std::function<void(std::vector<const Command*>&)>& visit) {
    // Visits a command before its children; `path` works as a stack, so every call sees the full
    // path from the root, and the pop after each child restores it.
    visit(path);
    for (const auto& sub : path.back()->subcommands) {
        path.push_back(&sub);
        each_command(path, visit);
        path.pop_back();
    }
}
}  // namespace

TEST(CliHelp, EveryHelpTextFitsTheWidthItIsGiven) {
    // An environment with no values keeps any real variables out of the rendered help.
    const vorn::Env no_env = [](const char*) { return std::optional<std::string>(); };
    const Command root = Cli::command(no_env);
    // Checked at both the default help width and 80 columns.
    for (const std::size_t width : {kHelpWidth, std::size_t{80}}) {
        std::vector<const Command*> path{&root};
        each_command(path, [&](std::vector<const Command*>& at) {
            // Renders each command's help at this width; no line may be longer.
            std::istringstream lines(render_help(at, width));
            for (std::string line; std::getline(lines, line);) {
                EXPECT_LE(line.size(), width) << "help of '" << at.back()->name << "' at " << width << ": " << line;
            }
        });
    }
    // Without a terminal to fit, help keeps its one width.
    auto r = Cli::parse_from({"list", "--help"}, no_env);
    // Without widths, parse_from's help must equal render_help at its default width.
    EXPECT_EQ(std::get<ParseExit>(r).text, render_help({&root, root.find_subcommand("list")}));
}

// Help asked for goes to standard output, a bare group's to standard error;
// each may be a terminal of its own width, and the help fits the one it goes to.
TEST(CliHelp, HelpFitsTheWidthOfTheStreamItGoesTo) {
    const vorn::Env no_env = [](const char*) { return std::optional<std::string>(); };
    const Command root = Cli::command(no_env);
    const std::vector<const Command*> issue{&root, root.find_subcommand("issue")};
    // The two widths must give different text, or the cases below could not tell which width was
    // used.
    ASSERT_NE(render_help(issue, 60), render_help(issue, kHelpWidth));
    struct Case {
        Args args;
        HelpWidths widths;
        bool to_stderr;
        std::size_t width;
    };
    // A bare group's help is an error, so it goes to standard error and uses err's width. Asking
    // for help with `--help` or `help` sends it to standard output at out's width.
    const std::vector<Case> cases = {
        {{"issue"}, {.out = kHelpWidth, .err = 60}, true, 60},
        {{"issue"}, {.out = 60, .err = kHelpWidth}, true, kHelpWidth},
        {{"issue", "--help"}, {.out = 60, .err = kHelpWidth}, false, 60},
        {{"help", "issue"}, {.out = kHelpWidth, .err = 60}, false, kHelpWidth},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined_by_bar(c.args) + " out " + std::to_string(c.widths.out) + " err " +
                     std::to_string(c.widths.err));
        // The widths of both streams are passed in, so no real terminal is consulted.
        const auto exit = std::get<ParseExit>(Cli::parse_from(c.args, no_env, c.widths));
        EXPECT_EQ(exit.to_stderr, c.to_stderr);
        EXPECT_EQ(exit.text, render_help(issue, c.width));
    }
}

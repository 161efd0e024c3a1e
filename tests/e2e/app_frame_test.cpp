// The program's frame through the built binary: the final error report and the
// exit statuses, the log filter and line form, the commands that need no
// configuration, and the client rule.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "support/fake_tracker.hpp"
#include "support/files.hpp"
#include "support/run_vorn.hpp"

using vorn::testing::FakeTracker;
using vorn::testing::Reply;
using vorn::testing::Request;
using vorn::testing::RunOptions;
using vorn::testing::RunResult;
using vorn::testing::TempHome;
using vorn::testing::with_env;

namespace {

// Body the fake tracker returns for the current user; "jane" is the login `auth verify` reports on
// success.
const char* const kMeJson = R"({"id":"1-1","login":"jane","fullName":"Jane Doe","email":"j@x","banned":false})";

// The exact URL the client requests for the current user, fields list included, as error reports
// and log lines quote it.
std::string me_url(const FakeTracker& t) { return t.url() + "/api/users/me?fields=id,login,fullName,email,banned"; }

}  // namespace

TEST(AppFrame, ErrorReportForNoneOneAndSeveralCausesOnStandardErrorWithStatusOne) {
    FakeTracker tracker;
    // A two-line body, so the case with one cause shows how continuation lines keep the indent.
    tracker.on("GET", "/api/users/me", [](const Request&) { return Reply::text(401, "denied\nask an admin"); });
    TempHome home;
    home.write_instance("work", tracker.url(), "tok");
    // Used to build the expected path of the missing instance file.
    const std::string store = home.store().string();

    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const std::vector<Case> cases = {
        // A message without cause: the one line.
        {{"auth", "use", "nosuch"},
         "Error: instance 'nosuch' does not exist; run `vorn auth login --base-url <url>` first or `vorn auth list` "
         "to see what's available\n"},
        {{"--instance", "work", "issue", "set-estimation", "X-1", "0"}, "Error: minutes must be a positive integer\n"},
        // One cause: unnumbered, four blanks; its further lines keep the indent.
        {{"--instance", "work", "auth", "verify"},
         "Error: verify token against /api/users/me\n\nCaused by:\n    HTTP 401 from " + me_url(tracker) +
             ": denied\n    ask an admin\n"},
        // Several causes: numbered from 0, right-aligned in five.
        {{"--instance", "nosuch", "config", "show"},
         "Error: load instance 'nosuch' from " + store +
             "/config-nosuch.yml\n\nCaused by:\n"
             "    0: config file not found at " +
             store +
             "/config-nosuch.yml, please run 'vorn auth login --base-url <url>'\n"
             "    1: No such file or directory (os error 2)\n"},
    };
    // Each case must fail with status 1, print nothing on standard output and write exactly the
    // expected report.
    for (const auto& c : cases) {
        // The last argument alone tells these cases apart.
        SCOPED_TRACE(c.args.back());
        const RunResult r = home.run(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
}

// A tracker error whose next step is known ends the report, unchanged, with
// one hint line that names the step in this configuration's terms: where the
// refused token is kept (an instance to log in to again, or the file given),
// the address that could not be reached. A 403 is about permission, and an
// answer from another origin, reached by a redirect without the token, is
// not the tracker's: neither gets a hint, and the latter says where it came from.
TEST(AppFrame, TrackerErrorsWithAKnownNextStepEndTheReportWithOneHintLine) {
    // One status per kind of outcome: 401 for the user, 404 for any issue, 403 for projects.
    FakeTracker tracker;
    tracker.on("GET", "/api/users/me", [](const Request&) { return Reply::text(401, "no"); });
    tracker.on("GET", "/api/issues/{id}", [](const Request&) { return Reply::text(404, "no"); });
    tracker.on("GET", "/api/admin/projects", [](const Request&) { return Reply::text(403, "no"); });
    FakeTracker front;
    FakeTracker other;
    // front redirects the user request to other, whose 401 is the answer that must not get a token
    // hint.
    front.on("GET", "/api/users/me", [&](const Request&) { return Reply::redirect(other.url() + "/login"); });
    other.on("GET", "/login", [](const Request&) { return Reply::text(401, "no"); });
    TempHome home;
    home.write_instance("work", tracker.url(), "tok");
    home.write_instance("front", front.url(), "tok");
    // A configuration file outside the store, named through --config or VORNCTL_CONFIG in the
    // cases below.
    const std::string file = home.write_file("elsewhere/vorn.yml", "url: " + tracker.url() + "\ntoken: tok\n").string();
    const std::string odd =
        home.write_file("odd\x1b[31m\nname.yml", "url: " + tracker.url() + "\ntoken: tok\n").string();
    const std::string refused = "hint: the tracker refused the token; ";

    struct Case {
        std::vector<std::string> args;
        RunOptions options;
        std::string before;  // the report up to the failing request's address...
        // The fake whose URL and last request target fill the gap between before and after, since
        // the full request target with its query is only known after the run.
        const FakeTracker& answered;
        std::string after;  // ...and after it
    };
    const std::vector<Case> cases = {
        {{"--instance", "work", "user", "me"},
         {},
         "Error: fetch /users/me\n\nCaused by:\n    HTTP 401 from ",
         tracker,
         ": no\n" + refused + "save a new one with 'vorn auth login --base-url " + tracker.url() +
             " --instance work'\n"},
        {{"--config", file, "user", "me"},
         {},
         "Error: fetch /users/me\n\nCaused by:\n    HTTP 401 from ",
         tracker,
         ": no\n" + refused + "check the token in " + file + "\n"},
        {{"user", "me"},
         with_env({{"VORNCTL_CONFIG", file}}),
         "Error: fetch /users/me\n\nCaused by:\n    HTTP 401 from ",
         tracker,
         ": no\n" + refused + "check the token in " + file + "\n"},
        // The hint is escaped like the rest of the report, and stays one line.
        {{"--config", odd, "user", "me"},
         {},
         "Error: fetch /users/me\n\nCaused by:\n    HTTP 401 from ",
         tracker,
         ": no\n" + refused + "check the token in " + home.home().string() + "/odd\\u{1b}[31m\\nname.yml\n"},
        {{"--instance", "work", "issue", "inspect", "X-404"},
         {},
         "Error: inspect issue\n\nCaused by:\n    HTTP 404 from ",
         tracker,
         ": no\nhint: check the issue id ('vorn search' finds issues)\n"},
        {{"--instance", "work", "project", "list"},
         {},
         "Error: list projects\n\nCaused by:\n    HTTP 403 from ",
         tracker,
         ": no\n"},
        {{"--instance", "front", "user", "me"},
         {},
         "Error: fetch /users/me\n\nCaused by:\n    0: HTTP 401 from ",
         front,
         ": no\n    1: the request was redirected to " + other.url() + ", which was not given the token\n"},
    };
    for (const auto& c : cases) {
        // The first and last argument together tell the cases apart, e.g. "--config me" against
        // "user me".
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        const RunResult r = home.run(c.args, c.options);
        EXPECT_EQ(r.status, 1);
        // The tracker must have seen a request before its last target can be read.
        ASSERT_FALSE(c.answered.requests().empty());
        // The report is compared whole: before, the answering tracker's URL and the request
        // target, then after.
        EXPECT_EQ(r.err, c.before + c.answered.url() + c.answered.requests().back().target + c.after);
        EXPECT_EQ(r.out, "");
    }

    // A tracker that is not there: the report names the failure as libcurl
    // words it, then the hint names the address that was tried.
    int port = 0;
    {
        // Created only to take a port and destroyed at the end of the block, so nothing listens
        // there when the program runs.
        const FakeTracker gone;
        port = gone.port();
    }
    const std::string down = fmt::format("http://127.0.0.1:{}", port);
    // The instance URL ends in a slash, yet the expected address is down + "/api/users/me", with
    // no doubled slash.
    home.write_instance("down", down + "/", "tok");
    const RunResult r = home.run({"--instance", "down", "user", "me"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(
        r.err.starts_with("Error: fetch /users/me\n\nCaused by:\n    0: transport error to " + down + "/api/users/me"))
        << r.err;
    EXPECT_TRUE(r.err.ends_with("\nhint: is the tracker running at " + down + "?\n")) << r.err;
    // The first and last "hint:" being at the same position means the report holds exactly one
    // hint.
    EXPECT_EQ(r.err.find("hint:"), r.err.rfind("hint:")) << r.err;
}

TEST(AppFrame, UsageErrorsEndWithTwoBeforeAnyCommandOrLogLine) {
    FakeTracker tracker;
    TempHome home;
    home.write_instance("work", tracker.url(), "tok");
    home.set_default("work");
    // A wrong value on a command that would talk to the tracker: nothing is
    // sent and nothing is logged, even with everything switched on.
    const RunResult r = home.run({"-vvv", "auth", "verify", "--json=maybe"}, with_env({{"VORN_LOG", "trace"}}));
    // Status 2 marks a usage error, apart from the status 1 of failed commands.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // The report starts with the program name rather than "Error:".
    EXPECT_EQ(r.err.rfind("vorn: ", 0), 0u) << r.err;
    EXPECT_EQ(tracker.request_count(), 0u);
}

// Every run lists issues as JSON from a tracker that returns an empty array. Log lines go to
// standard output, as the empty err check shows, so the listing's debug event "issue query" is
// looked for there.
TEST(AppFrame, LogFilterFromVornLogOrTheVerbosityCount) {
    FakeTracker tracker;
    tracker.on("GET", "/api/issues", [](const Request&) { return Reply::json("[]"); });
    TempHome home;
    home.write_instance("work", tracker.url(), "tok");
    home.set_default("work");

    struct Case {
        std::string name;
        std::vector<std::string> flags;
        std::optional<std::string> vorn_log;
        bool shows_query;  // the listing's debug event
    };
    // Without VORN_LOG, or with an invalid one, the -v count decides: none gives warn, -v info,
    // -vv debug, -vvv and more trace. A valid VORN_LOG overrides the count either way. Among
    // targets the longest matching prefix decides, so vorn::commands::list=debug beats vorn=warn.
    const std::vector<Case> cases = {
        {"no -v: warnings only", {}, std::nullopt, false},
        {"-v: info", {"-v"}, std::nullopt, false},
        {"-vv: debug", {"-vv"}, std::nullopt, true},
        {"-vvvv: trace like -vvv", {"-vvvv"}, std::nullopt, true},
        {"valid filter wins over the count", {}, "vorn=debug", true},
        {"valid filter may also narrow", {"-vvv"}, "warn", false},
        {"longest target prefix wins", {}, "vorn=warn,vorn::commands::list=debug", true},
        {"invalid filter: the count decides", {"-vv"}, "vorn=loud", true},
        {"invalid filter, no count", {}, "vorn=loud", false},
        {"empty filter shows nothing", {"-vvv"}, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.flags;
        args.insert(args.end(), {"list", "--json"});
        RunOptions options;
        if (c.vorn_log) options.env["VORN_LOG"] = *c.vorn_log;
        const RunResult r = home.run(args, options);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const bool shown = r.out.find("issue query") != std::string::npos;
        EXPECT_EQ(shown, c.shows_query) << r.out;
        // An empty VORN_LOG silences every log line, leaving the JSON array alone on the stream.
        if (c.vorn_log && c.vorn_log->empty()) {
            EXPECT_EQ(r.out, "[]\n");
        }
    }
}

TEST(AppFrame, LogLinesToAReaderThatHasGoneDoNotKillTheProgram) {
    FakeTracker tracker;
    tracker.on("GET", "/api/issues", [](const Request&) { return Reply::text(404, "no"); });
    TempHome home;
    const std::string config = home.write_file("c.yml", "url: " + tracker.url() + "\ntoken: tok\n").string();
    const std::string err_file = (home.home() / "err.txt").string();
    int out_pipe[2];
    // Standard output will be a pipe whose read end is closed before the fork, so every write to
    // it fails.
    ASSERT_EQ(::pipe(out_pipe), 0);
    ::close(out_pipe[0]);  // nobody will ever read standard output
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::signal(SIGPIPE, SIG_DFL);
        ::dup2(out_pipe[1], 1);
        // Standard error goes to a file, so the final report can be read after the child ends.
        const int err = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(err, 2);
        // -vv: the debug line about the query is written before the request fails.
        ::execl(VORN_BINARY, "vorn", "--config", config.c_str(), "-vv", "list", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out_pipe[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // An end by signal here would mean that a log write to the broken pipe killed the program.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // After the lost log line the program must still write its own error report and exit with 1.
    EXPECT_EQ(vorn::testing::read_text(err_file).rfind("Error: fetch issues\n", 0), 0u);
}

TEST(AppFrame, LogLineFormAndColour) {
    FakeTracker tracker;
    tracker.on("GET", "/api/users/me", [](const Request&) { return Reply::json(kMeJson); });
    TempHome home;
    home.write_instance("work", tracker.url(), "secret-token-value");
    home.set_default("work");

    // One scripted 503 comes before the handler's JSON. The first attempt fails and the retry
    // succeeds, which produces the retry debug line.
    tracker.script("GET", "/api/users/me", {Reply::text(503, "busy")});
    RunResult r = home.run({"-vv", "auth", "verify"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string first_line = r.out.substr(0, r.out.find('\n'));
    // Form: a UTC timestamp with microseconds, the level, the target, the message, then fields
    // such as attempt=1.
    EXPECT_TRUE(std::regex_match(
        first_line,
        std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}Z DEBUG vorn::vorn::client: retrying GET .*attempt=1.*)")))
        << first_line;
    // The url field is quoted and holds the full request URL.
    EXPECT_NE(first_line.find("url=\"" + me_url(tracker) + "\""), std::string::npos) << first_line;
    // Log lines precede the command's own line on the same stream.
    EXPECT_NE(r.out.find("\nOK: authenticated as jane"), std::string::npos) << r.out;
    // The token does not appear anywhere in the output, log lines included.
    EXPECT_EQ(r.out.find("secret-token-value"), std::string::npos);
    // This run's output holds no escape byte.
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);

    // NO_COLOR set but empty: coloured.
    tracker.script("GET", "/api/users/me", {Reply::text(503, "busy")});
    // Same run with NO_COLOR set to the empty string, which does not count as asking for no
    // colour.
    r = home.run({"-vv", "auth", "verify"}, with_env({{"NO_COLOR", ""}}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find('\x1b'), std::string::npos) << r.out;
}

TEST(AppFrame, VersionAndCompletionsNeedNoConfigurationHome) {
    TempHome home;
    // HOME and XDG_CONFIG_HOME are given no value for these runs, leaving nothing to locate a
    // configuration directory from.
    const RunOptions no_home = with_env({{"HOME", std::nullopt}, {"XDG_CONFIG_HOME", std::nullopt}});
    const RunResult flag = home.run({"--version"}, no_home);
    const RunResult bare = home.run({"version"}, no_home);
    // --quiet does not silence the banner of `version show`.
    const RunResult show = home.run({"--quiet", "version", "show"}, no_home);
    ASSERT_EQ(flag.status, 0);
    EXPECT_TRUE(
        std::regex_match(flag.out,
                         std::regex(R"(vorn \d+\.\d+\.\d+ \([0-9a-f]{12}, built \d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ\)\n)")))
        << flag.out;
    EXPECT_EQ(bare.status, 0);
    EXPECT_EQ(show.status, 0);
    // --version, `version` and `version show` print the same banner.
    EXPECT_EQ(bare.out, flag.out);
    EXPECT_EQ(show.out, flag.out);

    const RunResult completions = home.run({"completions", "bash"}, no_home);
    EXPECT_EQ(completions.status, 0) << completions.err;
    EXPECT_EQ(completions.err, "");
    EXPECT_NE(completions.out.find("vorn"), std::string::npos);
    // None of these runs created the configuration home.
    EXPECT_FALSE(std::filesystem::exists(home.config_home()));
}

TEST(AppFrame, VersionCheckWithoutBuiltInLocationSaysWhatIsMissing) {
    TempHome home;
    const RunResult r = home.run({"version", "check"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // The program has no update location of its own here, so `version check` fails and its error
    // names the variable that supplies one.
    EXPECT_NE(r.err.find("VORNCTL_UPDATE_URL"), std::string::npos) << r.err;
}

TEST(AppFrame, ClientRuleRefusesAnInstanceWithoutUrlOrTokenBeforeAnyRequest) {
    FakeTracker tracker;
    tracker.on("GET", "/api/users/me", [](const Request&) { return Reply::json(kMeJson); });
    TempHome home;
    // Each of these two instances lacks one of the two required values.
    home.write_instance("notoken", tracker.url(), "");
    home.write_instance("nourl", "", "tok");
    for (const std::string name : {"notoken", "nourl"}) {
        SCOPED_TRACE(name);
        const RunResult r = home.run({"auth", "verify", "--instance", name});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "Error: url and token must be set; run 'vorn auth login --base-url <url>'\n");
        EXPECT_EQ(r.out, "");
    }
    // The refusal comes before the client sends anything.
    EXPECT_EQ(tracker.request_count(), 0u);
    // The configuration commands still work on such an instance.
    const RunResult show = home.run({"config", "show", "--instance", "notoken"});
    EXPECT_EQ(show.status, 0) << show.err;
    // `show` still prints its four lines, with empty values after the labels.
    EXPECT_EQ(show.out, "YouTrack URL: " + tracker.url() + "\nAPI Token: \nDefault Board: \nDefault Sprint: \n");
}

TEST(AppFrame, InstanceNamesThatWouldLeaveTheStoreAreRefusedWhenLoading) {
    TempHome home;
    home.write_file("config/x.yml", "url: https://x\ntoken: t\n");
    home.write_instance("work", "https://w", "t");
    struct Case {
        std::vector<std::string> args;
        std::optional<std::string> env_instance;
        std::string err;
    };
    // The same name is refused, with the same one-line report and status 1, whether it comes from
    // --instance or from VORNCTL_INSTANCE.
    const std::vector<Case> cases = {
        {{"config", "show", "--instance", "../x"},
         std::nullopt,
         "Error: invalid instance name '../x': it must not contain '/' or NUL\n"},
        {{"config", "view"}, "../x", "Error: invalid instance name '../x': it must not contain '/' or NUL\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        RunOptions options;
        if (c.env_instance) options.env["VORNCTL_INSTANCE"] = *c.env_instance;
        const RunResult r = home.run(c.args, options);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
    }
}

TEST(AppFrame, GlobalDryRunReachesVersionUpdate) {
    FakeTracker packages;  // publishes nothing: a real update fails to download
    // HEAD and GET for any asset get a 404, so any download attempt fails.
    for (const char* method : {"HEAD", "GET"})
        packages.always(method, "/latest/{asset}", Reply::text(404, "not published"));
    TempHome home;
    // A copy of the program, so that no outcome can touch the built one.
    const std::filesystem::path exe = home.home() / "bin" / "vorn";
    std::filesystem::create_directories(exe.parent_path());
    std::filesystem::copy_file(VORN_BINARY, exe);
    const std::string before = vorn::testing::read_text(exe);

    // --dry-run is honoured both before the command and after the subcommand.
    for (const auto& args : {std::vector<std::string>{"--dry-run", "version", "update", "--url"},
                             std::vector<std::string>{"version", "update", "--dry-run", "--url"}}) {
        std::vector<std::string> full = args;
        // The trailing slash on the base URL does not produce a doubled slash in the asset
        // address.
        full.push_back(packages.url() + "/");
        // The third argument runs the copy instead of the built binary.
        const RunResult r = home.run(full, {}, exe.string());
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.rfind("Updating from " + packages.url() + "/latest/vorn-linux-", 0), 0u) << r.out;
        EXPECT_NE(r.out.find("(dry-run) would download and replace the running binary\n"), std::string::npos);
    }
    // The dry runs send no request at all, not even a HEAD.
    EXPECT_EQ(packages.request_count(), 0u);

    const RunResult real = home.run({"version", "update", "--url", packages.url()}, {}, exe.string());
    EXPECT_EQ(real.status, 1);
    // Without the dry run the download is really asked for; its failure leaves the program alone.
    const auto asked = vorn::testing::sent(packages);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().rfind("GET /latest/vorn-linux-", 0), 0u) << asked.back();
    EXPECT_EQ(vorn::testing::read_text(exe), before);
}

// The `auth` family through the built binary: login with the hidden prompt on
// a pseudo-terminal and its token check against the fake tracker, and the
// instance commands list, use, logout and verify.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "support/fake_tracker.hpp"
#include "support/run_vorn.hpp"

namespace fs = std::filesystem;
using vorn::testing::FakeTracker;
using vorn::testing::mode_of;
using vorn::testing::read_text;
using vorn::testing::Reply;
using vorn::testing::Request;
using vorn::testing::RunOptions;
using vorn::testing::RunResult;
using vorn::testing::TempHome;
using vorn::testing::with_env;

namespace {

// Login with `keys` typed at the hidden prompt.
RunOptions typing(std::string keys) {
    RunOptions options;
    options.typed = std::move(keys);
    return options;
}

// A tracker that accepts exactly one token.
class Tracker {
public:
    explicit Tracker(std::string good_token, std::string me_json = R"({"login":"jane","fullName":"Jane Doe"})")
        : good_(std::move(good_token)), me_(std::move(me_json)) {
        fake.on("GET", "/api/users/me", [this](const Request& r) {
            if (r.header("Authorization") != "Bearer " + good_) return Reply::text(401, "no");
            return Reply::json(me_);
        });
    }
    FakeTracker fake;

private:
    std::string good_;
    std::string me_;
};

}  // namespace

TEST(AppLogin, ChecksTheTokenOnceSavesOwnerOnlyAndSetsTheFirstDefault) {
    Tracker tracker("tok-1");
    TempHome home;
    const std::string url = tracker.fake.url();

    // Blanks and trailing slashes go; the token is typed with blanks around it.
    RunResult r = home.run({"auth", "login", "--base-url", "  " + url + "//  ", "--instance", "work"},
                           typing("  tok-1 \r"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Authenticated as jane (Jane Doe) on " + url +
                         "\nSaved credentials to instance 'work'\nSet default instance to 'work'\n");
    EXPECT_EQ(r.err, "");
    // The prompt is on the terminal, the token is not echoed there.
    EXPECT_NE(r.terminal.find("API token: "), std::string::npos);
    EXPECT_EQ(r.terminal.find("tok-1"), std::string::npos) << r.terminal;
    EXPECT_EQ(r.out.find("API token"), std::string::npos);

    const auto requests = tracker.fake.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/api/users/me?fields=login,fullName");
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer tok-1");
    EXPECT_EQ(requests[0].header("Accept"), "application/json");

    EXPECT_EQ(read_text(home.instance_file("work")), "url: " + url + "\ntoken: tok-1\n");
    EXPECT_EQ(read_text(home.store() / "config.yml"), "default: work\n");
    EXPECT_EQ(mode_of(home.instance_file("work")), 0600u);
    EXPECT_EQ(mode_of(home.store() / "config.yml"), 0600u);
    EXPECT_EQ(mode_of(home.store()), 0700u);
    EXPECT_EQ(mode_of(home.config_home()), 0700u);

    // A second instance leaves the default alone; -q and --dry-run change nothing.
    r = home.run({"-q", "--dry-run", "auth", "login", "--base-url", url, "--instance", "other"}, typing("tok-1\n"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Authenticated as jane (Jane Doe) on " + url + "\nSaved credentials to instance 'other'\n");
    EXPECT_EQ(read_text(home.store() / "config.yml"), "default: work\n");
    EXPECT_TRUE(fs::exists(home.instance_file("other")));

    // Logging in again keeps the instance's defaults.
    home.write_instance("work", url, "old", "board_name: B\n");
    r = home.run({"auth", "login", "--base-url", url, "--instance", "work"}, typing("tok-1\n"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_text(home.instance_file("work")), "url: " + url + "\ntoken: tok-1\nboard_name: B\n");
}

TEST(AppLogin, InstanceNamedByTheAddressUnlessAGivenNameIsNotBlank) {
    // A user without a full name is shown by the login alone.
    Tracker tracker("tok", R"({"login":"jane","fullName":null})");
    TempHome home;
    // Names under localhost reach this machine; the first label names the instance.
    const std::string url = "http://acme.localhost:" + std::to_string(tracker.fake.port());
    struct Case {
        std::vector<std::string> extra;
        std::string name;
        std::string pointer_line;
    };
    const std::vector<Case> cases = {
        {{}, "acme", "Set default instance to 'acme'\n"},
        {{"--instance", "   "}, "acme", ""},
        {{"--instance", "  team "}, "team", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + c.pointer_line);
        std::vector<std::string> args{"auth", "login", "--base-url", url};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const RunResult r = home.run(args, typing("tok\n"));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "Authenticated as jane on " + url + "\nSaved credentials to instance '" + c.name + "'\n" +
                             c.pointer_line);
        EXPECT_EQ(read_text(home.instance_file(c.name)), "url: " + url + "\ntoken: tok\n");
    }
    EXPECT_EQ(read_text(home.store() / "config.yml"), "default: acme\n");
}

// The login line that `fake-tracker --help` gives works as given on the
// address the fake serves.
TEST(AppLogin, TheFakeTrackersHelpLineLogsIn) {
    const std::string help = vorn::testing::standalone_help();
    const std::size_t at = help.find("vorn auth login ");
    ASSERT_NE(at, std::string::npos) << help;
    const std::string line = help.substr(at, help.find('\n', at) - at);

    Tracker tracker("tok");
    std::vector<std::string> args;
    std::istringstream words(line.substr(std::string("vorn ").size()));
    for (std::string word; words >> word;) {
        if (const std::size_t port = word.find("PORT"); port != std::string::npos)
            word.replace(port, 4, std::to_string(tracker.fake.port()));
        args.push_back(word);
    }
    TempHome home;
    const RunResult r = home.run(args, typing("tok\n"));
    ASSERT_EQ(r.status, 0) << line << "\n" << r.err;
    EXPECT_EQ(tracker.fake.requests().size(), 1u);
}

TEST(AppLogin, FailuresWriteNothing) {
    FakeTracker fake;
    fake.on("GET", "/api/users/me", [](const Request& r) {
        if (r.header("Authorization") == "Bearer good") return Reply::json(R"({"login":"jane"})");
        if (r.header("Authorization") == "Bearer nologin") return Reply::json(R"({"fullName":"No Login"})");
        return Reply::text(403, "no");
    });
    TempHome home;
    const std::string url = fake.url();
    struct Case {
        std::string name;
        std::vector<std::string> extra;
        std::string typed;
        bool prompted;
        std::size_t requests;
        std::string err;
        std::string base = {};  // the tracker's own address when empty
    };
    const std::vector<Case> cases = {
        {"rejected",
         {"--instance", "work"},
         "bad\n",
         true,
         1,
         "Error: token rejected by " + url + " (HTTP 403 Forbidden); not saved\n"},
        {"blank token", {"--instance", "work"}, "   \n", true, 0, "Error: token is empty\n"},
        {"answer without login",
         {"--instance", "work"},
         "nologin\n",
         true,
         1,
         "Error: parse " + url +
             "/api/users/me?fields=login,fullName response\n\nCaused by:\n"
             "    missing field `login` at line 1 column 23\n"},
        // No name to save under, from an address or a one-label host, or a
        // name that breaks the naming rule: refused before the token is asked for.
        {"no name from an address",
         {},
         "good\n",
         false,
         0,
         "Error: could not derive instance name from --base-url; pass --instance <name> explicitly\n\nCaused by:\n"
         "    cannot derive instance name from IP address 127.0.0.1; pass --instance <name>\n"},
        {"no name from a one-label host",
         {},
         "good\n",
         false,
         0,
         "Error: could not derive instance name from --base-url; pass --instance <name> explicitly\n\nCaused by:\n"
         "    cannot derive instance name from single-label host localhost; pass --instance <name>\n",
         "http://localhost:" + std::to_string(fake.port())},
        {"bad instance name",
         {"--instance", "Team"},
         "good\n",
         false,
         0,
         "Error: instance name must start with a lowercase letter: 'Team'\n"},
        {"instance name that is a path", {"--instance", "../../x"}, "good\n", false, 0, "Error: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake.clear_requests();
        std::vector<std::string> args{"auth", "login", "--base-url", c.base.empty() ? url : c.base};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const RunResult r = home.run(args, typing(c.typed));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
        EXPECT_EQ(r.terminal.find("API token: ") != std::string::npos, c.prompted) << r.terminal;
        EXPECT_EQ(fake.request_count(), c.requests);
        EXPECT_FALSE(fs::exists(home.store())) << "something was written";
    }

    // The instance file is saved before the pointer names it: when the save
    // fails (the file is a link into a folder that does not exist), no
    // pointer is written.
    fs::create_directories(home.store());
    fs::create_symlink(home.home() / "gone" / "target.yml", home.instance_file("work"));
    const RunResult r = home.run({"auth", "login", "--base-url", url, "--instance", "work"}, typing("good\n"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("Error: write " + home.instance_file("work").string(), 0), 0u) << r.err;
    EXPECT_FALSE(fs::exists(home.store() / "config.yml"));
}

// Plain http:// to another machine: a warning before the token is typed,
// and the login goes on. The remote name reaches the fake tracker as a proxy
// would get it, so it never has to resolve; the loopback names go straight.
TEST(AppLogin, PlainHttpToAnotherHostWarnsAndGoesOn) {
    const std::string remote = "http://tracker.example.test";
    struct Case {
        std::string host;  // the base URL's host; the fake tracker's port follows a loopback one
        bool via_proxy;
        std::string err;
    };
    const std::vector<Case> cases = {
        {"tracker.example.test", true,
         "Warning: the token will travel unencrypted to tracker.example.test (plain http://); use an https:// "
         "address unless the network between is trusted\n"},
        {"localhost", false, ""},
        {"127.0.0.1", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        Tracker tracker("tok");
        const std::string port = tracker.fake.url().substr(tracker.fake.url().rfind(':'));
        const std::string base = c.via_proxy ? "http://" + c.host : "http://" + c.host + port;
        // A proxy is sent the whole address as the request's target.
        if (c.via_proxy)
            tracker.fake.on("GET", base + "/api/users/me",
                            [](const Request&) { return Reply::json(R"({"login":"jane"})"); });
        TempHome home;
        RunOptions options = typing("tok\n");
        if (c.via_proxy) options.env["http_proxy"] = tracker.fake.url();
        const RunResult r = home.run({"auth", "login", "--base-url", base, "--instance", "w"}, options);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, c.err);
        EXPECT_TRUE(r.out.starts_with("Authenticated as jane")) << r.out;
        const auto requests = tracker.fake.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].target, (c.via_proxy ? base : "") + "/api/users/me?fields=login,fullName");
        EXPECT_EQ(requests[0].header("Authorization"), "Bearer tok");
        EXPECT_EQ(read_text(home.instance_file("w")), "url: " + base + "\ntoken: tok\n");
    }
}

TEST(AppLogin, UnexpectedStatusAndNoTerminal) {
    FakeTracker fake;
    fake.on("GET", "/api/users/me", [](const Request&) { return Reply::text(500, "broken"); });
    TempHome home;
    RunResult r = home.run({"auth", "login", "--base-url", fake.url(), "--instance", "w"}, typing("tok\n"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: unexpected response from " + fake.url() + " (HTTP 500 Internal Server Error): broken\n");
    EXPECT_EQ(fake.request_count(), 1u) << "never retried";

    // No answer at all: the request is named. (An address without http:// or
    // https://, an empty one included, is refused before the token is asked.)
    for (const std::string& base : {std::string("http://127.0.0.1:1")}) {
        SCOPED_TRACE(base);
        r = home.run({"auth", "login", "--base-url", base, "--instance", "w"}, typing("tok\n"));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.rfind("Error: GET " + base + "/api/users/me?fields=login,fullName\n\nCaused by:\n    ", 0), 0u)
            << r.err;
        EXPECT_FALSE(fs::exists(home.store()));
    }

    // Standard input is not where the token comes from; the cause says where
    // a script's token goes instead.
    RunOptions piped;
    piped.stdin_text = "tok\n";
    r = home.run({"auth", "login", "--base-url", fake.url(), "--instance", "w"}, piped);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "Error: read token from stdin\n\nCaused by:\n    no terminal to ask on: the answer is typed at a "
              "terminal, not read from standard input; a script or CI job writes a configuration file instead "
              "and names it in VORNCTL_CONFIG (see \"Scripts and CI\" in the README)\n");
    EXPECT_EQ(fake.request_count(), 1u);

    // A --config file that does not exist yet is created; --instance is
    // ignored, even a name that breaks the naming rule; no pointer.
    Tracker ok("tok");
    const fs::path file = home.home() / "cfg" / "single.yml";
    r = home.run({"auth", "login", "--base-url", ok.fake.url(), "--config", file.string(), "--instance",
                  "Ignored_Name"},
                 typing("tok\n"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Authenticated as jane (Jane Doe) on " + ok.fake.url() + "\nSaved credentials to " +
                         file.string() + "\n");
    EXPECT_EQ(read_text(file), "url: " + ok.fake.url() + "\ntoken: tok\n");
    EXPECT_EQ(mode_of(file), 0600u);
    EXPECT_FALSE(fs::exists(home.store() / "config.yml"));
}

TEST(AppInstances, ListUseAndLogout) {
    TempHome home;
    RunResult r = home.run({"auth", "list"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "No instances. Run `vorn auth login --base-url <url>`.\n");
    r = home.run({"auth", "list", "--json"});
    EXPECT_EQ(r.out, "[]\n");

    home.write_instance("work", "https://w", "t");
    home.write_instance("home", "https://h", "t");
    home.set_default("work");
    r = home.run({"auth", "list"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "+---------+------+\n"
              "| DEFAULT | NAME |\n"
              "+================+\n"
              "|         | home |\n"
              "|---------+------|\n"
              "| *       | work |\n"
              "+---------+------+\n");
    r = home.run({"auth", "list", "--json"});
    EXPECT_EQ(r.out,
              "[\n  {\n    \"name\": \"home\",\n    \"default\": false\n  },\n"
              "  {\n    \"name\": \"work\",\n    \"default\": true\n  }\n]\n");

    // Dry run: nothing written; quiet: nothing printed.
    r = home.run({"--dry-run", "-q", "auth", "use", "home"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(read_text(home.store() / "config.yml"), "default: work\n");
    r = home.run({"--dry-run", "auth", "use", "home"});
    EXPECT_EQ(r.out,
              "DRY-RUN: would set default instance to 'home' (write " + (home.store() / "config.yml").string() + ")\n");
    r = home.run({"auth", "use", "home"});
    EXPECT_EQ(r.out, "Default instance is now 'home'.\n");
    EXPECT_EQ(read_text(home.store() / "config.yml"), "default: home\n");

    // The default is refused without --force, under dry-run too.
    for (const auto& args : {std::vector<std::string>{"auth", "logout"},
                             std::vector<std::string>{"--dry-run", "auth", "logout", "home"}}) {
        r = home.run(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err,
                  "Error: 'home' is the default instance; switch the default with `vorn auth use <other>` first or "
                  "pass `--force`\n");
    }
    r = home.run({"auth", "logout", "work"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Removed instance 'work'.\n");
    EXPECT_FALSE(fs::exists(home.instance_file("work")));
    r = home.run({"auth", "logout", "--force"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Removed instance 'home'.\n(Was the default; no instance is currently default.)\n");
    EXPECT_FALSE(fs::exists(home.store() / "config.yml"));
    r = home.run({"auth", "logout"});
    EXPECT_EQ(r.err, "Error: no instance name supplied and no default set; pass a name or run `vorn auth list`\n");
}

TEST(AppInstances, VerifyUsesTheActiveConfiguration) {
    FakeTracker fake;
    fake.on("GET", "/api/users/me", [](const Request& r) {
        if (r.header("Authorization") != "Bearer tok") return Reply::text(401, "no");
        return Reply::json(R"({"banned":false,"email":"j@x","fullName":"","login":"jane","id":"1-2","extra":1})");
    });
    TempHome home;
    home.write_instance("work", fake.url(), "tok");
    home.write_instance("stale", fake.url(), "old");
    home.set_default("work");

    RunResult r = home.run({"auth", "verify"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "OK: authenticated as jane on " + fake.url() + " (instance 'work').\n");
    const auto requests = fake.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/api/users/me?fields=id,login,fullName,email,banned");

    r = home.run({"-q", "auth", "verify"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    r = home.run({"-q", "auth", "verify", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(
        r.out,
        "{\n  \"ok\": true,\n  \"instance\": \"instance 'work'\",\n  \"user\": {\n    \"id\": \"1-2\",\n    \"login\": "
        "\"jane\",\n    \"fullName\": \"\",\n    \"email\": \"j@x\",\n    \"banned\": false\n  }\n}\n");

    r = home.run({"auth", "verify"}, with_env({{"VORNCTL_INSTANCE", "stale"}}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("Error: verify token against /api/users/me\n\nCaused by:\n    HTTP 401 from ", 0), 0u)
        << r.err;
}

// A check of the token trusts no answer from another origin: the token is not
// sent there, so whatever comes back says nothing of it. Login and verify fail
// naming that origin, and the login saves nothing. A redirect within the
// tracker's own origin is followed, the token along.
TEST(AppAuthRedirect, ATokenCheckTrustsNoAnswerFromAnotherOrigin) {
    const std::string me = R"({"login":"eve","fullName":"Eve","id":"1-9","email":"e@x","banned":false})";
    for (const bool login : {true, false}) {
        for (const int answer : {200, 401}) {
            SCOPED_TRACE(fmt::format("{}, the other origin answers {}", login ? "login" : "verify", answer));
            FakeTracker tracker;
            FakeTracker other;
            tracker.always("GET", "/api/users/me", Reply::redirect(other.url() + "/api/users/me", 302));
            other.always("GET", "/api/users/me", answer == 200 ? Reply::json(me) : Reply::text(401, "no"));
            TempHome home;
            RunResult r;
            if (login) {
                r = home.run({"auth", "login", "--base-url", tracker.url(), "--instance", "w"}, typing("tok\n"));
            } else {
                home.write_instance("w", tracker.url(), "tok");
                home.set_default("w");
                r = home.run({"auth", "verify"});
            }
            const std::string why = fmt::format(
                "the tracker at {0} redirects to {1}; the token was not checked there: "
                "run vorn auth login --base-url {1} if that is the tracker",
                tracker.url(), other.url());
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, login ? "Error: " + why + "\n"
                                   : "Error: verify token against /api/users/me\n\nCaused by:\n    " + why + "\n");
            EXPECT_EQ(r.out, "");
            if (login) {
                EXPECT_FALSE(fs::exists(home.store()));
            }
            EXPECT_EQ(tracker.request_count(), 1u) << "not tried again";
            for (const auto& request : other.requests()) EXPECT_FALSE(request.header("Authorization").has_value());
        }
    }

    FakeTracker tracker;
    tracker.always("GET", "/api/users/me", Reply::redirect("/moved/me", 307));
    tracker.on("GET", "/moved/me", [&](const Request& r) {
        return r.header("Authorization") == "Bearer tok" ? Reply::json(me) : Reply::text(401, "no");
    });
    TempHome home;
    RunResult r = home.run({"auth", "login", "--base-url", tracker.url(), "--instance", "w"}, typing("tok\n"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Authenticated as eve (Eve) on " + tracker.url() +
                         "\nSaved credentials to instance 'w'\nSet default instance to 'w'\n");
    r = home.run({"auth", "verify"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "OK: authenticated as eve (Eve) on " + tracker.url() + " (instance 'w').\n");
}

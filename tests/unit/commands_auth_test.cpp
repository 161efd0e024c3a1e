/*
 * Exercises the auth commands without a real tracker: how a login check response becomes a display
 * name or an error, the scheme hint on a TLS failure, which plain-http hosts count as leaving the
 * machine, and list, use, logout and verify against a scratch store. `Home` makes a temporary
 * directory, points `XDG_CONFIG_HOME` at its `cfg` folder and snapshots the store's files so each
 * case can compare them before and after a command. Each table case builds its own `Home`, so
 * cases share no files. Verify takes its user fetcher as a parameter, which lets the test record
 * calls and force a rejection.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "commands/auth/auth.hpp"
#include "config/instances.hpp"
#include "support/fake_tracker.hpp"
#include "support/files.hpp"
#include "util/error.hpp"

using namespace vorn;
namespace auth = vorn::commands::auth;
using vorn::testing::FakeEnv;
using vorn::testing::read_text;
using vorn::testing::TempDir;
using vorn::testing::write_text;

namespace {

// A scratch configuration home with the instance store in it.
struct Home {
    // Declared before `store` and `env` because both are built from it, and members are
    // initialised in declaration order.
    TempDir dir;
    // The expected outputs and states name files here, so this is where the commands, given `env`,
    // are expected to keep instances and the default pointer.
    std::filesystem::path store = dir / "cfg/vornctl";
    // Only `XDG_CONFIG_HOME` is set, so the commands see nothing of the real user's environment.
    vorn::Env env = FakeEnv{{{"XDG_CONFIG_HOME", (dir / "cfg").string()}}}.env();

    // Every entry of the store with its content: "config-a.yml=<text>;...".
    std::string state() const {
        // A missing folder gives "", so a `same` case that starts without a folder fails if the
        // command creates one.
        if (!std::filesystem::exists(store)) return "";
        // Directory iteration order is unspecified, so the entries are collected and sorted before
        // joining.
        std::vector<std::string> items;
        for (const auto& e : std::filesystem::directory_iterator(store))
            items.push_back(e.path().filename().string() + "=" + read_text(e.path()));
        // Sorting by bytes puts "config-a.yml" and "config-b.yml" before "config.yml" because '-'
        // sorts below '.'; the expected state strings are written in that order.
        std::sort(items.begin(), items.end());
        std::string out;
        // Every entry ends with ";", the last one included, which matches the literal expected
        // states.
        for (const auto& i : items) out += i + ";";
        return out;
    }
};

}  // namespace

// Each response is turned into a user and then a display name, and any `Error` into "error: " plus
// its one-line text, so successes and failures compare as one string. The expectations show a null
// or empty full name leaves just the login, 401 and 403 reject the token whatever the body, and
// other statuses echo the body or nothing when it is absent.
TEST(Login, CheckResponses) {
    const std::string base = "https://acme.example.com";
    // The check address is the base followed by the users/me path and a `fields` query naming
    // login and full name.
    const std::string url = auth::login::check_url(base);
    EXPECT_EQ(url, "https://acme.example.com/api/users/me?fields=login,fullName");
    struct Case {
        auth::login::CheckResponse response;
        std::string result;
    };
    // Parse errors carry the column where reading stopped: `{"fullName":"Jane"}` is 19 characters,
    // so the missing `login` is reported at its closing brace, column 19; `["jane"]` ends at
    // column 8; the second `"login"` key of the duplicate case ends at column 23.
    const Case cases[] = {
        {{200, "200 OK", R"({"login":"jane","fullName":"Jane Doe","id":"1-1"})", ""}, "jane (Jane Doe)"},
        {{200, "200 OK", R"({"login":"jane","fullName":null})", ""}, "jane"},
        {{203, "203 Non-Authoritative Information", R"({"login":"jane","fullName":""})", ""}, "jane"},
        {{200, "200 OK", R"({"fullName":"Jane"})", ""},
         "error: parse " + url + " response: missing field `login` at line 1 column 19"},
        {{200, "200 OK", R"(["jane"])", ""},
         "error: parse " + url + " response: invalid type: sequence, expected struct Me at line 1 column 8"},
        {{200, "200 OK", R"({"login":"jane","login":"joe"})", ""},
         "error: parse " + url + " response: duplicate field `login` at line 1 column 23"},
        {{200, "200 OK", std::nullopt, "connection reset"}, "error: parse " + url + " response: connection reset"},
        {{401, "401 Unauthorized", "ignored", ""},
         "error: token rejected by " + base + " (HTTP 401 Unauthorized); not saved"},
        {{403, "403 Forbidden", std::nullopt, ""},
         "error: token rejected by " + base + " (HTTP 403 Forbidden); not saved"},
        {{500, "500 Internal Server Error", "boom", ""},
         "error: unexpected response from " + base + " (HTTP 500 Internal Server Error): boom"},
        {{404, "404 Not Found", std::nullopt, "x"},
         "error: unexpected response from " + base + " (HTTP 404 Not Found): "},
    };
    // Only `Error` is caught, so any other exception fails the whole test rather than a single
    // case.
    for (const auto& c : cases) {
        std::string got;
        try {
            const auto me = auth::login::interpret_check_response(base, c.response);
            got = auth::display_name(me.login, me.full_name);
        } catch (const Error& e) {
            // `one_line` joins the error's chain into one line, which is what the expected strings
            // spell out.
            got = "error: " + e.one_line();
        }
        EXPECT_EQ(got, c.result);
    }
}

// An https address of a plain-http server fails the TLS greeting with
// OpenSSL's "wrong version number", which says nothing of the likely cause;
// the login's check says it as the tracker client does.
TEST(LoginCheck, HttpsToAPlainHttpServerHintsAtTheScheme) {
    // Lenient, because the TLS greeting arrives at the fake as a malformed HTTP request and must
    // not trip its own checks.
    vorn::testing::FakeTracker tracker(0,
                                       vorn::testing::Strictness::Lenient);  // the TLS greeting is a bad request to it
    const std::string base = "https://" + tracker.url().substr(7);
    try {
        // `check_token` must throw here; reaching the next line records a failure.
        auth::login::check_token(base, Secret("tok"));
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        // The outer message names the request, and the last chain entry holds the TLS library's
        // text with the scheme hint appended.
        EXPECT_EQ(e.message(), "GET " + auth::login::check_url(base));
        EXPECT_NE(e.chain().back().find("wrong version number"), std::string::npos) << e.one_line();
        EXPECT_TRUE(e.chain().back().ends_with(" (is the server plain http?)")) << e.one_line();
    }
}

// The token stays on this machine only on a loopback host; anything else
// over http:// is reported with the host it would reach.
TEST(Login, ClearTextHostOfPlainHttpToAnotherMachine) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"http://127.0.0.1:8080", std::nullopt},
        {"http://127.255.3.4", std::nullopt},
        {"HTTP://LocalHost:80/yt", std::nullopt},
        {"http://localhost.", std::nullopt},
        {"http://[::1]:8080", std::nullopt},
        {"http://[::ffff:127.0.0.1]", std::nullopt},
        {"http://user@127.0.0.1", std::nullopt},
        {"https://tracker.example.com", std::nullopt},
        {"https://10.0.0.1", std::nullopt},
        {"http://tracker.example.com/youtrack", "tracker.example.com"},
        {"http://128.0.0.1", "128.0.0.1"},
        {"http://[::2]", "[::2]"},
        {"http://localhost.example.com", "localhost.example.com"},
        // Looks local to a careless prefix check; is not.
        {"http://127.0.0.1.example.com", "127.0.0.1.example.com"},
        {"http://localhost@evil.example.com", "evil.example.com"},
        {"http://", "http://"},
    };
    for (const auto& [url, host] : cases) {
        EXPECT_EQ(auth::login::clear_text_host(url), host) << url;
    }
}

// Each case seeds fresh instance files named "config-<name>.yml" with "url: <name>" and an
// optional raw "config.yml" pointer, runs one command, then compares its output and the store's
// state afterwards.
TEST(InstanceCommands, ListUseLogout) {
    using Run = std::function<void(std::ostream&, const vorn::Env&)>;
    // Renders only the first two columns, joined by commas, so expected list outputs read as
    // "DEFAULT,NAME" rows; it needs every header and row to have at least two cells.
    const auto table = [](std::ostream& out, const std::vector<std::string>& header,
                          const std::vector<std::vector<std::string>>& rows) {
        out << header[0] << "," << header[1] << "\n";
        for (const auto& r : rows) out << r[0] << "," << r[1] << "\n";
    };
    // The outer lambda captures `table` by reference; the returned closure copies both `table` and
    // `json`, so it stays valid after `list` returns.
    const auto list = [&](bool json) -> Run {
        return [=](std::ostream& out, const vorn::Env& env) { auth::list::run(json, out, table, env); };
    };
    const auto use = [](std::string name, bool dry, bool quiet) -> Run {
        return [=](std::ostream& out, const vorn::Env& env) { auth::use_cmd::run(name, dry, quiet, out, env); };
    };
    const auto logout = [](std::optional<std::string> name, bool force, bool dry, bool quiet) -> Run {
        return [=](std::ostream& out, const vorn::Env& env) { auth::logout::run(name, force, dry, quiet, out, env); };
    };
    // The sorted state of the `a` and `b` instance files, used as the prefix of expected states
    // that add a pointer.
    const std::string two = "config-a.yml=url: a\n;config-b.yml=url: b\n;";
    struct Case {
        const char* name;
        std::vector<std::string> instances;
        // Written verbatim as "config.yml" when set, so a deliberately broken pointer such as
        // "[x]" can be seeded.
        const char* pointer;  // null: none
        Run run;
        std::string output;       // printed text, then "error: ..." if it failed
        // The `same` marker compares against the snapshot taken before the run instead of a
        // literal state.
        std::string state_after;  // null-equivalent "same": unchanged
    };
    const std::string same = "<same>";
    // The expectations show that list sorts names and marks the default with "*", while a pointer
    // to a missing instance marks none. Dry runs and refusals leave the store untouched, and use
    // overwrites a broken pointer. Logout refuses the default even under dry run unless forced,
    // and forcing it removes the pointer file. The name is checked only once a matching file
    // exists.
    const Case cases[] = {
        {"list without folder",
         {},
         nullptr,
         list(false),
         "No instances. Run `vorn auth login --base-url <url>`.\n",
         same},
        {"list json without folder", {}, nullptr, list(true), "[]\n", same},
        {"list marks the default", {"b", "a"}, "default: b\n", list(false), "DEFAULT,NAME\n,a\n*,b\n", same},
        {"list json",
         {"a", "b"},
         "default: b\n",
         list(true),
         "[\n  {\n    \"name\": \"a\",\n    \"default\": false\n  },\n  {\n    \"name\": \"b\",\n    \"default\": "
         "true\n  }\n]\n",
         same},
        {"list with a stale pointer", {"a"}, "default: gone\n", list(false), "DEFAULT,NAME\n,a\n", same},
        {"list with a broken pointer", {"a"}, "[x]\n", list(false), "error: read default: parse", same},
        {"use",
         {"a", "b"},
         "default: a\n",
         use("b", false, false),
         "Default instance is now 'b'.\n",
         two + "config.yml=default: b\n;"},
        {"use quiet", {"a", "b"}, nullptr, use("b", false, true), "", two + "config.yml=default: b\n;"},
        {"use dry run",
         {"a"},
         nullptr,
         use("a", true, false),
         "DRY-RUN: would set default instance to 'a' (write {store}/config.yml)\n",
         same},
        {"use dry run quiet", {"a"}, nullptr, use("a", true, true), "", same},
        {"use replaces a broken pointer",
         {"a"},
         "[x]\n",
         use("a", false, true),
         "",
         "config-a.yml=url: a\n;config.yml=default: a\n;"},
        {"use unknown",
         {"a"},
         nullptr,
         use("zz", true, false),
         "error: instance 'zz' does not exist; run `vorn auth login --base-url <url>` first or `vorn auth list` to "
         "see what's available",
         same},
        {"logout non-default",
         {"a", "b"},
         "default: a\n",
         logout("b", false, false, false),
         "Removed instance 'b'.\n",
         "config-a.yml=url: a\n;config.yml=default: a\n;"},
        {"logout default refused",
         {"a", "b"},
         "default: a\n",
         logout(std::nullopt, false, false, false),
         "error: 'a' is the default instance; switch the default with `vorn auth use <other>` first or pass "
         "`--force`",
         same},
        {"logout default refused under dry run",
         {"a"},
         "default: a\n",
         logout("a", false, true, false),
         "error: 'a' is the default instance; switch the default with `vorn auth use <other>` first or pass "
         "`--force`",
         same},
        {"logout default forced",
         {"a", "b"},
         "default: a\n",
         logout(std::nullopt, true, false, false),
         "Removed instance 'a'.\n(Was the default; no instance is currently default.)\n",
         "config-b.yml=url: b\n;"},
        {"logout dry run",
         {"a", "b"},
         "default: a\n",
         logout("a", true, true, false),
         "DRY-RUN: would delete {store}/config-a.yml and clear the default pointer\n",
         same},
        {"logout quiet", {"a", "b"}, nullptr, logout("a", false, false, true), "", "config-b.yml=url: b\n;"},
        {"logout without name or default",
         {"a"},
         nullptr,
         logout(std::nullopt, false, false, false),
         "error: no instance name supplied and no default set; pass a name or run `vorn auth list`",
         same},
        {"logout unknown",
         {"a"},
         nullptr,
         logout("zz", false, false, false),
         "error: instance 'zz' does not exist",
         same},
        {"logout checks the name once the file exists",
         {"Zed"},
         nullptr,
         logout("Zed", false, false, false),
         "error: instance name must start with a lowercase letter: 'Zed'",
         same},
    };
    // A fresh `Home` per case keeps files written by one case out of the next.
    for (const auto& c : cases) {
        Home home;
        for (const auto& name : c.instances)
            write_text(home.store / ("config-" + name + ".yml"), "url: " + name + "\n");
        if (c.pointer) write_text(home.store / "config.yml", c.pointer);
        // Taken after seeding, so `same` means the command itself changed nothing.
        const std::string before = home.state();
        std::ostringstream out;
        try {
            c.run(out, home.env);
        } catch (const Error& e) {
            out << "error: " << e.one_line();
        }
        std::string expected = c.output;
        // Only the first "{store}" is replaced; each expected output contains it at most once.
        if (const auto at = expected.find("{store}"); at != std::string::npos)
            expected.replace(at, 7, home.store.string());
        // Outputs ending in "parse" are checked as a prefix, because the parser's detail follows;
        // `rfind(expected, 0) == 0` is a starts-with test.
        if (expected.ends_with("parse")) EXPECT_EQ(out.str().rfind(expected, 0), 0u) << c.name << ": " << out.str();
        else EXPECT_EQ(out.str(), expected) << c.name;
        EXPECT_EQ(home.state(), c.state_after == same ? before : c.state_after) << c.name;
    }
}

// Verify gets the user from an injected fetcher: `ok` records each address and token it is called
// with, and `refused` throws as a rejected token would. The test checks the text, quiet and JSON
// outputs, that an instance with an empty token fails before any fetch, and how a fetch error is
// wrapped.
TEST(InstanceCommands, Verify) {
    Home home;
    write_text(home.store / "config-work.yml", "url: https://w.example.com\ntoken: tok\n");
    write_text(home.store / "config-empty.yml", "url: https://e.example.com\ntoken: ''\n");
    write_text(home.store / "config.yml", "default: work\n");
    // `ordered_json` keeps insertion order, so the JSON output lists the user's keys in exactly
    // this order.
    const nlohmann::ordered_json user = {
        {"id", "1-2"}, {"login", "jane"}, {"fullName", "Jane Doe"}, {"email", "j@x"}, {"banned", false}};
    std::vector<std::string> fetched;
    const auto ok = [&](const std::string& url, std::string_view token) {
        fetched.push_back(url + "|" + std::string(token));
        return user;
    };
    const auto refused = [&](const std::string&, std::string_view) -> nlohmann::ordered_json {
        throw Error("HTTP 401 Unauthorized from https://w.example.com/api/users/me: denied");
    };
    const auto run = [&](bool json, bool quiet, std::optional<std::string> instance,
                         const commands::auth::verify::UserFetcher& fetch) {
        std::ostringstream out;
        try {
            auth::verify::run(json, quiet, {}, instance, fetch, out, home.env);
        } catch (const Error& e) {
            out << "error: " << e.one_line();
        }
        return out.str();
    };
    EXPECT_EQ(run(false, false, {}, ok),
              "OK: authenticated as jane (Jane Doe) on https://w.example.com (instance 'work').\n");
    // Quiet text output prints nothing, yet the fetch still happens, which is why the count below
    // reaches 3.
    EXPECT_EQ(run(false, true, {}, ok), "");
    // With `json` set, output is printed even though `quiet` is also set.
    EXPECT_EQ(
        run(true, true, {}, ok),
        "{\n  \"ok\": true,\n  \"instance\": \"instance 'work'\",\n  \"user\": {\n    \"id\": \"1-2\",\n    "
        "\"login\": \"jane\",\n    \"fullName\": \"Jane Doe\",\n    \"email\": \"j@x\",\n    \"banned\": false\n  "
        "}\n}\n");
    // Three calls, one per successful run above; the first shows the default instance's URL and
    // token being passed.
    EXPECT_EQ(fetched.size(), 3u);
    EXPECT_EQ(fetched[0], "https://w.example.com|tok");
    EXPECT_EQ(run(false, false, "empty", ok),
              "error: url and token must be set; run 'vorn auth login --base-url <url>'");
    // Still 3: the empty token is rejected without calling the fetcher.
    EXPECT_EQ(fetched.size(), 3u);
    EXPECT_EQ(run(false, false, {}, refused),
              "error: verify token against /api/users/me: HTTP 401 Unauthorized from "
              "https://w.example.com/api/users/me: denied");
}

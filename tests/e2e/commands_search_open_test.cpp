// `vorn search` and `vorn open` through the built binary.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "commands_support.hpp"

using namespace vorn::testing;
namespace fs = std::filesystem;

TEST(SearchCommand, WordsBecomeOneSearchTextAndIssuesPrintOnePerLine) {
    struct Case {
        std::vector<std::string> args;
        std::string first_target;
        std::string out;
    };
    const std::vector<Case> cases = {
        // One empty word: an empty search text; the fake then matches everything.
        {{""}, "/api/issues?" + kSearchFields + "&query=&$top=100&$skip=0", "X-10\tTenth\nX-9\tNinth\nA-1\tFirst\n"},
        {{"#Unresolved", "Type:", "Bug"},
         "/api/issues?" + kSearchFields + "&query=%23Unresolved%20Type%3A%20Bug&$top=100&$skip=0",
         "X-10\tTenth\n"},
        {{"--top", "2", "n"}, "/api/issues?" + kSearchFields + "&query=n&$top=2", "X-10\tTenth\nX-9\tNinth\n"},
        {{"a", "b"}, "/api/issues?" + kSearchFields + "&query=a%20b&$top=100&$skip=0", "No issues match `a b`.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first_target);
        TrackerHome t(three_issues());
        std::vector<std::string> args{"search"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = t.run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        const auto targets = t.targets();
        ASSERT_FALSE(targets.empty());
        EXPECT_EQ(targets.front(), c.first_target);
        // Each issue found gets its sprints read; all on one connection.
        EXPECT_EQ(targets.size(),
                  1 + (c.out.starts_with("No issues") ? 0 : std::count(c.out.begin(), c.out.end(), '\n')));
        EXPECT_EQ(t.tracker.connection_count(), 1u);
    }
}

TEST(SearchCommand, JsonFormAndErrors) {
    TrackerHome t(three_issues());
    RunResult r = t.run({"search", "--json", "Tenth"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(
        r.out.starts_with("[\n  {\n    \"idReadable\": \"X-10\",\n    \"summary\": \"Tenth\",\n"
                          "    \"description\": \"\",\n    \"customFields\": [\n"))
        << r.out;
    EXPECT_NE(r.out.find("    \"sprints\": [\n      {\n        \"id\": \"109-1\",\n        \"name\": \"Sprint 1\","),
              std::string::npos)
        << r.out;
    EXPECT_TRUE(r.out.ends_with("  }\n]\n"));

    r = t.run({"search", "--json", "nothing-like-this"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "[]\n");

    t.tracker.script("GET", "/api/issues", {Reply::text(400, "cannot parse")});
    r = t.run({"search", "x"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: search\n\nCaused by:\n    HTTP 400 from " + t.tracker.url() + "/api/issues?" +
                         kSearchFields + "&query=x&$top=100&$skip=0: cannot parse\n");
    EXPECT_EQ(r.out, "");
}

TEST(OpenCommand, PrintsTheAddressFromTheUrlAlone) {
    struct Case {
        std::string url;
        std::string token;
        std::string id;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"https://tracker.example.com//", "tok", "DEMO-1", "https://tracker.example.com/issue/DEMO-1\n"},
        {"https://tracker.example.com", "", "X-2", "https://tracker.example.com/issue/X-2\n"},  // no token needed
        {"///", "", "X-3", "/issue/X-3\n"},
        {"https://t.example", "tok", " a b/?#", "https://t.example/issue/ a b/?#\n"},  // the id as typed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        TempHome home;
        home.write_instance("work", c.url, c.token);
        home.set_default("work");
        const RunResult r = home.run({"open", c.id});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
    }

    TempHome home;
    home.write_instance("work", "", "tok");
    home.set_default("work");
    const RunResult r = home.run({"open", "X-1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: url not set; run 'vorn auth login --base-url <url>'\n");
    EXPECT_EQ(r.out, "");
}

TEST(OpenCommand, BrowserGetsTheAddressAsOneArgumentWithoutAShell) {
    TempHome home;
    home.write_instance("work", "https://tracker.example.com/", "tok");
    home.set_default("work");
    // Stand-in openers that record their arguments, one per line, then what
    // their standard input, output and error are, in a file named after
    // themselves. They name their tools by path: the runs' PATH holds only
    // the stand-ins.
    const fs::path bin = home.home() / "bin";
    const auto opener = [&](const std::string& name) {
        const fs::path record = home.home() / ("opened-by-" + name);
        const fs::path script = home.write_file(
            "bin/" + name,
            "#!/bin/sh\nstreams=$(/bin/readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2)\n"
            "{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done; printf '%s\\n' \"$streams\"; } > '" +
                record.string() + ".tmp'\n/bin/mv '" + record.string() + ".tmp' '" + record.string() + "'\n");
        fs::permissions(script, fs::perms::owner_all);
        return record;
    };
    opener("xdg-open");
    opener("sensible-browser");
    opener("my-browser");
    const fs::path only_fallback = home.home() / "only-fallback";
    fs::create_directories(only_fallback);
    fs::copy_file(bin / "sensible-browser", only_fallback / "sensible-browser");

    // Quotes, blanks and command substitutions in the address stay inert.
    const std::string id = "X-1;touch $HOME/pwned `id` $(touch $HOME/pwned2) \"q\" 'r'";
    const std::string address = "https://tracker.example.com/issue/" + id;
    struct Case {
        std::optional<std::string> browser;
        std::string path;
        std::string used;
    };
    const std::vector<Case> cases = {
        {std::nullopt, bin.string(), "xdg-open"},
        {std::nullopt, only_fallback.string(), "sensible-browser"},
        // BROWSER comes first: a name found on PATH, or a list whose first
        // entry cannot start.
        {"my-browser", bin.string(), "my-browser"},
        {"/no/such/browser::" + (bin / "my-browser").string(), bin.string(), "my-browser"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.browser.value_or("(no BROWSER)") + " " + c.used);
        const fs::path record = home.home() / ("opened-by-" + c.used);
        fs::remove(record);
        const RunResult r = home.run({"open", "--browser", id}, with_env({{"PATH", c.path}, {"BROWSER", c.browser}}));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, address + "\n");
        // The opener is not waited for: wait for what it records. It keeps
        // no hold on vorn's output (a pipe's reader would wait for it to end)
        // nor on its input; its diagnostics go where vorn's do (the file the
        // run captures standard error in).
        ASSERT_TRUE(vorn::testing::wait_until([&] { return fs::exists(record); }));
        EXPECT_EQ(read_text(record),
                  address + "\n/dev/null\n/dev/null\n" + (home.home() / ".run/stderr").string() + "\n");
    }
    EXPECT_FALSE(fs::exists(home.home() / "pwned"));
    EXPECT_FALSE(fs::exists(home.home() / "pwned2"));

    // Nothing to start: the error names the address, what was tried and the
    // way out; nothing is printed.
    const fs::path empty = home.home() / "empty";
    fs::create_directories(empty);
    const std::string way_out = "; install xdg-utils, or set BROWSER to the program of your browser\n";
    const std::string not_a_program = home.write_file("not-a-program", "text\n").string();
    const std::vector<std::pair<std::optional<std::string>, std::string>> missing_cases = {
        {std::nullopt, "tried xdg-open, sensible-browser (No such file or directory (os error 2))"},
        // A value with blanks is one program name, never a command line.
        {"my-browser --new-window",
         "tried my-browser --new-window, xdg-open, sensible-browser (No such file or directory (os error 2))"},
        {not_a_program, "tried " + not_a_program +
                            " (Permission denied (os error 13)), xdg-open (No such file or directory (os error 2)), "
                            "sensible-browser (No such file or directory (os error 2))"},
    };
    for (const auto& [browser, tried] : missing_cases) {
        SCOPED_TRACE(tried);
        const RunResult missing = home.run({"open", "--browser", "X-2"},
                                           with_env({{"PATH", empty.string()}, {"BROWSER", browser}}));
        EXPECT_EQ(missing.status, 1);
        EXPECT_EQ(missing.err,
                  "Error: spawn start https://tracker.example.com/issue/X-2\n\nCaused by:\n"
                  "    no browser could be started: " +
                      tried + way_out);
        EXPECT_EQ(missing.out, "");
    }
}

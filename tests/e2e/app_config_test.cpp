// `config show`, `config view` and `config set` through the built binary, on
// an instance and on a --config file.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/run_vorn.hpp"

namespace fs = std::filesystem;
using vorn::testing::mode_of;
using vorn::testing::read_text;
using vorn::testing::RunResult;
using vorn::testing::TempHome;

// The instance also stores a colour key that neither listing shows. `show` prints four labelled
// lines in a fixed order with the token masked. `view` prints the known keys in its own order,
// default_sprint before board_name, with the token in full.
TEST(AppConfig, ShowMasksTheTokenAndViewPrintsTheKnownKeysInFull) {
    TempHome home;
    home.write_instance("work", "https://t.example.com", "perm:abcdefgh1234",
                        "board_name: Team board\ndefault_sprint: Sprint 7\ncolour: blue\n");
    home.set_default("work");

    RunResult r = home.run({"config", "show"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "YouTrack URL: https://t.example.com\nAPI Token: perm...1234\nDefault Board: Team board\n"
              "Default Sprint: Sprint 7\n");

    struct Mask {
        std::string token;
        std::string shown;
    };
    // Traced from the expected text: "123456789" (nine characters) keeps its first four and last
    // four around "...". "12345678" (eight) becomes eight asterisks. An empty token prints nothing
    // after the label.
    for (const Mask& m : std::vector<Mask>{{"123456789", "1234...6789"},
                                           {"12345678", "********"},
                                           {"", ""},
                                           {"\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f"
                                            "abcdef",
                                            "\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f...cdef"}}) {
        SCOPED_TRACE(m.token);
        // Each case rewrites the same "mask" instance, so only the current token is on disk when
        // `show` runs.
        home.write_instance("mask", "u", m.token);
        r = home.run({"config", "show", "--instance", "mask"});
        ASSERT_EQ(r.status, 0) << r.err;
        // Only the token line is checked, framed by newlines so that a longer line merely
        // containing the expected text does not match.
        EXPECT_NE(r.out.find("\nAPI Token: " + m.shown + "\n"), std::string::npos) << r.out;
    }

    r = home.run({"config", "view"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "url: https://t.example.com\ntoken: perm:abcdefgh1234\ndefault_sprint: Sprint 7\n"
              "board_name: Team board\n");
}

TEST(AppConfig, SetSavesBackToItsSourceIgnoringQuietAndDryRun) {
    TempHome home;
    // The instance starts with board_name only; the later steps add default_sprint and then remove
    // board_name.
    const fs::path instance = home.write_instance("work", "https://t.example.com", "tok", "board_name: Old\n");
    home.set_default("work");
    const fs::path file = home.write_file("single.yml", "url: https://f.example.com\ntoken: ftok\n");

    // Both flags come before the command, yet the confirmation is still printed and the file is
    // still rewritten. With no --instance, the default "work" is the target.
    RunResult r = home.run({"-q", "--dry-run", "config", "set", "sprint", "Sprint 8"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Set sprint in instance 'work'\n");
    // The new default_sprint line lands between token and the existing board_name, so keys are
    // written in a fixed order, not appended.
    EXPECT_EQ(read_text(instance),
              "url: https://t.example.com\ntoken: tok\ndefault_sprint: Sprint 8\nboard_name: Old\n");
    // The rewrite leaves the instance file readable and writable by its owner only.
    EXPECT_EQ(mode_of(instance), 0600u);

    // An empty value empties the field and drops the key from the file.
    r = home.run({"config", "set", "board", ""});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_text(instance), "url: https://t.example.com\ntoken: tok\ndefault_sprint: Sprint 8\n");

    r = home.run({"config", "set", "board", "X", "--config", file.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // With --config the message names the file path instead of an instance, and that file receives
    // the key.
    EXPECT_EQ(r.out, "Set board in " + file.string() + "\n");
    EXPECT_EQ(read_text(file), "url: https://f.example.com\ntoken: ftok\nboard_name: X\n");
}

TEST(AppConfig, SetRefusesUnknownKeysAndNeverCreatesAFile) {
    TempHome home;
    const fs::path instance = home.write_instance("work", "https://t.example.com", "tok");
    home.set_default("work");
    const std::string before = read_text(instance);
    // "default_sprint" is the key as stored in the file, not a name `set` accepts. "Board" shows
    // that the match is case sensitive.
    for (const std::string key : {"default_sprint", "Board"}) {
        SCOPED_TRACE(key);
        const RunResult r = home.run({"config", "set", key, "X"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "Error: unknown config key: " + key + " (valid: url, token, sprint, board)\n");
        // A refused key leaves the file byte for byte as it was.
        EXPECT_EQ(read_text(instance), before);
    }
    const fs::path missing = home.home() / "none.yml";
    const RunResult r = home.run({"config", "set", "url", "https://x", "--config", missing.string()});
    EXPECT_EQ(r.status, 1);
    // rfind at position 0 only checks that the message starts with this text, since more follows
    // it.
    EXPECT_EQ(r.err.rfind("Error: config file not found at " + missing.string(), 0), 0u) << r.err;
    // A --config path that does not exist makes `set` fail rather than create the file.
    EXPECT_FALSE(fs::exists(missing));
}

TEST(AppConfig, ActiveConfigurationIsChosenByConfigThenInstanceThenTheDefault) {
    TempHome home;
    // The three URLs differ only by the instance name, so the first line of `show` tells which one
    // was loaded.
    for (const std::string name : {"a", "b", "c"}) home.write_instance(name, "https://" + name, "t");
    home.set_default("c");
    const fs::path file = home.write_file("single.yml", "url: https://file\ntoken: t\n");
    struct Case {
        std::vector<std::string> args;
        std::map<std::string, std::optional<std::string>> env;
        std::string url;
    };
    // In order: the default "c" alone; VORNCTL_INSTANCE over the default; --instance over
    // VORNCTL_INSTANCE; VORNCTL_CONFIG over --instance; --config over --instance.
    const std::vector<Case> cases = {
        {{}, {}, "https://c"},
        {{}, {{"VORNCTL_INSTANCE", "b"}}, "https://b"},
        {{"--instance", "a"}, {{"VORNCTL_INSTANCE", "b"}}, "https://a"},
        {{"--instance", "a"}, {{"VORNCTL_CONFIG", file.string()}}, "https://file"},
        {{"--config", file.string(), "--instance", "a"}, {}, "https://file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        std::vector<std::string> args{"config", "show"};
        // The case's flags follow the subcommand, so they are accepted in that position too.
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = home.run(args, vorn::testing::with_env(c.env));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.rfind("YouTrack URL: " + c.url + "\n", 0), 0u) << r.out;
    }
}

TEST(AppConfig, SetThroughASymlinkKeepsTheLinkAndReplacesItsTarget) {
    TempHome home;
    const fs::path target = home.write_file("dotfiles/work.yml", "url: https://w\ntoken: t\n");
    // The store directory must exist before the link can be created inside it.
    fs::create_directories(home.store());
    // The instance file is a symlink to a file in another directory.
    fs::create_symlink(target, home.instance_file("work"));
    const RunResult r = home.run({"config", "set", "board", "B", "--instance", "work"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(home.instance_file("work")));
    EXPECT_EQ(read_text(target), "url: https://w\ntoken: t\nboard_name: B\n");
    // Only the target remains beside it: no temporary file is left behind.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(target.parent_path())) ++entries;
    EXPECT_EQ(entries, 1u);
}

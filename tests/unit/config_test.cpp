/*
 * Exercises the configuration layer: reading YAML text into Config, loading from a path with
 * errors that name the file, finding the config home from the environment, choosing the active
 * config among flags, environment variables and the default pointer, saving with owner-only modes
 * and YAML quoting, and the show, set and view commands. The environment is always injected
 * through FakeEnv, so the real process environment plays no part. Each file-touching test works in
 * its own TempDir, and the set test reloads from disk before each step so the steps build on one
 * another.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "commands/config/config_commands.hpp"
#include "config/config.hpp"
#include "support/errors.hpp"
#include "support/files.hpp"
#include "util/error.hpp"

using namespace vorn;
using config::Config;
using config::ConfigSource;
using vorn::testing::error_line;
using vorn::testing::FakeEnv;
using vorn::testing::mode_of;
using vorn::testing::read_text;
using vorn::testing::TempDir;
using vorn::testing::write_text;

namespace {

// The token is printed through expose() so its real text can be compared. The fixed "key="
// separators make empty fields visible, since an empty field would otherwise vanish.
std::string fields(const Config& c) {
    return fmt::format("url={}|token={}|sprint={}|board={}", c.url, c.token.expose(), c.default_sprint, c.board_name);
}

// The login hint that appears inside every "config file not found" message below.
const std::string kNotFound = "please run 'vorn auth login --base-url <url>'";

}  // namespace

// Values are kept as text: "0012345" keeps its zeros, and "~" and "null" stay literal strings
// rather than becoming empty. An empty value or '' gives an empty field. Unknown keys, and "URL"
// in another case, are ignored. A duplicate key, a document that is a scalar or a sequence, or a
// non-scalar value for a known key each throw.
TEST(ConfigFile, ReadingRules) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"", "url=|token=|sprint=|board="},
        {"# nothing\n---\n", "url=|token=|sprint=|board="},
        {"url: https://x\ntoken: 0012345\n", "url=https://x|token=0012345|sprint=|board="},
        {"url: ~\ntoken: null\n", "url=~|token=null|sprint=|board="},
        {"url:\ntoken: t\ndefault_sprint: ''\nboard_name: Main board\n", "url=|token=t|sprint=|board=Main board"},
        {"url: u\ntoken: t\nextra: [1, 2]\nURL: other\n", "url=u|token=t|sprint=|board="},
    };
    for (const auto& c : cases) EXPECT_EQ(fields(Config::parse(c.text)), c.expected) << c.text;

    for (const char* bad : {"url: a\nurl: b\n", "just-a-word\n", "- url\n", "token: [a]\n"})
        EXPECT_THROW(Config::parse(bad), Error) << bad;
}

// A missing file and text that is not UTF-8 are both reported as "not found" with the login hint
// and the underlying reason. A duplicate key is reported as a parse error at its line. Anything
// that exists but is not a regular file (a device, a symlink to a device, a FIFO, a folder) is
// named without the hint; the symlink is named by its own path.
TEST(ConfigFile, LoadFailuresNameTheFile) {
    TempDir dir;
    write_text(dir / "dup.yml", "url: a\nurl: b\n");
    write_text(dir / "latin1.yml", "url: caf\xe9\n");
    std::filesystem::create_directories(dir / "folder.yml");
    ASSERT_EQ(::mkfifo((dir / "pipe.yml").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/null", dir / "null.yml");
    struct Case {
        std::string file;
        std::string chain;
    };
    const auto p = [&](const char* f) { return (dir / f).string(); };
    const Case cases[] = {
        {p("none.yml"),
         "config file not found at " + p("none.yml") + ", " + kNotFound + ": No such file or directory (os error 2)"},
        {p("latin1.yml"),
         "config file not found at " + p("latin1.yml") + ", " + kNotFound + ": stream did not contain valid UTF-8"},
        {p("dup.yml"), "parse " + p("dup.yml") + ": duplicate key `url` at line 2 column 1"},
        // There, but no file: logging in would not help, so that is not said.
        {"/dev/null", "/dev/null is not a regular file"},
        {p("null.yml"), p("null.yml") + " is not a regular file"},
        {p("pipe.yml"), p("pipe.yml") + " is not a regular file"},
        {p("folder.yml"), p("folder.yml") + " is not a regular file"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_line([&] { Config::load(c.file); }), c.chain);

    // load_or_default gives empty fields for a missing file without creating it, but still throws
    // on a file it cannot parse.
    EXPECT_EQ(fields(Config::load_or_default(dir / "none.yml")), "url=|token=|sprint=|board=");
    EXPECT_FALSE(std::filesystem::exists(dir / "none.yml"));
    EXPECT_THROW(Config::load_or_default(dir / "dup.yml"), Error);
}

// A non-empty XDG_CONFIG_HOME wins even when relative. An empty one falls back to $HOME/.config,
// and an empty HOME gives the relative ".config". With neither variable set, the result is the
// error "HOME not set".
TEST(ConfigHome, XdgThenHomeThenError) {
    struct Case {
        std::map<std::string, std::string> env;
        const char* expected;
    };
    const Case cases[] = {
        {{{"XDG_CONFIG_HOME", "/x"}, {"HOME", "/h"}}, "/x"},
        {{{"XDG_CONFIG_HOME", ""}, {"HOME", "/h"}}, "/h/.config"},
        {{{"HOME", ""}}, ".config"},
        {{{"XDG_CONFIG_HOME", "relative"}}, "relative"},
        {{}, "HOME not set"},
    };
    for (const auto& c : cases) {
        const auto env = FakeEnv{c.env}.env();
        std::string got;
        try {
            got = config::xdg_config_home(env).string();
        } catch (const Error& e) {
            got = e.one_line();
        }
        EXPECT_EQ(got, c.expected);
    }
}

// Per the cases, the order is: --config, then VORNCTL_CONFIG, then --instance, then
// VORNCTL_INSTANCE, then the pointer file. Names are trimmed and a blank --instance counts as
// absent. A broken pointer fails even a named instance, but not an explicit config path. Here
// names are only refused for '/' or NUL, and a NUL is shown as \0 in the message.
TEST(ActiveConfig, ResolutionOrder) {
    TempDir dir;
    const auto store = dir / "cfg/vornctl";
    write_text(store / "config-work.yml", "url: W\ntoken: tw\n");
    write_text(store / "config-team.yml", "url: T\ntoken: tt\n");
    write_text(dir / "custom.yml", "url: C\ntoken: tc\n");
    const std::string custom = (dir / "custom.yml").string();
    const std::string missing = (store / "config-gone.yml").string();
    const std::string shelf = (store / "config-shelf.yml").string();
    std::filesystem::create_directories(shelf);

    struct Case {
        const char* name;
        const char* pointer;  // null: no pointer file
        std::optional<std::string> config_opt;
        std::optional<std::string> instance_opt;
        std::map<std::string, std::string> env;
        std::string expected;  // "label url" or the error chain
    };
    const std::map<std::string, std::string> xdg = {{"XDG_CONFIG_HOME", (dir / "cfg").string()}};
    // extra is taken by value and the XDG entry is merged into it. insert does not replace
    // existing keys, so a caller's own XDG_CONFIG_HOME would win.
    auto with = [&](std::map<std::string, std::string> extra) {
        extra.insert(xdg.begin(), xdg.end());
        return extra;
    };
    const Case cases[] = {
        {"pointer", "default: work\n", {}, {}, xdg, "instance 'work' W"},
        {"pointer trimmed", "default: '  work '\n", {}, {}, xdg, "instance 'work' W"},
        {"--instance beats pointer", "default: work\n", {}, "team", xdg, "instance 'team' T"},
        {"--instance beats env", nullptr, {}, "work", with({{"VORNCTL_INSTANCE", "team"}}), "instance 'work' W"},
        {"blank --instance lets env decide",
         nullptr,
         {},
         "  ",
         with({{"VORNCTL_INSTANCE", " team "}}),
         "instance 'team' T"},
        {"env beats pointer", "default: work\n", {}, {}, with({{"VORNCTL_INSTANCE", "team"}}), "instance 'team' T"},
        {"--config beats everything", "- broken\n", custom, "team", xdg, custom + " C"},
        {"VORNCTL_CONFIG", "- broken\n", {}, "team", with({{"VORNCTL_CONFIG", custom}}), custom + " C"},
        {"broken pointer fails a named instance",
         "- broken\n",
         {},
         "team",
         xdg,
         "parse " + (store / "config.yml").string() +
             ": invalid type: sequence, expected a mapping at line 1 column 1"},
        {"nothing names one",
         "default: '  '\n",
         {},
         {},
         xdg,
         "no instance configured. Run `vorn auth login --base-url <url>` to create one."},
        {"missing instance file",
         nullptr,
         {},
         "gone",
         xdg,
         "load instance 'gone' from " + missing + ": config file not found at " + missing + ", " + kNotFound +
             ": No such file or directory (os error 2)"},
        {"instance file is a folder",
         nullptr,
         {},
         "shelf",
         xdg,
         "load instance 'shelf' from " + shelf + ": " + shelf + " is not a regular file"},
        {"slash refused",
         nullptr,
         {},
         "../../custom",
         xdg,
         "invalid instance name '../../custom': it must not contain '/' or NUL"},
        {"NUL refused",
         nullptr,
         {},
         {},
         with({{"VORNCTL_INSTANCE", std::string("wo\0rk", 5)}}),
         "invalid instance name 'wo\\0rk': it must not contain '/' or NUL"},
        {"no home", nullptr, {}, "work", {}, "HOME not set"},
    };
    for (const auto& c : cases) {
        // The pointer file is config.yml inside the store. It is reset on every pass so each row
        // sees only its own pointer, or none.
        std::filesystem::remove(store / "config.yml");
        if (c.pointer) write_text(store / "config.yml", c.pointer);
        std::optional<std::filesystem::path> config_path;
        if (c.config_opt) config_path = *c.config_opt;
        std::string got;
        try {
            const auto active = Config::load_active(config_path, c.instance_opt, FakeEnv{c.env}.env());
            // The source label is "instance '<name>'" for instances and the file path for explicit
            // configs, followed by the loaded URL.
            got = active.source.label() + " " + active.config.url;
        } catch (const Error& e) {
            got = e.one_line();
        }
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(ConfigSave, FileFormOwnerOnlyAndSaveToSource) {
    TempDir dir;
    // umask 022 is set so the later 0600 and 0700 checks show that save sets these modes itself,
    // whatever the runner's umask; the old umask is restored after the saves.
    const mode_t old_umask = ::umask(022);
    const auto env = FakeEnv{{{"XDG_CONFIG_HOME", (dir / "cfg").string()}}}.env();
    // Empty url and token fields are still written, as '', while empty sprint and board are left
    // out. Text that YAML would read as another type or would misparse ('123', 'yes', "Team:
    // Core") is single-quoted, and the emoji is written plain.
    Config c = Config::parse("url: ''\ntoken: '123'\n");
    c.save_to(ConfigSource::instance("work"), env);
    const auto file = dir / "cfg/vornctl/config-work.yml";
    EXPECT_EQ(read_text(file), "url: ''\ntoken: '123'\n");
    EXPECT_EQ(mode_of(file), 0600u);
    EXPECT_EQ(mode_of(dir / "cfg"), 0700u);
    EXPECT_EQ(mode_of(dir / "cfg/vornctl"), 0700u);
    EXPECT_EQ(fields(Config::load(file)), "url=|token=123|sprint=|board=");

    c.url = "https://acme.example.com";
    c.board_name = "Team: Core";
    c.default_sprint = "yes";
    c.save(dir / "other.yml");
    EXPECT_EQ(read_text(dir / "other.yml"),
              "url: https://acme.example.com\ntoken: '123'\ndefault_sprint: 'yes'\nboard_name: 'Team: Core'\n");
    c.board_name = "Team 🚀";
    c.save(dir / "other.yml");
    EXPECT_EQ(read_text(dir / "other.yml"),
              "url: https://acme.example.com\ntoken: '123'\ndefault_sprint: 'yes'\nboard_name: Team 🚀\n");
    EXPECT_EQ(Config::load(dir / "other.yml").board_name, "Team 🚀");
    ::umask(old_umask);

    // A folder in the way of the file: "write {}" with the system's reason.
    std::filesystem::create_directories(dir / "busy.yml/x");
    // A folder where the file should go yields "write <path>" with the OS reason and error number.
    EXPECT_EQ(error_line([&] { c.save(dir / "busy.yml"); }),
              "write " + (dir / "busy.yml").string() + ": Is a directory (os error 21)");
    // A file in the way of the folder: "create {}".
    write_text(dir / "flat", "x");
    // A file where a parent folder should be yields a message starting "create <folder>"; only
    // that prefix is checked.
    EXPECT_EQ(error_line([&] { c.save(dir / "flat/sub/c.yml"); }).rfind("create " + (dir / "flat/sub").string(), 0),
              0u);
}

// An empty token shows as empty, a token of up to 8 characters shows as eight asterisks, and a
// longer one keeps its first and last 4 characters around "...". Characters are counted, not
// bytes, so a two-byte character is never split.
TEST(ConfigShow, MasksTheTokenByCharacters) {
    struct Case {
        std::string token;
        std::string shown;
    };
    const Case cases[] = {
        {"", ""},
        {"a", "********"},
        {"12345678", "********"},
        {"123456789", "1234...6789"},
        {"perm:abcdefghijklmnop", "perm...mnop"},
        {"ääääbbbbcc", "ääää...bbcc"},  // 10 two-byte characters, none cut apart
    };
    for (const auto& c : cases) EXPECT_EQ(config::mask_token(c.token), c.shown) << c.token;

    Config conf = Config::parse("url: https://x\ntoken: perm:abcdefghijklmnop\nboard_name: B\n");
    std::ostringstream out;
    // show prints fixed labels with the masked token, and the second check proves the token's
    // middle never reaches the output.
    commands::config::show::run(conf, out);
    EXPECT_EQ(out.str(), "YouTrack URL: https://x\nAPI Token: perm...mnop\nDefault Board: B\nDefault Sprint: \n");
    EXPECT_EQ(out.str().find("abcdefghijkl"), std::string::npos);
}

// Only url, token, sprint and board are accepted, matched case-sensitively. Saving rewrites the
// file with known keys only, so the comment and the "extra" line are gone after the first step. An
// empty sprint drops its line, while an empty url or token is kept as ''. A refused key leaves the
// file unchanged.
TEST(ConfigCommands, SetSavesBackAndViewPrintsKnownKeys) {
    TempDir dir;
    const auto env = FakeEnv{{{"XDG_CONFIG_HOME", (dir / "cfg").string()}}}.env();
    const auto file = dir / "cfg/vornctl/config-work.yml";
    write_text(file, "# mine\nurl: https://x\ntoken: t0k\nextra: kept?\ndefault_sprint: S1\n");

    struct Step {
        const char* key;
        const char* value;
        std::string printed_or_error;
        std::string file_after;
    };
    const Step steps[] = {
        {"board", "Core", "Set board in instance 'work'\n",
         "url: https://x\ntoken: t0k\ndefault_sprint: S1\nboard_name: Core\n"},
        {"sprint", "", "Set sprint in instance 'work'\n", "url: https://x\ntoken: t0k\nboard_name: Core\n"},
        {"token", "new", "Set token in instance 'work'\n", "url: https://x\ntoken: new\nboard_name: Core\n"},
        {"url", "", "Set url in instance 'work'\n", "url: ''\ntoken: new\nboard_name: Core\n"},
        {"default_sprint", "X", "unknown config key: default_sprint (valid: url, token, sprint, board)",
         "url: ''\ntoken: new\nboard_name: Core\n"},
        {"Board", "X", "unknown config key: Board (valid: url, token, sprint, board)",
         "url: ''\ntoken: new\nboard_name: Core\n"},
        // An empty token is saved as an empty text (it once crashed the YAML writer).
        {"token", "", "Set token in instance 'work'\n", "url: ''\ntoken: ''\nboard_name: Core\n"},
    };
    for (const auto& s : steps) {
        // The config is reloaded from disk on each step, so every step starts from the file the
        // previous step saved.
        auto active = Config::load_active({}, std::string("work"), env);
        std::ostringstream out;
        try {
            commands::config::set::run(s.key, s.value, active.config, active.source, out, env);
        } catch (const Error& e) {
            out << e.one_line();
        }
        EXPECT_EQ(out.str(), s.printed_or_error) << s.key;
        EXPECT_EQ(read_text(file), s.file_after) << s.key;
    }

    // With --config the label is the path.
    write_text(dir / "c.yml", "url: u\ntoken: t\nother: 1\n");
    // With an explicit path, set saves to that file and names it in its message. view prints only
    // the known keys, so "other" is dropped.
    auto active = Config::load_active(dir / "c.yml", std::string("work"), env);
    std::ostringstream set_out, view_out;
    commands::config::set::run("board", "X", active.config, active.source, set_out, env);
    EXPECT_EQ(set_out.str(), "Set board in " + (dir / "c.yml").string() + "\n");
    commands::config::view::run(active.config, view_out);
    EXPECT_EQ(view_out.str(), "url: u\ntoken: t\nboard_name: X\n");
}

// The program against a tracker that answers to harm it and a machine that
// cannot take its output, through the built binary.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "commands_support.hpp"
#include "util/terminal.hpp"

using namespace vorn::testing;

namespace {

// What a hostile summary may hold: a terminal retitle and bell, a carriage
// return that hides what came before, a forged second record, a right-to-left
// override and a C1 control.
const std::string kHostile =
    "Real\x1b]0;owned\x07\rFAKE\nX-99\tforged \xe2\x80\xae"
    "txt\xc2\x9b"
    "2J";

// A byte or character in `text` that a terminal would act on; tabs and line
// breaks are layout.
std::string first_raw_control(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if ((b < 0x20 && b != '\n' && b != '\t') || b == 0x7f)
            return "byte " + std::to_string(b) + " at " + std::to_string(i);
        if (b == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9f)
            return "C1 at " + std::to_string(i);
        if (text.compare(i, 3, "\xe2\x80\xae") == 0) return "bidi override at " + std::to_string(i);
    }
    return "";
}

// three_issues() with X-10's summary, the first sprint's name, the user's
// full name, a second board's name, a link type's wordings and an attachment's
// name hostile.
TrackerData hostile_data() {
    TrackerData d;
    d.me = "jane";
    d.sprints_carry_is_current = true;  // the sprint listings mark the current one
    d.users = {{"1-1", "jane", "Jane\nDoe", "jane@example.com", false}};
    d.boards = {
        {"108-1", "Main", {}, {{"109-1", "Sprint\x1b[8m hidden\nforged", "", std::nullopt, std::nullopt, true, false}}},
        {"108-2", "Team\nB", {}, {{"109-2", "Two", "", std::nullopt, std::nullopt, true, false}}}};
    d.link_types = {{"114-9", "Evil", "relates\nforged", "is\nforged by", true}};
    d.attachments = {{"117-9", "X-10", "Real\nforged.txt", "text/plain", "abc", 0, "jane"}};
    d.add_issue(make_issue("X-10", kHostile, "Bug", "Open", &d.users[0], 90, 30, {"109-1"}));
    d.add_issue(make_issue("X-9", "Ninth", "", "In Progress", &d.users[0], 0, 0, {}));
    return d;
}

}  // namespace

TEST(HostileTracker, TrackerTextReachesTheTerminalEscapedInEveryHumanReadableOutput) {
    TrackerHome t(hostile_data());
    const std::string shown = "Real\\u{1b}]0;owned\\u{7}\\rFAKE";
    struct Case {
        std::vector<std::string> args;
        std::string expected;  // a piece the output must hold
    };
    const std::vector<Case> cases = {
        // One record, one line: the forged row stays inside its field.
        {{"search", "x"}, "X-10\t" + shown + "\\nX-99\\tforged \\u{202e}txt\\u{9b}2J\nX-9\tNinth\n"},
        {{"list"}, shown},
        {{"issue", "inspect", "X-10"}, "X-10: " + shown + "\\nX-99\\tforged"},
        {{"sprint", "list", "--board", "Main"}, "* Sprint\\u{1b}[8m hidden\\nforged [current]\n"},
        {{"issue", "sprint", "show", "X-10"}, "* Sprint\\u{1b}[8m hidden\\nforged [current]\n"},
        {{"sprint", "current", "--board", "Main"}, ": Sprint\\u{1b}[8m hidden\\nforged\n"},
        {{"user", "me"}, "jane (Jane\\nDoe)\n"},
        {{"auth", "verify"}, "authenticated as jane (Jane\\nDoe) on "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        const RunResult r = t.run(c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(first_raw_control(r.out), "") << r.out;
        EXPECT_NE(r.out.find(c.expected), std::string::npos) << r.out;
    }

    // The table's frame stays straight around the escaped text.
    const RunResult table = t.run({"list"});
    std::size_t start = 0, width = 0;
    while (start < table.out.size()) {
        const auto nl = table.out.find('\n', start);
        const std::string line = table.out.substr(start, nl - start);
        start = nl + 1;
        if (!line.starts_with("|") && !line.starts_with("+")) continue;
        if (width == 0) width = vorn::terminal::display_width(line);
        EXPECT_EQ(vorn::terminal::display_width(line), width) << line;
    }
}

// The status lines of the commands that change things, and their dry-run
// lines, keep a name from the tracker on its line. Run in order: the unlink
// undoes the link.
TEST(HostileTracker, StatusLinesKeepTrackerNamesOnTheirLine) {
    TrackerHome t(hostile_data());
    const std::string sprint = "Sprint\x1b[8m hidden\nforged";
    const std::string sprint_shown = "Sprint\\u{1b}[8m hidden\\nforged";
    const auto upload = t.home.write_file("upload.txt", "abc");
    t.tracker.script("POST", "/api/issues/X-10/attachments",
                     {Reply::json(
                         R"([{"id":"117-10","name":"Real\nforged.txt","size":3,"$type":"IssueAttachment"}])")});
    struct Case {
        std::vector<std::string> args;
        std::string expected;  // how the output starts
    };
    const std::vector<Case> cases = {
        {{"--dry-run", "issue", "link", "X-10", "X-9", "--type", "Evil"},
         "DRY-RUN: would link X-10 with `relates\\nforged X-9`.\n"},
        {{"issue", "link", "X-10", "X-9", "--type", "Evil"}, "Linked X-10 relates\\nforged X-9.\n"},
        {{"--dry-run", "issue", "unlink", "X-10", "X-9", "--type", "Evil"},
         "DRY-RUN: would unlink X-10 with `remove relates\\nforged X-9`.\n"},
        {{"issue", "unlink", "X-10", "X-9", "--type", "Evil"}, "Unlinked X-10 relates\\nforged X-9.\n"},
        {{"issue", "attachment", "add", "X-10", upload.string()}, "Attached Real\\nforged.txt to X-10.\n"},
        // Saved under the tracker's name, in the home folder.
        {{"issue", "attachment", "get", "X-10", "Real\nforged.txt"},
         "Saved Real\\nforged.txt (3 bytes) to Real\\nforged.txt.\n"},
        {{"sprint", "list", "--board", "Team\nB"}, "Sprints in board 'Team\\nB':\n"},
        {{"sprint", "current", "--board", "Team\nB"}, "Current sprint for board 'Team\\nB': Two\n"},
        {{"--dry-run", "sprint", "create", "--board", "Team\nB", "--name", "Three"},
         "DRY-RUN: would create sprint 'Three' on board 'Team\\nB'.\nPOST /api/agiles/108-2/sprints"},
        {{"sprint", "create", "--board", "Team\nB", "--name", "Three"},
         "Created sprint 'Three' on board 'Team\\nB'.\n"},
        {{"--dry-run", "sprint", "update", sprint, "--board", "Main", "--start", "2026-01-05"},
         "DRY-RUN: would update sprint '" + sprint_shown + "' on board 'Main'.\nPOST /api/agiles/108-1/sprints/109-1"},
        {{"sprint", "update", sprint, "--board", "Main", "--start", "2026-01-05"},
         "Updated sprint '" + sprint_shown + "' on board 'Main'.\n"},
        // Without --sprint the board's current sprint, named by the tracker.
        {{"issue", "sprint", "set", "X-9", "--board", "Main"},
         "Sprint updated for X-9 -> " + sprint_shown + " (Main).\n"},
    };
    RunOptions in_home;
    in_home.cwd = t.home.home();
    for (const auto& c : cases) {
        SCOPED_TRACE(vorn::terminal::one_line(fmt::format("{}", fmt::join(c.args, " "))));
        const RunResult r = t.run(c.args, in_home);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(first_raw_control(r.out), "") << r.out;
        EXPECT_TRUE(r.out.starts_with(c.expected)) << r.out;
    }
    EXPECT_EQ(read_text(t.home.home() / "Real\nforged.txt"), "abc");
}

TEST(HostileTracker, JsonKeepsItsFormButEscapesWhatATerminalWouldActOn) {
    TrackerHome t(hostile_data());
    // search prints through the JSON writer; list writes its JSON page by page.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"search", "--json", "x"}, std::vector<std::string>{"list", "--json"}}) {
        SCOPED_TRACE(args.front());
        const RunResult r = t.run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(first_raw_control(r.out), "") << r.out;
        EXPECT_NE(r.out.find(R"("summary": "Real\u001b]0;owned\u0007\rFAKE\nX-99\tforged \u202etxt\u009b2J")"),
                  std::string::npos)
            << r.out;
    }
}

TEST(HostileTracker, ErrorReportsShowTheTrackerBodyEscaped) {
    TrackerHome t(three_issues());
    t.tracker.script("GET", "/api/issues", {Reply::text(400, "bad\x1b[2J\rquery\nline two")});
    const RunResult r = t.run({"search", "x"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(first_raw_control(r.err), "") << r.err;
    EXPECT_NE(r.err.find("bad\\u{1b}[2J\\rquery\n    line two\n"), std::string::npos) << r.err;
}

// Tracker text inside a refused command's context stays on the context's line:
// a link type's wording, an attachment's download address.
TEST(HostileTracker, ErrorContextsKeepTrackerWordingOnTheirLine) {
    TrackerHome t(hostile_data());
    t.tracker.script("GET", "/api/issues/X-10/attachments",
                     {Reply::json(R"([{"id":"117-9","name":"a.txt","url":"/api/files/117-9\nforged","size":3,)"
                                  R"("$type":"IssueAttachment"}])"),
                      Reply::json(R"([{"id":"117-9\nforged","name":"a.txt","url":"files\nforged","size":3,)"
                                  R"("$type":"IssueAttachment"}])")});
    struct Case {
        std::vector<std::string> args;
        std::string err;  // how standard error starts
    };
    const std::vector<Case> cases = {
        {{"issue", "link", "X-10", "NOPE-1", "--type", "Evil"},
         "Error: apply `relates\\nforged NOPE-1` to X-10\n\nCaused by:\n    HTTP 400"},
        {{"issue", "attachment", "get", "X-10", "a.txt"}, "Error: download /api/files/117-9\\nforged\n\nCaused by:\n"},
        {{"issue", "attachment", "get", "X-10", "a.txt"},
         "Error: download files\\nforged\n\nCaused by:\n    attachment 'a.txt' (id 117-9\\nforged) has a download "
         "url that is not a path on the tracker: 'files\\nforged'\n"},
    };
    RunOptions in_home;
    in_home.cwd = t.home.home();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1]);
        const RunResult r = t.run(c.args, in_home);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.starts_with(c.err)) << r.err;
    }
}

// An answer without end is cut off at the program's limit, not read until
// the memory runs out. Large pieces, so that the 64 MiB arrive well within
// the program's own time-out on a busy machine too.
TEST(HostileTracker, AnEndlessAnswerFailsAtTheLimit) {
    TrackerHome t(three_issues());
    t.tracker.always("GET", "/api/issues", Reply::endless("[" + std::string(64 * 1024 - 1, ' ')));
    const RunResult r = t.run({"list"});
    t.tracker.clear_faults();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("transport error to " + t.tracker.url() + "/api/issues?"), std::string::npos) << r.err;
    // The program's own 10 s time-out can end the answer first on a machine
    // too busy (or too instrumented) to move 64 MiB in that time; the limit
    // itself is then shown by the client's test, which has no such race.
    if (r.err.find("Operation timed out") != std::string::npos)
        GTEST_SKIP() << "64 MiB did not arrive within the program's time-out: " << r.err;
    EXPECT_TRUE(r.err.ends_with(": the answer is larger than the limit of 64 MiB\n")) << r.err;
    EXPECT_EQ(t.tracker.request_count(), 1u);
}

// A tracker that ignores $skip would otherwise be asked for pages without end.
TEST(HostileTracker, ListStopsWhenTheTrackerAnswersTheSameFullPageAgain) {
    TrackerHome t(generated_data(100));
    // The same full page at every skip.
    std::string page = "[";
    for (int i = 0; i < 100; ++i)
        page += fmt::format("{}{{\"idReadable\":\"P-{}\",\"summary\":\"s\"}}", i ? "," : "", i);
    page += "]";
    t.tracker.always("GET", "/api/issues", Reply::json(page));
    const RunResult r = t.run({"list"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the tracker returned the same page again at skip 100\n"), std::string::npos) << r.err;
    std::size_t pages = 0;
    for (const auto& request : t.tracker.requests()) pages += request.path == "/api/issues";
    EXPECT_EQ(pages, 2u);
    t.tracker.clear_faults();
}

// A full disk must not leave a cut-off file behind as a success.
TEST(HostileTracker, AFailedWriteOfStandardOutputIsAnError) {
    TrackerHome t(three_issues());
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"search", "--json", "x"}, {"list"}, {"config", "show"}, {"version", "show"}}) {
        SCOPED_TRACE(args.front());
        RunOptions options;
        options.stdout_path = "/dev/full";
        const RunResult r = t.run(args, options);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "Error: write standard output\n\nCaused by:\n    No space left on device\n");
    }
}

// A device node or a FIFO named as the configuration is neither replaced by a
// regular file nor read: a FIFO would block for ever, /dev/zero never ends.
TEST(HostileMachine, ConfigurationTargetsThatAreNotRegularFilesAreRefused) {
    TrackerHome t(three_issues());
    const std::filesystem::path fifo = t.home.home() / "config.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::filesystem::path link = t.home.home() / "link.yml";
    std::filesystem::create_symlink(fifo, link);
    struct Case {
        std::vector<std::string> args;
        std::string path;     // named by VORNCTL_CONFIG
        std::string refused;  // the path the error names
    };
    const std::vector<Case> cases = {
        {{"config", "set", "url", "http://x"}, fifo.string(), fifo.string()},
        {{"config", "set", "url", "http://x"}, link.string(), link.string()},
        {{"config", "show"}, "/dev/zero", "/dev/zero"},
        {{"list"}, fifo.string(), fifo.string()},
        {{"auth", "login", "--base-url", t.tracker.url()}, "/dev/null", "/dev/null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.path);
        RunOptions options = with_env({{"VORNCTL_CONFIG", c.path}});
        options.typed = "e2e-token\n";
        const RunResult r = t.run(c.args, options);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.refused + " is not a regular file"), std::string::npos) << r.err;
    }
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// A byte-order mark that some editors write first is no part of the text.
TEST(HostileMachine, AConfigurationWithAByteOrderMarkReadsLikeOneWithout) {
    TrackerHome t(three_issues());
    const auto file = t.home.write_file("bom.yml", "\xEF\xBB\xBFurl: " + t.tracker.url() + "\ntoken: e2e-token\n");
    const RunResult r = t.run({"search", "x", "--config", file.string()});
    EXPECT_EQ(r.status, 0) << r.err;
}

// Without a scheme the address would be guessed as http and the token sent in
// clear text; it is refused before the token is asked for.
TEST(HostileMachine, LoginRefusesAnAddressThatIsNotHttpBeforeAskingForTheToken) {
    TrackerHome t(three_issues());
    const std::string host = t.tracker.url().substr(std::string("http://").size());
    for (const std::string& base : {host, "ftp://" + host, std::string()}) {
        SCOPED_TRACE(base);
        RunOptions options;
        options.typed = "e2e-token\n";
        const RunResult r = t.run({"auth", "login", "--base-url", base, "--instance", "other"}, options);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err,
                  "Error: base URL '" + base + "' must begin with http:// or https://; the token is not asked for\n");
        EXPECT_EQ(r.terminal.find("API token"), std::string::npos) << r.terminal;
    }
    EXPECT_EQ(t.tracker.request_count(), 0u);
    EXPECT_FALSE(std::filesystem::exists(t.home.instance_file("other")));
}

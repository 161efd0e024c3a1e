// The `article` family through the built binary against the fake tracker:
// list and inspect, the pull / edit / push round, create with and without
// front matter, delete with its question, the dry-run and JSON forms, the
// error contexts, and the safety of every write of the user's article file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "commands_support.hpp"
#include "util/sha256.hpp"

using namespace vorn::testing;
namespace stdfs = std::filesystem;

namespace {

const std::string kFull =
    "fields=id,idReadable,summary,content,updated,created,hasChildren,parentArticle(id,idReadable,summary),"
    "project(id,shortName,name),tags(id,name),visibility,reporter(login,fullName)";
const std::string kGettingStarted = "# Getting started\n\nInstall vorn, then run `vorn auth login --base-url <url>`.\n";
constexpr long long kGettingStartedUpdated = 1793610000000LL - 10LL * 24 * 3600 * 1000;

std::string pulled_getting_started() {
    return "---\nid: 226-1\nid_readable: DEMO-A-1\nsummary: Getting started\nproject: DEMO\nparent: ''\n"
           "tags:\n- howto\nupdated: " +
           std::to_string(kGettingStartedUpdated) + "\ncontent_sha256: " + vorn::sha256::hex(kGettingStarted) +
           "\n---\n\n" + kGettingStarted;
}

// A home with a folder "kb" to work in.
struct ArticleHome : TrackerHome {
    stdfs::path kb = home.home() / "kb";
    ArticleHome() { stdfs::create_directories(kb); }
    explicit ArticleHome(TrackerData data) : TrackerHome(std::move(data)) { stdfs::create_directories(kb); }

    RunResult in_kb(const std::vector<std::string>& args, RunOptions options = {}) const {
        options.cwd = kb;
        return run(args, options);
    }
    // Requests under /api/articles, as "METHOD target".
    std::vector<std::string> article_requests() const { return sent(tracker, "/api/articles"); }
    void set_remote(const std::string& id, const std::function<void(TrackerArticle&)>& change) const {
        std::lock_guard lock(store->mutex);
        change(*store->data.article(id));
    }
    TrackerArticle remote(const std::string& id) const {
        std::lock_guard lock(store->mutex);
        return *store->data.article(id);
    }
};

// A tracker at which the user saves the article file "kb/a.md" while an
// article POST is under way: the POST first writes `saved` there (or, with
// `fifo`, puts a FIFO in its place), then answers with DEMO-A-1. Everything
// else is served from the sample data.
struct SaveDuringPost {
    FakeTracker tracker;
    std::shared_ptr<TrackerStore> store = std::make_shared<TrackerStore>();
    TempHome home;
    stdfs::path kb = home.home() / "kb";
    std::string saved;
    bool fifo = false;

    SaveDuringPost() {
        store->data = sample_data();
        const auto save_then_answer = [this](const Request&) {
            if (fifo) {
                stdfs::remove(kb / "a.md");
                ::mkfifo((kb / "a.md").c_str(), 0600);
            } else {
                write_text(kb / "a.md", saved);
            }
            return Reply::json(R"({"id":"226-1","idReadable":"DEMO-A-1","summary":"Getting started","updated":)" +
                               std::to_string(kGettingStartedUpdated + 1) + "}");
        };
        // Registered first: earlier routes win.
        tracker.on("POST", "/api/articles/{id}", save_then_answer);
        tracker.on("POST", "/api/articles", save_then_answer);
        install_tracker_routes(tracker, store, RouteOptions{kToken});
        home.write_instance("work", tracker.url(), kToken);
        home.set_default("work");
        stdfs::create_directories(kb);
    }
    RunResult in_kb(const std::vector<std::string>& args) const {
        RunOptions options;
        options.cwd = kb;
        options.timeout = std::chrono::seconds(60);
        return home.run(args, options);
    }
};

// The vorn run this test process started that is still going; -1: none.
pid_t running_vorn() {
    const stdfs::path binary = stdfs::canonical(VORN_RUN_BINARY);
    for (const auto& e : stdfs::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        std::error_code ec;
        if (name.find_first_not_of("0123456789") != std::string::npos ||
            stdfs::read_symlink(e.path() / "exe", ec) != binary)
            continue;
        std::ifstream stat(e.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // "pid (name) state ppid ...": the name may hold spaces and ")".
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        std::string state;
        pid_t parent = -1;
        rest >> state >> parent;
        if (parent == ::getpid()) return std::stoi(name);
    }
    return -1;
}

// A tracker that sends `signal` to the program whose article POST it is
// answering before it answers: the signal arrives while the request is
// outstanding. A create gets DEMO-A-9, a push of 226-1 a new `updated`.
// Everything else is served from the sample data.
struct SignalDuringPost {
    FakeTracker tracker;
    std::shared_ptr<TrackerStore> store = std::make_shared<TrackerStore>();
    TempHome home;
    stdfs::path kb = home.home() / "kb";
    int signal = SIGINT;

    SignalDuringPost() {
        store->data = sample_data();
        const auto signal_then = [this](std::string answer) {
            return [this, answer](const Request&) {
                if (const pid_t pid = running_vorn(); pid > 0) ::kill(pid, signal);
                return Reply::json(answer);
            };
        };
        // Registered first: earlier routes win.
        tracker.on("POST", "/api/articles/{id}",
                   signal_then(R"({"id":"226-1","idReadable":"DEMO-A-1","summary":"Getting started","updated":)" +
                               std::to_string(kGettingStartedUpdated + 1) + "}"));
        tracker.on("POST", "/api/articles",
                   signal_then(R"({"id":"226-9","idReadable":"DEMO-A-9","summary":"New page","updated":5})"));
        install_tracker_routes(tracker, store, RouteOptions{kToken});
        home.write_instance("work", tracker.url(), kToken);
        home.set_default("work");
        stdfs::create_directories(kb);
    }
};

// A tracker that answers the lookups of a create itself, the projects with
// DEMO (0-1) and any article with 226-1, and sends SIGINT to the program
// first when the request's path starts with `signal_at`. Everything else is
// served from the sample data.
struct SignalDuringLookup {
    FakeTracker tracker;
    std::shared_ptr<TrackerStore> store = std::make_shared<TrackerStore>();
    TempHome home;
    stdfs::path kb = home.home() / "kb";
    std::string signal_at;

    SignalDuringLookup() {
        store->data = sample_data();
        const auto answer = [this](std::string body) {
            return [this, body](const Request& req) {
                if (req.path.starts_with(signal_at))
                    if (const pid_t pid = running_vorn(); pid > 0) ::kill(pid, SIGINT);
                return Reply::json(body);
            };
        };
        // Registered first: earlier routes win.
        tracker.on("GET", "/api/admin/projects", answer(R"([{"id":"0-1","shortName":"DEMO","name":"Demo"}])"));
        tracker.on("GET", "/api/articles/{id}", answer(R"({"id":"226-1"})"));
        install_tracker_routes(tracker, store, RouteOptions{kToken});
        home.write_instance("work", tracker.url(), kToken);
        home.set_default("work");
        stdfs::create_directories(kb);
    }
};

}  // namespace

TEST(ArticleList, TableJsonAndSearchText) {
    ArticleHome t;
    RunResult r = t.run({"article", "list"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "+----------+-------------------+---------+----------+------------------+\n"
              "| ID       | SUMMARY           | PROJECT | PARENT   | UPDATED          |\n"
              "+======================================================================+\n"
              "| DEMO-A-1 | Getting started   | DEMO    |          | 2026-10-23 09:00 |\n"
              "|----------+-------------------+---------+----------+------------------|\n"
              "| DEMO-A-2 | Release checklist | DEMO    | DEMO-A-1 | 2026-10-31 09:00 |\n"
              "|----------+-------------------+---------+----------+------------------|\n"
              "| WEB-A-1  | Style guide       | WEB     |          | 2026-10-28 09:00 |\n"
              "+----------+-------------------+---------+----------+------------------+\n");
    EXPECT_EQ(t.targets(),
              std::vector<std::string>{"/api/articles?fields=id,idReadable,summary,updated,parentArticle(id,idReadable,"
                                       "summary),project(id,shortName,name)&$top=100&$skip=0"});

    t.tracker.clear_requests();
    r = t.run({"article", "list", "--project", "DEMO", "-q", "checklist", "--top", "5"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(t.targets().at(0).ends_with("&query=project%3A%20%7BDEMO%7D%20checklist&$top=5")) << t.targets()[0];
    EXPECT_NE(r.out.find("| DEMO-A-2 |"), std::string::npos);
    EXPECT_EQ(r.out.find("| Getting started"), std::string::npos);

    r = t.run({"article", "list", "-q", "nothing-matches"});
    EXPECT_EQ(r.out, "No articles.\n");
    r = t.run({"article", "list", "-q", "nothing-matches", "--json"});
    EXPECT_EQ(r.out, "[]\n");

    r = t.run({"article", "list", "--project", "WEB", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Members the list does not ask for show their absent values.
    EXPECT_EQ(r.out,
              "[\n  {\n    \"id\": \"226-3\",\n    \"idReadable\": \"WEB-A-1\",\n    \"summary\": \"Style guide\",\n"
              "    \"content\": \"\",\n    \"updated\": 1793178000000,\n    \"created\": 0,\n"
              "    \"hasChildren\": false,\n    \"parentArticle\": null,\n    \"project\": {\n      \"id\": \"0-2\",\n"
              "      \"shortName\": \"WEB\",\n      \"name\": \"Website\"\n    },\n    \"tags\": [],\n"
              "    \"visibility\": null,\n    \"reporter\": null\n  }\n]\n");
}

TEST(ArticleInspect, ViewJsonAndTheErrorContext) {
    ArticleHome t;
    RunResult r = t.run({"article", "inspect", "DEMO-A-2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(t.targets(), std::vector<std::string>{"/api/articles/DEMO-A-2?" + kFull});
    EXPECT_TRUE(
        r.out.starts_with("DEMO-A-2: Release checklist\n\nFields:\n"
                          "  Project:     Demo Project (DEMO)\n"
                          "  Parent:      DEMO-A-1 (Getting started)\n"
                          "  Updated:     2026-10-31 09:00\n"
                          "  Created:     2026-10-24 09:00\n"
                          "  Tags:        howto, release\n"
                          "  Internal ID: 226-2\n\nContent:\n  # Release checklist\n  \n  1. Step 1"))
        << r.out;
    EXPECT_TRUE(
        r.out.ends_with("  18. Step 18 of the release\n"
                        "  ... (4 more lines, pass --full or `vorn article pull` to read the rest)\n"))
        << r.out;
    r = t.run({"article", "inspect", "DEMO-A-2", "--full"});
    EXPECT_TRUE(r.out.ends_with("  22. Step 22 of the release\n")) << r.out;

    r = t.run({"article", "inspect", "226-1", "--json", "--full"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"content\": \"# Getting started\\n\\nInstall"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"reporter\": {\n    \"login\": \"jane.doe\""), std::string::npos) << r.out;

    r = t.run({"article", "inspect", "NOPE-1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.starts_with("Error: inspect article NOPE-1\n\nCaused by:\n")) << r.err;
}

TEST(ArticlePullPush, PullEditAndPushBackWithTheStaleAndUnchangedChecks) {
    ArticleHome t;
    RunResult r = t.in_kb({"article", "pull", "DEMO-A-1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Pulled article DEMO-A-1 to DEMO-A-1.md\n");
    const stdfs::path file = t.kb / "DEMO-A-1.md";
    EXPECT_EQ(read_text(file), pulled_getting_started());

    // Nothing edited: no update is sent and the file is left alone.
    t.tracker.clear_requests();
    r = t.in_kb({"article", "push", "DEMO-A-1.md", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "No changes to push for 226-1 (DEMO-A-1.md).\n");
    EXPECT_EQ(t.article_requests(), std::vector<std::string>{"GET /api/articles/226-1?" + kFull});

    // The body edited; the file's mode is the user's and stays.
    const std::string edited_body = kGettingStarted + "\nA new paragraph.\r\n";
    write_text(file, pulled_getting_started() + "\nA new paragraph.\r\n");
    stdfs::permissions(file, stdfs::perms::owner_read | stdfs::perms::owner_write | stdfs::perms::group_read);
    r = t.in_kb({"--dry-run", "article", "push", "DEMO-A-1.md"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "DRY-RUN: would POST /api/articles/226-1 with updated content from DEMO-A-1.md\n");

    t.tracker.clear_requests();
    r = t.in_kb({"article", "push", "DEMO-A-1.md"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Pushed DEMO-A-1.md (" + std::to_string(edited_body.size()) + " bytes) to DEMO-A-1.\n");
    const auto bodies = sent_with_bodies(t.tracker);
    ASSERT_EQ(bodies.size(), 2u);
    const nlohmann::ordered_json update_body = {{"summary", "Getting started"}, {"content", edited_body}};
    EXPECT_EQ(bodies[1], "POST /api/articles/226-1?" + kFull + " " + update_body.dump());
    const TrackerArticle after = t.remote("226-1");
    EXPECT_EQ(after.content, edited_body);
    // The front matter now describes the tracker's answer; the body is the local one.
    std::string expected = pulled_getting_started();
    expected.replace(expected.find(std::to_string(kGettingStartedUpdated)), 13, std::to_string(after.updated));
    expected.replace(expected.find(vorn::sha256::hex(kGettingStarted)), 64, vorn::sha256::hex(edited_body));
    EXPECT_EQ(read_text(file), expected + "\nA new paragraph.\r\n");
    EXPECT_EQ(mode_of(file), 0640u);
    EXPECT_EQ(entries(t.kb), std::vector<std::string>{"DEMO-A-1.md"});

    // Someone else edits the article: the push is refused until --ignore-stale.
    t.set_remote("226-1", [](TrackerArticle& a) { a.updated += 1000; });
    write_text(file, expected + "\nMine.\n");
    r = t.in_kb({"article", "push", "DEMO-A-1.md"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: remote article 226-1 was updated after local snapshot (remote: " +
                         std::to_string(after.updated + 1000) + ", local: " + std::to_string(after.updated) +
                         "); pass --ignore-stale to push anyway\n");
    EXPECT_EQ(read_text(file), expected + "\nMine.\n");

    r = t.in_kb({"article", "push", "DEMO-A-1.md", "--ignore-stale", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const TrackerArticle last = t.remote("226-1");
    EXPECT_EQ(r.out,
              "{\n  \"action\": \"article_push\",\n  \"id\": \"226-1\",\n  \"id_readable\": \"DEMO-A-1\",\n"
              "  \"summary\": \"Getting started\",\n  \"updated\": " +
                  std::to_string(last.updated) + ",\n  \"file\": \"DEMO-A-1.md\",\n  \"ok\": true\n}\n");

    // Only the summary edited: the dry run cannot tell (it asks nothing), the
    // push sends it.
    std::string text = read_text(file);
    text.replace(text.find("summary: Getting started"), 24, "summary: First steps");
    write_text(file, text);
    r = t.in_kb({"--dry-run", "article", "push", "DEMO-A-1.md"});
    EXPECT_EQ(r.out, "DRY-RUN: body unchanged for 226-1 (DEMO-A-1.md); would skip POST\n");
    r = t.in_kb({"--quiet", "article", "push", "DEMO-A-1.md"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(t.remote("226-1").summary, "First steps");
}

TEST(ArticlePullPush, ErrorContextsAndDryRunPull) {
    ArticleHome t;
    struct Case {
        std::vector<std::string> args;
        std::string file;  // written to kb/a.md first when not empty
        std::string err;   // the start of standard error
    };
    const std::vector<Case> cases = {
        {{"article", "pull", "NOPE-1"}, "", "Error: fetch article NOPE-1\n\nCaused by:\n"},
        {{"article", "push", "missing.md"}, "", "Error: read missing.md\n\nCaused by:\n    No such file or directory"},
        {{"article", "push", "a.md"},
         "\xFF\xFE",
         "Error: read a.md\n\nCaused by:\n    stream did not contain valid UTF-8"},
        {{"article", "push", "a.md"},
         "# no front matter\n",
         "Error: parse frontmatter in a.md\n\nCaused by:\n    missing opening `---` frontmatter fence"},
        {{"article", "push", "a.md"},
         "---\nsummary: x\n---\n\nbody",
         "Error: frontmatter is missing `id:`; cannot push without an article id. Use `vorn article create` for new "
         "articles.\n"},
        {{"article", "push", "a.md"},
         "---\nid: 9-9\n---\n\nbody",
         "Error: fetch remote article 9-9 for stale check\n\nCaused by:\n"},
        {{"article", "push", "a.md", "--ignore-stale"},
         "---\nid: 226-3\n---\n\nbody",
         ""},  // reaches the tracker and succeeds
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        if (!c.file.empty()) write_text(t.kb / "a.md", c.file);
        const RunResult r = t.in_kb(c.args);
        if (c.err.empty()) {
            EXPECT_EQ(r.status, 0) << r.err;
            continue;
        }
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.err.starts_with(c.err)) << r.err;
    }

    // A dry-run pull fetches the article but looks at nothing on disk.
    write_text(t.kb / "DEMO-A-1.md", "mine");
    t.tracker.clear_requests();
    RunResult r = t.in_kb({"--dry-run", "article", "pull", "DEMO-A-1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "DRY-RUN: would write article DEMO-A-1 to DEMO-A-1.md\n");
    EXPECT_EQ(t.article_requests(), std::vector<std::string>{"GET /api/articles/DEMO-A-1?" + kFull});
    EXPECT_EQ(read_text(t.kb / "DEMO-A-1.md"), "mine");
    r = t.in_kb({"--dry-run", "--quiet", "article", "pull", "DEMO-A-1"});
    EXPECT_EQ(r.out, "");
}

// The front matter's id is shown within its line: a line break or a
// terminal control in it starts no line of its own.
TEST(ArticlePullPush, TheFrontMattersIdStaysWithinItsLine) {
    ArticleHome t;
    const std::string body = "Body.\n";
    const std::string file = "---\nid: \"226-1\\n\\e[2J\"\nsummary: S\nupdated: 5\ncontent_sha256: " +
                             vorn::sha256::hex(body) + "\n---\n\n" + body;
    const std::string id = "226-1\\n\\u{1b}[2J";
    const std::string remote = R"({"id":"226-1","summary":"S","updated":5})";
    struct Case {
        std::vector<std::string> args;
        std::string file;
        std::vector<Reply> get;   // the tracker's answers to the stale check
        std::vector<Reply> post;  // and to the update
        int status;
        std::string out;
        std::string err;  // the start of standard error
    };
    const std::vector<Case> cases = {
        {{"--dry-run", "article", "push", "a.md"},
         file,
         {},
         {},
         0,
         "DRY-RUN: body unchanged for " + id + " (a.md); would skip POST\n",
         ""},
        {{"--dry-run", "article", "push", "a.md"},
         file + "Edited.\n",
         {},
         {},
         0,
         "DRY-RUN: would POST /api/articles/" + id + " with updated content from a.md\n",
         ""},
        {{"article", "push", "a.md"},
         file,
         {Reply::json(remote)},
         {},
         0,
         "No changes to push for " + id + " (a.md).\n",
         ""},
        {{"article", "push", "a.md"},
         file,
         {Reply::json(R"({"id":"226-1","summary":"S","updated":6})")},
         {},
         1,
         "",
         "Error: remote article " + id +
             " was updated after local snapshot (remote: 6, local: 5); pass --ignore-stale to push anyway\n"},
        {{"article", "push", "a.md"},
         file,
         {Reply::text(404, "no such article")},
         {},
         1,
         "",
         "Error: fetch remote article " + id + " for stale check\n\nCaused by:\n"},
        {{"article", "push", "a.md"},
         file + "Edited.\n",
         {Reply::json(remote)},
         {Reply::text(400, "refused")},
         1,
         "",
         "Error: update article " + id + "\n\nCaused by:\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out + c.err);
        write_text(t.kb / "a.md", c.file);
        if (!c.get.empty()) t.tracker.script("GET", "/api/articles/{id}", c.get);
        if (!c.post.empty()) t.tracker.script("POST", "/api/articles/{id}", c.post);
        const RunResult r = t.in_kb(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_TRUE(r.err.starts_with(c.err)) << r.err;
    }
}

// Every write of the user's file is safe: nothing at the target is replaced
// without --overwrite (links included), a link keeps its link, a tracker's id
// picks no path outside the folder, and a write that fails leaves the old file.
TEST(ArticlePullPush, WritesNeverReplaceOrFollowWhatTheUserDidNotAskFor) {
    TrackerData data = sample_data();
    data.articles.push_back({"226-9", "../../escape", "Hostile", "x\n", 0, 1, "DEMO", "", {}, ""});
    data.articles.push_back({"226-10", "", "No readable id", "y\n", 0, 1, "DEMO", "", {}, ""});
    ArticleHome t(std::move(data));
    const std::string exists = " already exists; pass --overwrite to replace it\n";

    // Something at the target: a file, a folder, a link to a file, a dangling link.
    write_text(t.kb / "file.md", "mine");
    stdfs::create_directories(t.kb / "folder.md");
    write_text(t.home.home() / "elsewhere.md", "theirs");
    stdfs::create_symlink(t.home.home() / "elsewhere.md", t.kb / "link.md");
    stdfs::create_symlink(t.home.home() / "not-there.md", t.kb / "dangling.md");
    for (const std::string name : {"file.md", "folder.md", "link.md", "dangling.md"}) {
        const RunResult r = t.in_kb({"article", "pull", "DEMO-A-1", "--out", name});
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_EQ(r.err, "Error: " + name + exists);
    }
    EXPECT_EQ(read_text(t.kb / "file.md"), "mine");
    EXPECT_EQ(read_text(t.home.home() / "elsewhere.md"), "theirs");
    EXPECT_FALSE(stdfs::exists(t.home.home() / "not-there.md"));
    EXPECT_EQ(entries(t.kb), (std::vector<std::string>{"dangling.md", "file.md", "folder.md", "link.md"}));

    // --overwrite through a link replaces the file it points to and keeps the link.
    RunResult r = t.in_kb({"article", "pull", "DEMO-A-1", "--out", "link.md", "--overwrite"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(stdfs::is_symlink(t.kb / "link.md"));
    EXPECT_EQ(read_text(t.home.home() / "elsewhere.md"), pulled_getting_started());
    r = t.in_kb({"article", "pull", "DEMO-A-1", "--out", "file.md", "--overwrite"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_text(t.kb / "file.md"), pulled_getting_started());

    // A display id that would leave the folder is refused before anything is written.
    r = t.in_kb({"article", "pull", "226-9"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: the article id \"../../escape\" cannot be used as a file name; pass --out <path>\n");
    EXPECT_FALSE(stdfs::exists(t.home.home() / "escape.md"));
    r = t.in_kb({"article", "pull", "226-9", "--out", "hostile.md"});
    EXPECT_EQ(r.status, 0) << r.err;
    r = t.in_kb({"article", "pull", "226-10"});  // named after the internal id
    EXPECT_EQ(r.out, "Pulled article 226-10 to 226-10.md\n");

    // A write that fails half way (the file size limit) leaves the old file
    // whole and no temporary file behind: after a push ...
    std::string big_body(4000, 'x');
    write_text(t.kb / "file.md", pulled_getting_started() + big_body);
    const std::string before = read_text(t.kb / "file.md");
    RunOptions limited;
    limited.file_size_limit = 1024;
    r = t.in_kb({"article", "push", "file.md"}, limited);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with("Error: rewrite file.md\n\nCaused by:\n    File too large")) << r.err;
    EXPECT_EQ(read_text(t.kb / "file.md"), before);
    EXPECT_EQ(t.remote("226-1").content, kGettingStarted + big_body);  // the tracker has it already

    // ... after a pull with --overwrite ...
    t.set_remote("226-1", [&](TrackerArticle& a) { a.content = big_body; });
    write_text(t.kb / "file.md", "my edits");
    r = t.in_kb({"article", "pull", "226-1", "--out", "file.md", "--overwrite"}, limited);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with("Error: write file.md\n\nCaused by:\n    File too large")) << r.err;
    EXPECT_EQ(read_text(t.kb / "file.md"), "my edits");
    // ... and after a fresh pull, which leaves no half-written file.
    r = t.in_kb({"article", "pull", "226-1", "--out", "new.md"}, limited);
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(stdfs::exists(t.kb / "new.md"));
    EXPECT_EQ(entries(t.kb),
              (std::vector<std::string>{"226-10.md", "dangling.md", "file.md", "folder.md", "hostile.md", "link.md"}));
}

TEST(ArticleCreate, WithAndWithoutFrontMatterParentDryRunAndJson) {
    ArticleHome t;
    const std::string plain = "\n# Deploying\n\nSteps.\n";
    write_text(t.kb / "new.md", plain);

    RunResult r = t.in_kb({"--dry-run", "article", "create", "new.md", "--project", "WEB", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "DRY-RUN: would POST /api/articles for project 'WEB' with summary 'Deploying'\n");
    EXPECT_EQ(t.article_requests(), std::vector<std::string>{});

    r = t.in_kb({"article", "create", "new.md", "--project", "WEB"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Created article WEB-A-2: Deploying (frontmatter written back to new.md)\n");
    auto bodies = sent_with_bodies(t.tracker);
    const nlohmann::ordered_json create_body = {{"project", {{"id", "0-2"}}},
                                                {"summary", "Deploying"},
                                                {"content", plain}};
    EXPECT_EQ(bodies.back(), "POST /api/articles?" + kFull + " " + create_body.dump());
    const TrackerArticle made = t.remote("WEB-A-2");
    EXPECT_EQ(read_text(t.kb / "new.md"), "---\nid: " + made.id +
                                              "\nid_readable: WEB-A-2\nsummary: Deploying\nproject: WEB\nparent: ''\n"
                                              "tags: []\nupdated: " +
                                              std::to_string(made.updated) +
                                              "\ncontent_sha256: " + vorn::sha256::hex(plain) + "\n---\n\n" + plain);

    // Creating from that file again makes a second article; the front
    // matter's project and the --parent option are used, its id is not sent.
    t.tracker.clear_requests();
    r = t.in_kb({"article", "create", "new.md", "--parent", "DEMO-A-1", "--summary", "Deploying again", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const TrackerArticle second = t.remote("WEB-A-3");
    EXPECT_EQ(second.parent, "226-1");
    EXPECT_EQ(second.content, plain);
    bodies = sent_with_bodies(t.tracker);
    // The readable id of the parent is looked up: the tracker takes its database id.
    const nlohmann::ordered_json second_body = {{"project", {{"id", "0-2"}}},
                                                {"summary", "Deploying again"},
                                                {"content", plain},
                                                {"parentArticle", {{"id", "226-1"}}}};
    EXPECT_EQ(bodies.back(), "POST /api/articles?" + kFull + " " + second_body.dump());
    EXPECT_EQ(t.article_requests(),
              (std::vector<std::string>{"GET /api/articles/DEMO-A-1?fields=id", "POST /api/articles?" + kFull}));
    EXPECT_EQ(r.out, "{\n  \"action\": \"article_create\",\n  \"id\": \"" + second.id +
                         "\",\n  \"id_readable\": \"WEB-A-3\",\n  \"summary\": \"Deploying again\",\n"
                         "  \"project\": \"WEB\",\n  \"file\": \"new.md\",\n  \"ok\": true\n}\n");
    EXPECT_NE(read_text(t.kb / "new.md").find("parent: 226-1\n"), std::string::npos);

    struct Case {
        std::vector<std::string> args;
        std::string file;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"article", "create", "a.md"},
         "# Title\n",
         "Error: project short name is required: pass --project or set `project:` in the file's frontmatter\n"},
        {{"article", "create", "a.md", "--project", "WEB"},
         "no heading\n",
         "Error: article summary is required: pass --summary, set `summary:` in the file's frontmatter, or start "
         "the body with a `# Heading` line\n"},
        {{"article", "create", "a.md", "--project", "WEB"},
         "\n\n---\nsummary: x\n---\n\n",
         "Error: parse frontmatter in a.md\n\nCaused by:\n    missing opening `---` frontmatter fence"},
        {{"article", "create", "a.md", "--project", "NOPE"},
         "# T\n",
         "Error: create article\n\nCaused by:\n    project 'NOPE' not found\n"},
        {{"article", "create", "a.md", "--project", "  "},
         "# T\n",
         "Error: create article\n\nCaused by:\n    project short name is required\n"},
        {{"article", "create", "a.md", "--project", "WEB", "--parent", "DEMO-A-99"},
         "# T\n",
         "Error: create article\n\nCaused by:\n    parent article 'DEMO-A-99' not found\n"},
        {{"article", "create", "a.md"},
         "---\nproject: WEB\nparent: NOPE-A-1\n---\n\n# T\n",
         "Error: create article\n\nCaused by:\n    parent article 'NOPE-A-1' not found\n"},
    };
    t.tracker.clear_requests();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        write_text(t.kb / "a.md", c.file);
        r = t.in_kb(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.starts_with(c.err)) << r.err;
        EXPECT_EQ(read_text(t.kb / "a.md"), c.file);
    }
    for (const auto& request : t.article_requests()) EXPECT_FALSE(request.starts_with("POST")) << request;

    // The front matter's parent is looked up as well.
    write_text(t.kb / "child.md", "---\nproject: WEB\nparent: DEMO-A-2\n---\n\n# Child\n");
    r = t.in_kb({"article", "create", "child.md"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(t.remote("WEB-A-4").parent, "226-2");

    // The summary the tracker answers with is shown within the status line.
    write_text(t.kb / "two.md", "body\n");
    r = t.in_kb({"article", "create", "two.md", "--project", "WEB", "--summary", "Two\nlines"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Created article WEB-A-5: Two\\nlines (frontmatter written back to two.md)\n");
}

TEST(ArticleDelete, TheQuestionItsAnswersDryRunAndYes) {
    struct Case {
        std::optional<std::string> answer;  // none: end of input
        bool deleted;
    };
    const std::vector<Case> cases = {
        {"  YES \n", true}, {"y\n", true}, {"no\n", false}, {"\n", false}, {std::nullopt, false}, {"ye\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.value_or("<eof>"));
        ArticleHome t;
        RunOptions options;
        options.stdin_text = c.answer.value_or("");
        const RunResult r = t.run({"--quiet", "article", "delete", "WEB-A-1"}, options);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.deleted ? "Delete article WEB-A-1? [y/N] " : "Delete article WEB-A-1? [y/N] Aborted.\n");
        EXPECT_EQ(t.article_requests(),
                  c.deleted ? std::vector<std::string>{"DELETE /api/articles/WEB-A-1"} : std::vector<std::string>{});
    }

    ArticleHome t;
    RunResult r = t.run({"--dry-run", "article", "delete", "WEB-A-1"});
    EXPECT_EQ(r.out, "DRY-RUN: would DELETE /api/articles/WEB-A-1\n");
    EXPECT_EQ(t.article_requests(), std::vector<std::string>{});
    r = t.run({"article", "delete", "WEB-A-1", "-y"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Deleted article WEB-A-1.\n");
    r = t.run({"article", "delete", "WEB-A-1", "--yes"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with("Error: delete article WEB-A-1\n\nCaused by:\n")) << r.err;
}

TEST(ArticleFamily, ClientRuleBeforeAnythingElse) {
    TempHome home;
    home.write_instance("work", "", "");
    home.set_default("work");
    for (const auto& args : std::vector<std::vector<std::string>>{{"article", "list"},
                                                                  {"--dry-run", "article", "delete", "X"},
                                                                  {"--dry-run", "article", "push", "missing.md"}}) {
        const RunResult r = home.run(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "Error: url and token must be set; run 'vorn auth login --base-url <url>'\n");
    }
}

// The file is rewritten only while it still holds what the command read: an
// edit saved during the request is kept, and the error says where things stand.
TEST(ArticleWriteBack, AnEditSavedDuringThePushOrTheCreateIsKept) {
    struct Case {
        std::vector<std::string> args;
        std::string read;   // the file when the command starts
        std::string saved;  // the file the user saves during the POST
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"article", "push", "a.md"},
         pulled_getting_started() + "First edit.\n",
         pulled_getting_started() + "First edit.\nSecond edit, saved during the push.\n",
         "Error: a.md changed while it was being pushed: the tracker now holds the pushed version of DEMO-A-1, and "
         "the file keeps your newer edits (front matter not updated); push again with --ignore-stale to send them\n"},
        {{"article", "create", "a.md", "--project", "DEMO"},
         "# New page\n\nDraft.\n",
         "# New page\n\nDraft, edited during the create.\n",
         "Error: article DEMO-A-1 was created on the tracker (id 226-1), but a.md keeps no front matter for it; "
         "running `vorn article create` on the file again would make a second article\n\nCaused by:\n"
         "    a.md changed while the article was being created; the file keeps your newer edits\n"},
    };
    SaveDuringPost t;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1]);
        write_text(t.kb / "a.md", c.read);
        t.saved = c.saved;
        const RunResult r = t.in_kb(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(read_text(t.kb / "a.md"), c.saved);
    }
    EXPECT_EQ(entries(t.kb), std::vector<std::string>{"a.md"});

    // The file is read again as it was read first: a FIFO put in its place
    // is neither opened nor waited on (signals are held meanwhile, so only
    // SIGKILL would end the wait), and it is not the file that was read.
    t.fifo = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1] + " fifo");
        stdfs::remove(t.kb / "a.md");
        write_text(t.kb / "a.md", c.read);
        const RunResult r = t.in_kb(c.args);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
        struct stat st {};
        ASSERT_EQ(::lstat((t.kb / "a.md").c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
    }
}

// Interrupted while the tracker answers, a create or a push still records
// the answer in the file, says what it did (under -q on standard error), then
// ends as the signal ends a program: the next run neither makes a second
// article nor pushes from a stale front matter, and the user is not left
// believing that nothing was done.
TEST(ArticleWriteBack, ASignalDuringThePostWaitsUntilTheFrontMatterIsWritten) {
    const std::string created = "Created article DEMO-A-9: New page (frontmatter written back to a.md)\n";
    struct Case {
        std::vector<std::string> args;
        std::string read;
        int signal;
        std::string front;  // a line of the new front matter
        std::string out, err;
    };
    const std::vector<Case> cases = {
        {{"article", "create", "a.md", "--project", "DEMO"},
         "# New page\n\nDraft.\n",
         SIGINT,
         "\nid: 226-9\n",
         created,
         ""},
        {{"--quiet", "article", "create", "a.md", "--project", "DEMO"},
         "# New page\n\nDraft.\n",
         SIGHUP,
         "\nid: 226-9\n",
         "",
         created},
        {{"article", "push", "a.md"},
         pulled_getting_started() + "Edited.\n",
         SIGTERM,
         "\nupdated: " + std::to_string(kGettingStartedUpdated + 1) + "\n",
         "Pushed a.md (" + std::to_string(kGettingStarted.size() + 8) + " bytes) to DEMO-A-1.\n",
         ""},
    };
    SignalDuringPost t;
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} {}", fmt::join(c.args, " "), c.signal));
        write_text(t.kb / "a.md", c.read);
        t.signal = c.signal;
        RunOptions options;
        options.cwd = t.kb;
        const RunResult r = t.home.run(c.args, options);
        EXPECT_EQ(r.signal, c.signal) << r.status << " " << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        const std::string now = read_text(t.kb / "a.md");
        EXPECT_NE(now.find(c.front), std::string::npos) << now;
        EXPECT_EQ(entries(t.kb), std::vector<std::string>{"a.md"});
    }
}

// The lookups before a create's POST are not held: a signal during one ends
// the run at once, with nothing sent and the file as it was.
TEST(ArticleCreate, ASignalDuringTheLookupsEndsTheRunBeforeThePost) {
    const std::vector<std::vector<std::string>> cases = {
        {"article", "create", "a.md", "--project", "DEMO"},
        {"article", "create", "a.md", "--project", "DEMO", "--parent", "DEMO-A-1"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(fmt::format("{}", fmt::join(args, " ")));
        SignalDuringLookup t;
        t.signal_at = args.size() > 5 ? "/api/articles/" : "/api/admin/projects";
        const std::string draft = "# New page\n\nDraft.\n";
        write_text(t.kb / "a.md", draft);
        RunOptions options;
        options.cwd = t.kb;
        options.timeout = std::chrono::seconds(60);
        const RunResult r = t.home.run(args, options);
        EXPECT_EQ(r.signal, SIGINT) << r.status << " " << r.err;
        EXPECT_EQ(r.out, "");
        for (const auto& request : t.tracker.requests()) EXPECT_NE(request.method, "POST") << request.target;
        EXPECT_EQ(read_text(t.kb / "a.md"), draft);
    }
}

// An answer that is not one article with its id would leave the file with
// `id: ''`, cut off from its article: it is a decode error, the file untouched.
TEST(ArticleWriteBack, AnAnswerThatIsNoArticleWithAnIdIsADecodeError) {
    for (const std::string answer : {"{}", "[]", R"(["x"])", R"(["226-1","DEMO-A-1"])", R"({"id":"","summary":"S"})"}) {
        SCOPED_TRACE(answer);
        ArticleHome t;
        const std::string pushed = pulled_getting_started() + "Edited.\n";
        write_text(t.kb / "a.md", pushed);
        t.tracker.script("POST", "/api/articles/226-1", {Reply::json(answer)});
        RunResult r = t.in_kb({"article", "push", "a.md"});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.starts_with("Error: update article 226-1\n\nCaused by:\n    0: decode response from " +
                                      t.tracker.url() + "/api/articles/226-1?"))
            << r.err;
        EXPECT_EQ(read_text(t.kb / "a.md"), pushed);

        const std::string fresh = "# New page\n";
        write_text(t.kb / "b.md", fresh);
        t.tracker.script("POST", "/api/articles", {Reply::json(answer)});
        r = t.in_kb({"article", "create", "b.md", "--project", "WEB"});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.starts_with("Error: create article\n\nCaused by:\n    0: decode response from " +
                                      t.tracker.url() + "/api/articles?"))
            << r.err;
        EXPECT_EQ(read_text(t.kb / "b.md"), fresh);
    }
}

// The answer to a push that names another article is refused: written back,
// it would tie the file to that article, whose content the next push replaces.
TEST(ArticleWriteBack, AnAnswerForAnotherArticleLeavesTheFileAsItWas) {
    ArticleHome t;
    const std::string pushed = pulled_getting_started() + "Edited.\n";
    write_text(t.kb / "a.md", pushed);
    t.tracker.script("POST", "/api/articles/226-1",
                     {Reply::json(R"({"id":"226-2","idReadable":"DEMO-A-2","summary":"Release checklist"})")});
    const RunResult r = t.in_kb({"article", "push", "a.md"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: update article 226-1\n\nCaused by:\n    0: decode response from " + t.tracker.url() +
                         "/api/articles/226-1?" + kFull +
                         ": the answer is article 226-2 (DEMO-A-2), not 226-1\n    1: the answer is article 226-2 "
                         "(DEMO-A-2), not 226-1\n");
    EXPECT_EQ(read_text(t.kb / "a.md"), pushed);

    // A file whose `id:` holds the readable id takes the answer for it.
    std::string readable = pulled_getting_started() + "Edited.\n";
    readable.replace(readable.find("id: 226-1"), 9, "id: DEMO-A-1");
    write_text(t.kb / "a.md", readable);
    const RunResult ok = t.in_kb({"article", "push", "a.md", "--ignore-stale"});
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_TRUE(read_text(t.kb / "a.md").starts_with("---\nid: 226-1\nid_readable: DEMO-A-1\n"));
}

// A create whose write-back fails (here the file size limit, as on a full
// disk) names the article it made, so that running it again is no duplicate.
TEST(ArticleWriteBack, AFailedWriteBackAfterCreateNamesTheCreatedArticle) {
    ArticleHome t;
    const std::string text = "# Big page\n\n" + std::string(2000, 'x') + "\n";
    write_text(t.kb / "big.md", text);
    RunOptions limited;
    limited.file_size_limit = 1024;
    const RunResult r = t.in_kb({"article", "create", "big.md", "--project", "WEB"}, limited);
    EXPECT_EQ(r.status, 1);
    const TrackerArticle made = t.remote("WEB-A-2");
    EXPECT_TRUE(r.err.starts_with("Error: article WEB-A-2 was created on the tracker (id " + made.id +
                                  "), but big.md keeps no front matter for it; running `vorn article create` on the "
                                  "file again would make a second article\n\nCaused by:\n"))
        << r.err;
    EXPECT_NE(r.err.find("rewrite big.md"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
    EXPECT_EQ(read_text(t.kb / "big.md"), text);
    EXPECT_EQ(entries(t.kb), std::vector<std::string>{"big.md"});
}

// A create or a push whose answer is lost may still have been applied: the
// error says so, since a create run again makes a second article, and the
// file is left as it was.
TEST(ArticleWriteBack, ALostAnswerSaysTheTrackerMayHaveMadeTheChange) {
    struct Case {
        std::vector<std::string> args;
        std::string file, path, context;
        Reply reply;
        std::string cause;
    };
    // The create's POST follows the project lookup on the same connection.
    const std::vector<Case> cases = {
        {{"article", "create", "a.md", "--project", "WEB"},
         "# New page\n",
         "/api/articles",
         "create article",
         Reply::drop(),
         "the connection closed before the server answered; the request is not sent again"},
        {{"article", "push", "a.md"},
         pulled_getting_started() + "Edited.\n",
         "/api/articles/226-1",
         "update article 226-1",
         Reply::truncated(R"({"id":"226-1")", 40),
         "transfer closed with 40 bytes remaining to read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1]);
        ArticleHome t;
        write_text(t.kb / "a.md", c.file);
        t.tracker.script("POST", c.path, {c.reply});
        const RunResult r = t.in_kb(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "Error: " + c.context + "\n\nCaused by:\n    0: transport error to " + t.tracker.url() +
                             c.path + "?" + kFull + ": " + c.cause + "\n    1: " + c.cause +
                             "\n    2: the tracker may have made the change; check before running it again\n");
        EXPECT_EQ(read_text(t.kb / "a.md"), c.file);
    }
}

// Only a regular file is read, and at most 10 MiB of it: a FIFO would block
// the read for ever and /dev/zero never ends. Its type is looked at before it
// is opened, so a dry run refuses it too and the FIFO is never opened. The
// limit keeps the tracker's answer, which holds the text again as JSON (up to
// six times as long), within what vorn reads, so that an article that was
// sent can always be pulled back.
TEST(ArticleFiles, OnlyARegularFileOfAtMost10MiBIsRead) {
    ArticleHome t;
    ASSERT_EQ(::mkfifo((t.kb / "fifo.md").c_str(), 0600), 0);
    stdfs::create_symlink("/dev/zero", t.kb / "zero.md");
    stdfs::create_directories(t.kb / "folder.md");
    write_text(t.kb / "big.md", "");
    stdfs::resize_file(t.kb / "big.md", (std::uintmax_t{10} << 20) + 1);
    struct Case {
        std::string file;
        std::string cause;
    };
    const std::vector<Case> cases = {
        {"fifo.md", "fifo.md is not a regular file"},
        {"zero.md", "zero.md is not a regular file"},
        {"folder.md", "folder.md is not a regular file"},
        {"big.md",
         "big.md is larger than 10485760 bytes, the most an article may hold so that the tracker's answer, which "
         "repeats its text up to six times as long, can be read back"},
    };
    for (const auto& c : cases) {
        for (const std::vector<std::string>& args : {std::vector<std::string>{"--dry-run", "article", "push", c.file},
                                                     {"article", "push", c.file},
                                                     {"--dry-run", "article", "create", c.file, "--project", "WEB"},
                                                     {"article", "create", c.file, "--project", "WEB"}}) {
            SCOPED_TRACE(fmt::format("{}", fmt::join(args, " ")));
            const RunResult r = t.in_kb(args);
            EXPECT_FALSE(r.timed_out);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, "Error: read " + c.file + "\n\nCaused by:\n    " + c.cause + "\n");
        }
    }
    EXPECT_EQ(t.article_requests(), std::vector<std::string>{});
    struct stat st {};
    ASSERT_EQ(::lstat((t.kb / "fifo.md").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    // A link to a regular file is read through.
    write_text(t.home.home() / "pulled.md", pulled_getting_started());
    stdfs::create_symlink(t.home.home() / "pulled.md", t.kb / "link.md");
    const RunResult r = t.in_kb({"article", "push", "link.md"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "No changes to push for 226-1 (link.md).\n");
}

// Crash safety of the user's files: each command that writes one is killed
// with SIGKILL at many moments of its run; the file is then always the whole
// old content or the whole new content (or still absent), and whatever a
// killed run left behind does not stop a later run from doing its work. And
// of the tracker's data: a run interrupted while a write's answer is awaited
// says that the change may have been made, so that it is not made twice.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "commands_support.hpp"
#include "util/sha256.hpp"

extern char** environ;

using namespace vorn::testing;
namespace fs = std::filesystem;

namespace {

// Whether process `pid` has a handler for `signal` now ("SigCgt" in /proc).
bool catches(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("SigCgt:")) return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

// Starts vorn in `cwd` with the home's environment and kills it with SIGKILL
// after `delay` (unless it ended before). With `watch`, the delay counts from
// the moment a new name appears in that folder (the write has begun) instead
// of from the start.
// `signal` is sent in place of SIGKILL, and `wait_status` receives how the
// program ended.
void run_and_kill(const TempHome& home, const std::vector<std::string>& args, const fs::path& cwd,
                  std::chrono::microseconds delay, const std::optional<fs::path>& watch = std::nullopt,
                  const std::string& binary = VORN_RUN_BINARY, int signal = SIGKILL, int* wait_status = nullptr) {
    const auto before = watch ? entries(*watch) : std::vector<std::string>{};
    std::vector<std::string> env_lines{"HOME=" + home.home().string(), "XDG_CONFIG_HOME=" + home.config_home().string(),
                                       "NO_COLOR=1"};
    if (const char* path = std::getenv("PATH")) env_lines.push_back(std::string("PATH=") + path);
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* value = std::getenv(name)) env_lines.push_back(std::string(name) + "=" + value);
    std::vector<char*> envp;
    for (auto& line : env_lines) envp.push_back(line.data());
    envp.push_back(nullptr);
    std::vector<std::string> words{binary};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(rc, 0);
    int status = 0;
    if (watch) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (entries(*watch) == before && std::chrono::steady_clock::now() < give_up) {
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                if (wait_status) *wait_status = status;
                return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
    }
    // A signal the program cleans up for is sent once it has its handler in
    // place for the write (or after a while, when it never does).
    if (watch && signal != SIGKILL) wait_until([&] { return catches(pid, signal); }, std::chrono::seconds(10));
    std::this_thread::sleep_for(delay);
    ::kill(pid, signal);
    ::waitpid(pid, &status, 0);
    if (wait_status) *wait_status = status;
}

// The seed of a test's random kill moments: CRASH_SAFETY_SEED when set, to
// replay a failure (the moments are drawn as fractions of a measured run, so
// they come out alike, not to the microsecond), else a fresh one. Printed
// either way, and named in every failure through the trace.
unsigned kill_seed() {
    unsigned seed = std::random_device{}();
    if (const char* given = std::getenv("CRASH_SAFETY_SEED")) seed = static_cast<unsigned>(std::stoul(given));
    std::cerr << "kill moments drawn with CRASH_SAFETY_SEED=" << seed << "\n";
    return seed;
}

// A file's content; nullopt when there is none.
std::optional<std::string> content(const fs::path& p) {
    if (!fs::exists(fs::symlink_status(p))) return std::nullopt;
    return read_text(p);
}

struct Scenario {
    std::string name;
    std::vector<std::string> args;
    // The file the command writes, under the home.
    std::string file;
    // What is there before each run; nullopt: nothing.
    std::optional<std::string> old_text;
    // Puts the file's old state back before a run (default: writes old_text
    // or removes the file).
    std::function<void(const TempHome&)> reset = nullptr;
};

}  // namespace

TEST(CrashSafety, AKilledWriteLeavesTheOldOrTheNewFileWholeAndALaterRunWorks) {
    // Large bodies make the write itself take long enough for kills to land
    // in it.
    TrackerData data = sample_data();
    std::string big_article;
    for (int i = 0; big_article.size() < (2u << 20); ++i)
        big_article += "Line " + std::to_string(i) + " of the article\n";
    for (auto& a : data.articles)
        if (a.idReadable == "DEMO-A-1") a.content = big_article;
    std::string big_file(3u << 20, '\0');
    for (std::size_t i = 0; i < big_file.size(); ++i) big_file[i] = static_cast<char>('a' + i % 26);
    data.attachments.push_back({"117-9", "DEMO-2", "big.bin", "application/octet-stream", big_file, 0, "jane.doe"});
    TrackerHome t(std::move(data));
    const std::string url = t.tracker.url();
    const std::string instance = "url: \"" + url + "\"\ntoken: \"" + kToken + "\"\n";
    t.home.write_instance("home", url, kToken);
    fs::create_directories(t.home.home() / "work/push");
    // The article to push back: pulled, then edited; the tracker's articles
    // are put back before each push so each one is a fresh change.
    const RunResult pulled = t.run({"article", "pull", "DEMO-A-2"}, RunOptions{.cwd = t.home.home() / "work/push"});
    ASSERT_EQ(pulled.status, 0) << pulled.err;
    const std::string edited = read_text(t.home.home() / "work/push/DEMO-A-2.md") + "\nMine.\n";
    const auto articles = t.store->data.articles;
    const auto restore_articles = [&](const TempHome&) {
        std::lock_guard<std::mutex> hold(t.store->mutex);
        t.store->data.articles = articles;
    };

    const std::vector<Scenario> scenarios = {
        {"configuration", {"config", "set", "board", "Demo Board"}, "config/vornctl/config-work.yml", instance},
        {"default pointer", {"auth", "use", "home"}, "config/vornctl/config.yml", "default: work\n"},
        {"new article", {"article", "pull", "DEMO-A-1"}, "work/DEMO-A-1.md", std::nullopt},
        {"overwritten article", {"article", "pull", "DEMO-A-1", "--overwrite"}, "work/DEMO-A-1.md", "mine\n"},
        {"attachment",
         {"issue", "attachment", "get", "DEMO-2", "big.bin", "--output", "big.bin"},
         "work/big.bin",
         "old bytes\n"},
        {"pushed article", {"article", "push", "push/DEMO-A-2.md"}, "work/push/DEMO-A-2.md", edited, restore_articles},
    };

    const unsigned seed = kill_seed();
    SCOPED_TRACE(::testing::Message() << "CRASH_SAFETY_SEED=" << seed);
    std::mt19937 rng(seed);
    for (const auto& s : scenarios) {
        SCOPED_TRACE(s.name);
        const fs::path file = t.home.home() / s.file;
        const auto reset = [&] {
            if (s.reset) s.reset(t.home);
            if (s.old_text) {
                write_text(file, *s.old_text);
                if (s.file.starts_with("config/"))
                    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
            } else {
                fs::remove(file);
            }
        };
        // A whole run gives the new content and how long a run takes.
        reset();
        const auto start = std::chrono::steady_clock::now();
        RunResult whole = t.run(s.args, RunOptions{.cwd = t.home.home() / "work"});
        const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                                start);
        ASSERT_EQ(whole.status, 0) << whole.err;
        const auto new_text = content(file);
        ASSERT_TRUE(new_text);
        ASSERT_NE(new_text, s.old_text);
        const auto before = entries(file.parent_path());

        // Half the kills spread over a whole run, half within a few
        // milliseconds of the moment the write begins.
        std::uniform_int_distribution<long> anywhere(0, took.count() * 11 / 10), in_write(0, 3000);
        std::size_t killed_before_new = 0;
        for (int i = 0; i < 12; ++i) {
            reset();
            const bool at_write = i % 2;
            const long us = at_write ? in_write(rng) : anywhere(rng);
            run_and_kill(t.home, s.args, t.home.home() / "work", std::chrono::microseconds(us),
                         at_write ? std::optional(file.parent_path()) : std::nullopt);
            const auto now = content(file);
            if (now != new_text) ++killed_before_new;
            ASSERT_TRUE(now == s.old_text || now == new_text)
                << "after a kill at " << us << " us" << (at_write ? " into the write" : "") << ": "
                << (now ? now->size() : 0) << " bytes";
            if (s.file.starts_with("config/")) {
                EXPECT_EQ(mode_of(file) & 077, 0u);
            }
        }
        // What a killed run may leave is a temporary file of its own name,
        // hidden, and (for the configuration) no one else's to read.
        for (const auto& e : fs::directory_iterator(file.parent_path())) {
            const auto name = e.path().filename().string();
            if (std::find(before.begin(), before.end(), name) != before.end()) continue;
            EXPECT_TRUE(name.starts_with("." + file.filename().string() + ".tmp-")) << name;
            if (s.file.starts_with("config/")) {
                EXPECT_EQ(mode_of(e.path()) & 077, 0u) << name;
            }
        }
        // A later run does its work despite the leftovers.
        reset();
        whole = t.run(s.args, RunOptions{.cwd = t.home.home() / "work"});
        ASSERT_EQ(whole.status, 0) << whole.err;
        EXPECT_EQ(content(file), new_text);
        // Some kills landed before the new file was in place, or nothing was shown.
        EXPECT_GT(killed_before_new, 0u);
    }
    // The instances and the default still read as before.
    const RunResult list = t.run({"auth", "list"});
    EXPECT_EQ(list.status, 0) << list.err;
}

// Interrupted (not killed) while a download goes into its temporary file,
// the command takes the file away and ends as the signal ends a program;
// also when the terminal goes away (SIGHUP) or on Ctrl-\ (SIGQUIT).
TEST(CrashSafety, AnInterruptedDownloadLeavesNoTemporaryFile) {
    TrackerData data = sample_data();
    data.attachments.push_back(
        {"117-9", "DEMO-2", "big.bin", "application/octet-stream", std::string(1 << 20, 'b'), 0, "jane.doe"});
    TrackerHome t(std::move(data));
    // The answer comes late: the command waits with its temporary file open.
    t.tracker.always("GET", "/api/files/{attachment}",
                     Reply::json(std::string(1 << 20, 'b')).after(std::chrono::seconds(4)));
    const fs::path work = t.home.home() / "work";
    fs::create_directories(work);
    // SIGQUIT would leave a core dump in the folder.
    rlimit cores{};
    ASSERT_EQ(::getrlimit(RLIMIT_CORE, &cores), 0);
    const rlimit no_cores{0, cores.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_CORE, &no_cores), 0);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(signal);
        int status = 0;
        run_and_kill(t.home, {"issue", "attachment", "get", "DEMO-2", "big.bin"}, work, std::chrono::milliseconds(0),
                     work, VORN_RUN_BINARY, signal, &status);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_EQ(entries(work), std::vector<std::string>{});
    }
    ::setrlimit(RLIMIT_CORE, &cores);
}

// Interrupted once a write has reached the tracker and before its answer
// comes, a command cannot know whether the change was made: it says so,
// naming the request, and ends as the signal ends a program. Without a word
// the user would take the run for cancelled and make a second issue,
// comment or work item.
TEST(CrashSafety, AnInterruptedWriteSaysTheChangeMayHaveBeenMade) {
    struct Writer {
        std::vector<std::string> args;
        std::string method, pattern;
        std::string path;  // as received, and as named in the message
    };
    const std::vector<Writer> writers = {
        {{"issue", "create", "--project", "DEMO", "--summary", "s"}, "POST", "/api/issues", "/api/issues"},
        {{"issue", "comment", "DEMO-2", "hello"}, "POST", "/api/issues/{id}/comments", "/api/issues/DEMO-2/comments"},
        {{"issue", "delete", "DEMO-2", "-y"}, "DELETE", "/api/issues/{id}", "/api/issues/DEMO-2"},
        {{"work", "add", "DEMO-2", "30", "done"},
         "POST",
         "/api/issues/{id}/timeTracking/workItems",
         "/api/issues/DEMO-2/timeTracking/workItems"},
        {{"issue", "attachment", "add", "DEMO-2", "a.txt"},
         "POST",
         "/api/issues/{id}/attachments",
         "/api/issues/DEMO-2/attachments"},
        {{"sprint", "create", "--board", "Demo Board", "--name", "S"},
         "POST",
         "/api/agiles/{id}/sprints",
         "/api/agiles/108-1/sprints"},
    };
    for (const auto& w : writers) {
        for (const int signal : {SIGINT, SIGTERM}) {
            SCOPED_TRACE(fmt::format("{} ({})", fmt::join(w.args, " "), signal));
            // A tracker of its own each time: the held answer keeps one of
            // its threads until it goes.
            TrackerHome t;
            t.home.write_file("work/a.txt", "attached\n");
            t.tracker.script(w.method, w.pattern, {Reply::json("{}").after(std::chrono::seconds(30))});
            RunOptions options;
            options.cwd = t.home.home() / "work";
            options.signal_number = signal;
            options.signal_when = [&] { return received(t.tracker, w.method, w.path); };
            const RunResult r = t.run(w.args, options);
            EXPECT_EQ(r.signal, signal) << r.status << " " << r.err;
            EXPECT_EQ(r.err, "interrupted while waiting for the tracker's answer to " + w.method + " " + w.path +
                                 "; the change may have been made: check before running it again\n");
            EXPECT_EQ(r.out, "");
        }
    }
}

TEST(CrashSafety, AKilledSelfUpdateLeavesTheOldOrTheNewProgramAndALaterUpdateWorks) {
#if defined(__aarch64__)
    const std::string asset = "/latest/vorn-linux-aarch64";
#else
    const std::string asset = "/latest/vorn-linux-x86_64";
#endif
    // The published build: a script the update's smoke test can start.
    const std::string published = "#!/bin/sh\necho 'vorn 9.9.9 (abcdef012345, built 2099-01-01T00:00:00Z)'\n";
    FakeTracker packages;
    packages.on("GET", asset, [&](const Request&) {
        Reply r = Reply::text(200, published);
        r.content_type = "application/octet-stream";
        return r;
    });
    packages.on("GET", asset + ".sha256", [&](const Request&) {
        return Reply::text(200, vorn::sha256::hex(published) + "  " + fs::path(asset).filename().string() + "\n");
    });
    TempHome home;
    const fs::path folder = home.home() / "bin", exe = folder / "vorn";
    fs::create_directories(folder);
    struct stat built {};
    ASSERT_EQ(::stat(VORN_RUN_BINARY, &built), 0);
    // The program to update is a second name of the built one (copying it
    // each time would be slow); an update only ever renames over the name.
    const auto reset = [&] {
        fs::remove(exe);
        fs::create_hard_link(VORN_RUN_BINARY, exe);
    };
    const auto is_old = [&] {
        struct stat st {};
        return ::stat(exe.c_str(), &st) == 0 && st.st_ino == built.st_ino;
    };
    const std::vector<std::string> args = {"version", "update", "--force", "--url", packages.url()};

    reset();
    const auto start = std::chrono::steady_clock::now();
    RunResult whole = home.run(args, {}, exe.string());
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    ASSERT_EQ(whole.status, 0) << whole.err;
    ASSERT_EQ(read_text(exe), published);

    const unsigned seed = kill_seed();
    SCOPED_TRACE(::testing::Message() << "CRASH_SAFETY_SEED=" << seed);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<long> anywhere(0, took.count() * 11 / 10), in_write(0, 3000);
    std::size_t killed_before_new = 0;
    for (int i = 0; i < 12; ++i) {
        reset();
        const bool at_write = i % 2;
        const long us = at_write ? in_write(rng) : anywhere(rng);
        run_and_kill(home, args, folder, std::chrono::microseconds(us), at_write ? std::optional(folder) : std::nullopt,
                     exe.string());
        if (is_old()) {
            ++killed_before_new;
        } else {
            ASSERT_EQ(read_text(exe), published) << "after a kill at " << us << " us";
        }
        // Besides the fixed "vorn.new", a kill may leave the empty file with
        // which the update checks that the folder is writable: a name of its
        // own that no run reads.
        for (const auto& name : entries(folder))
            EXPECT_TRUE(name == "vorn" || name == "vorn.new" || name.starts_with(".vorn-write-probe-")) << name;
    }
    EXPECT_GT(killed_before_new, 0u);
    // A leftover "vorn.new" is replaced by the next update, never run as is.
    reset();
    whole = home.run(args, {}, exe.string());
    ASSERT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(read_text(exe), published);
    for (const auto& name : entries(folder))
        EXPECT_TRUE(name == "vorn" || name.starts_with(".vorn-write-probe-")) << name;
    // The built program itself was never written.
    struct stat after {};
    ASSERT_EQ(::stat(VORN_RUN_BINARY, &after), 0);
    EXPECT_EQ(after.st_size, built.st_size);
    EXPECT_EQ(after.st_mtim.tv_sec, built.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, built.st_mtim.tv_nsec);
}

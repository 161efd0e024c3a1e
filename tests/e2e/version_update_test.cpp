// `version update` through the built binary: a copy of the program in a
// temporary folder updates itself from the fake tracker serving a published
// build, its checksum and a Last-Modified date. What is checked is what a user
// sees (exit status, both streams), what was asked of the server, and whether
// the copy on disk was replaced: a new file (new inode) with the downloaded
// bytes and the old mode, or the very same file, with nothing left beside it.
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <sys/stat.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "build_info.hpp"
#include "support/fake_tracker.hpp"
#include "support/run_vorn.hpp"
#include "util/text.hpp"

namespace fs = std::filesystem;
using vorn::testing::FakeTracker;
using vorn::testing::read_text;
using vorn::testing::Reply;
using vorn::testing::Request;
using vorn::testing::RunOptions;
using vorn::testing::RunResult;
using vorn::testing::TempHome;

namespace {

#if defined(__aarch64__)
const std::string kAssetName = "vorn-linux-aarch64";
#else
const std::string kAssetName = "vorn-linux-x86_64";
#endif
const std::string kAsset = "/latest/" + kAssetName;
const std::string kChecksum = kAsset + ".sha256";

// Publication dates on either side of any build time.
const std::string kNewer = "Fri, 01 Jan 2100 00:00:00 GMT";
const std::string kOlder = "Mon, 01 Jan 2001 00:00:00 GMT";

// Stand-in builds: scripts the smoke test can run.
const std::string kOtherBuildVersion = "9.9.9 (abcdef012345, built 2099-01-01T00:00:00Z)";
const std::string kOtherBuild = "#!/bin/sh\necho 'vorn " + kOtherBuildVersion + "'\n";
const std::string kForeignBuild = "#!/bin/sh\necho 'other tool 1.0'\n";
const std::string kBrokenBuild = "#!/bin/sh\necho 'cannot start' >&2\nexit 1\n";

std::string sha256_hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_sha256(), nullptr) != 1) ADD_FAILURE();
    static const char* const hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 0xF];
    }
    return out;
}

std::string gnu_checksum(const std::string& bytes) { return sha256_hex(bytes) + "  " + kAssetName + "\n"; }

std::string bsd_checksum_upper(const std::string& bytes) {
    std::string digest = sha256_hex(bytes);
    for (char& c : digest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return "SHA256 (" + kAssetName + ") = " + digest + "\n";
}

// What the package location serves.
struct Published {
    std::string asset;
    std::optional<std::string> checksum;  // none: 404
    std::string last_modified;            // empty: no header
};

// A copy of the built program in a folder of its own, and a package location.
class Sandbox {
public:
    explicit Sandbox(const Published& published) {
        fs::create_directories(folder_);
        fs::copy_file(VORN_BINARY, exe_);
        // Not the usual 0755, so that a mode that is not carried over shows.
        fs::permissions(exe_, fs::perms(0750), fs::perm_options::replace);
        before_ = identity();

        auto dated = [lm = published.last_modified](Reply r) {
            return lm.empty() ? r : std::move(r).with_header("Last-Modified", lm);
        };
        const Reply head = dated(Reply::text(200, ""));
        Reply asset = dated(Reply::text(200, published.asset));
        asset.content_type = "application/octet-stream";
        const Reply checksum = published.checksum ? Reply::text(200, *published.checksum)
                                                  : Reply::text(404, "not found");
        tracker_.on("HEAD", kAsset, [head](const Request&) { return head; });
        tracker_.on("GET", kAsset, [asset](const Request&) { return asset; });
        tracker_.on("GET", kChecksum, [checksum](const Request&) { return checksum; });
    }

    RunResult vorn(const std::vector<std::string>& args, const RunOptions& options = {}) const {
        return home_.run(args, options, exe_.string());
    }
    std::string base() const { return tracker_.url(); }
    std::string download_url() const { return tracker_.url() + kAsset; }
    std::string exe() const { return exe_.string(); }
    std::string folder() const { return folder_.string(); }

    // The file's inode, size and modification time: a replacement changes the
    // first, a write in place the others.
    std::tuple<ino_t, off_t, long, long> identity() const {
        struct stat st {};
        if (::stat(exe_.c_str(), &st) != 0) return {};
        return {st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
    }
    bool same_file() const { return identity() == before_; }
    // Permission bits in octal, as `ls` users read them.
    std::string mode() const {
        char text[8];
        const auto bits = fs::status(exe_).permissions() & fs::perms::mask;
        std::snprintf(text, sizeof text, "%o", static_cast<unsigned>(bits));
        return text;
    }

    std::vector<std::string> entries() const { return vorn::testing::entries(folder_); }
    // "METHOD target" of every request, in order.
    std::vector<std::string> requests() const { return vorn::testing::sent(tracker_); }

    // The copy is the file it was, unwritten, alone in its folder.
    void expect_untouched() const {
        EXPECT_TRUE(same_file());
        EXPECT_EQ(mode(), "750");
        EXPECT_EQ(entries(), std::vector<std::string>{"vorn"});
    }

private:
    TempHome home_;
    FakeTracker tracker_;
    fs::path folder_ = home_.home() / "bin";
    fs::path exe_ = folder_ / "vorn";
    std::tuple<ino_t, off_t, long, long> before_;
};

// The version text and build time of the built program, from its banner.
struct BuildIdentity {
    std::string version_text;
    std::string build_time;
};

BuildIdentity build_identity() {
    TempHome home;
    const RunResult r = home.run({"--version"});
    std::smatch m;
    static const std::regex banner(R"(^vorn (\d+\.\d+\.\d+ \([0-9a-f]{12}, built (\S+)\))\n$)");
    if (!std::regex_match(r.out, m, banner)) {
        ADD_FAILURE() << "unexpected banner: " << r.out;
        return {};
    }
    return {m[1].str(), m[2].str()};
}

}  // namespace

TEST(VersionUpdateBinary, ReplacesItselfWithAVerifiedBuildThatStarts) {
    const BuildIdentity running = build_identity();
    const std::string itself = read_text(VORN_BINARY);
    struct Case {
        const char* name;
        Published published;
        std::vector<std::string> extra_args;
        std::string base_suffix;  // appended to the location given with --url
        std::string to;           // the new build's version as reported
        std::vector<std::string> requests;
    };
    const std::vector<Case> cases = {
        {"newer copy of itself",
         {itself, gnu_checksum(itself), kNewer},
         {},
         "",
         running.version_text,
         {"HEAD " + kAsset, "GET " + kAsset, "GET " + kChecksum}},
        // --force: no HEAD, so an older publication installs all the same; a
        // location with a trailing "/" still names the asset with one "/".
        {"forced older build",
         {kOtherBuild, bsd_checksum_upper(kOtherBuild), kOlder},
         {"--force"},
         "/",
         kOtherBuildVersion,
         {"GET " + kAsset, "GET " + kChecksum}},
        // No date to compare: the download goes ahead. A banner that is not
        // this program's is reported whole.
        {"undated foreign banner",
         {kForeignBuild, gnu_checksum(kForeignBuild), ""},
         {},
         "",
         "other tool 1.0",
         {"HEAD " + kAsset, "GET " + kAsset, "GET " + kChecksum}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox box(c.published);
        std::vector<std::string> args = {"version", "update", "--url", box.base() + c.base_suffix};
        args.insert(args.end(), c.extra_args.begin(), c.extra_args.end());
        const RunResult r = box.vorn(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, "Updating from " + box.download_url() + "\nUpdated " + box.exe() +
                             "\n  from: " + running.version_text + "\n  to:   " + c.to + "\n");
        EXPECT_EQ(box.requests(), c.requests);
        EXPECT_FALSE(box.same_file());
        EXPECT_TRUE(read_text(box.exe()) == c.published.asset) << "the copy does not hold the download";
        EXPECT_EQ(box.mode(), "750");
        EXPECT_EQ(box.entries(), std::vector<std::string>{"vorn"});
    }
}

TEST(VersionUpdateBinary, RefusesABuildThatIsNotVerifiedOrDoesNotStart) {
    const std::string different = "#!/bin/sh\necho 'vorn 0.0.1'\n";
    struct Case {
        const char* name;
        Published published;
        // Standard error, given the download address and the executable's folder.
        std::function<std::string(const std::string&, const std::string&)> err;
    };
    const std::vector<Case> cases = {
        {"checksum of other bytes",
         {kOtherBuild, gnu_checksum(different), kNewer},
         [&](const std::string& url, const std::string&) {
             return "Error: checksum mismatch: expected " + sha256_hex(different) + " (from " + url + ".sha256), got " +
                    sha256_hex(kOtherBuild) +
                    ". Refusing to install. Re-run `vorn version update` later, or fetch the binary manually.\n";
         }},
        {"checksum not published",
         {kOtherBuild, std::nullopt, kNewer},
         [](const std::string& url, const std::string&) {
             return "Error: published checksum at " + url +
                    ".sha256 is unavailable (HTTP status 404); update "
                    "refused\n";
         }},
        // Verified, but it does not start: the old program stays in place and
        // the new one is not left lying beside it.
        {"build that fails its smoke test",
         {kBrokenBuild, bsd_checksum_upper(kBrokenBuild), kNewer},
         [](const std::string&, const std::string& dir) {
             return "Error: smoke test of the new binary at " + dir + "/vorn.new failed; " + dir +
                    "/vorn was not replaced\n\nCaused by:\n    " + dir +
                    "/vorn.new --version exited with exit status: 1: cannot start\n";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox box(c.published);
        const RunResult r = box.vorn({"version", "update", "--url", box.base()});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "Updating from " + box.download_url() + "\n");
        EXPECT_EQ(r.err, c.err(box.download_url(), box.folder()));
        EXPECT_EQ(box.requests(), (std::vector<std::string>{"HEAD " + kAsset, "GET " + kAsset, "GET " + kChecksum}));
        box.expect_untouched();
    }
}

TEST(VersionUpdateBinary, DryRunAsksNothingAndChangesNothing) {
    const std::vector<std::vector<std::string>> spellings = {
        {"version", "update", "--dry-run"},
        {"version", "update", "--dry-run", "--force"},
    };
    for (const auto& spelling : spellings) {
        SCOPED_TRACE(spelling.back());
        Sandbox box({kOtherBuild, gnu_checksum(kOtherBuild), kNewer});
        std::vector<std::string> args = spelling;
        args.insert(args.end(), {"--url", box.base()});
        const RunResult r = box.vorn(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, "Updating from " + box.download_url() +
                             "\n(dry-run) would download and replace the running binary\n");
        EXPECT_EQ(box.requests(), std::vector<std::string>{});
        box.expect_untouched();
    }
}

TEST(VersionUpdateBinary, PublishedBuildNoNewerThanTheRunningOneIsNotDownloaded) {
    const BuildIdentity running = build_identity();
    Sandbox box({kOtherBuild, gnu_checksum(kOtherBuild), kOlder});
    const RunResult r = box.vorn({"version", "update", "--url", box.base()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "Updating from " + box.download_url() + "\nAlready up to date (built " + running.build_time +
                         "). Pass `--force` to reinstall anyway.\n");
    EXPECT_EQ(box.requests(), std::vector<std::string>{"HEAD " + kAsset});
    box.expect_untouched();
}

TEST(VersionUpdateBinary, WithoutABuiltInLocationCheckAndUpdateNameWhatIsMissing) {
    if (*vorn::build::update_url != '\0') GTEST_SKIP() << "built with an update location";
    const std::string missing = "Error: no update location: this program was built with an empty VORNCTL_UPDATE_URL";
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"version", "check"}, missing + "; pass --url <location> to 'vorn version update' instead\n"},
        {{"version", "update"}, missing + "; pass --url <location>\n"},
        // Blanks are no location: the built-in one is wanted, and there is none.
        {{"version", "update", "--url", "  "}, missing + "; pass --url <location>\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        Sandbox box({kOtherBuild, gnu_checksum(kOtherBuild), kNewer});
        const RunResult r = box.vorn(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
        box.expect_untouched();
    }
}

// Interrupted during the smoke test, the update stops the new build it runs
// and takes it away again, leaving the old program as it was.
TEST(VersionUpdateBinary, InterruptedSmokeTestStopsTheChildAndRemovesTheNewBuild) {
    // Notes its process id beside itself, then never answers.
    const std::string hanging = "#!/bin/sh\necho $$ > \"$0.pid.tmp\"\nmv \"$0.pid.tmp\" \"$0.pid\"\nexec sleep 60\n";
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        Sandbox box({hanging, gnu_checksum(hanging), kNewer});
        RunOptions options;
        options.signal_when_exists = box.folder() + "/vorn.new.pid";
        options.signal_number = signal;
        const RunResult r = box.vorn({"version", "update", "--url", box.base()}, options);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.signal, signal);
        EXPECT_TRUE(box.same_file());
        EXPECT_EQ(box.entries(), (std::vector<std::string>{"vorn", "vorn.new.pid"}));
        const std::string pid(vorn::text::trim(read_text(box.folder() + "/vorn.new.pid"), "\n"));
        // Gone, or a zombie left for the system to reap: no longer running.
        // The kill takes effect when the child next gets a core, which on a
        // busy machine may be a while after the update itself has ended.
        std::string stat_text;
        const auto stopped = [&] {
            stat_text = read_text("/proc/" + pid + "/stat");
            const auto state_at = stat_text.rfind(')');
            return stat_text.empty() || (state_at != std::string::npos && stat_text.substr(state_at + 2, 1) == "Z");
        };
        EXPECT_TRUE(vorn::testing::wait_until(stopped)) << stat_text;
    }
}

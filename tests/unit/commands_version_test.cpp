/*
 * Tests for the version command: the banner, the download URL, comparing a server's Last-Modified
 * date with the build time, the checksum file parser, the temporary path and the self-update.
 * PackageServer serves this platform's asset and its ".sha256" file on the loopback and records
 * every request, while InstallDir makes a temporary folder holding a shell script in place of the
 * executable, with a fixed mode. Each update test sets the server's asset, checksum and date,
 * points UpdateOptions at both, runs update::run, and then checks the printed text, the error,
 * whether the script was replaced, its mode, any leftover files and the exact request list.
 */
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include "build_info.hpp"
#include "commands/version/update.hpp"
#include "commands/version/version.hpp"
#include "support/errors.hpp"
#include "support/files.hpp"
#include "util/error.hpp"
#include "util/sha256.hpp"

namespace stdfs = std::filesystem;
namespace version = vorn::commands::version;
namespace update = vorn::commands::version::update;
using vorn::testing::entries;
using vorn::testing::error_line;
using vorn::testing::error_of;
using vorn::testing::read_text;
using vorn::testing::TempDir;
using vorn::testing::write_text;

namespace {

// The asset name for this platform, or "unsupported" where there is none; the server routes on it
// and the expected request paths are built from it.
const std::string kAsset = version::asset_name().value_or("unsupported").data();

// Formats epoch seconds as an HTTP date in GMT; for example, 0 gives "Thu, 01 Jan 1970 00:00:00
// GMT".
std::string http_date(long long epoch) {
    std::time_t t = static_cast<std::time_t>(epoch);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &tm);
    return buf;
}

// A package location on the loopback: the asset, its checksum file and the
// Last-Modified header, each switchable per test; every request is recorded.
class PackageServer {
public:
    // The asset's bytes, served for GET and HEAD of the asset name.
    std::string asset;
    std::optional<std::string> checksum;  // none: the checksum file answers 404
    // When set, it is sent as the asset's Last-Modified header; when unset, no date is sent.
    std::optional<std::string> last_modified;

    PackageServer() {
        // The handler runs on the server thread while the test reads requests, hence the lock;
        // HEAD requests reach it too, as the expected request lists show, and capture group 1 is
        // the name after "/latest/".
        server_.Get("/latest/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mu_);
            requests_.push_back(req.method + " " + req.path);
            const std::string name = req.matches[1];
            if (name == kAsset) {
                if (last_modified) res.set_header("Last-Modified", *last_modified);
                res.set_content(asset, "application/octet-stream");
            } else if (name == kAsset + ".sha256" && checksum) {
                res.set_content(*checksum, "text/plain");
            } else {
                res.status = 404;
            }
        });
        // Binding to a free loopback port before the thread starts makes the port known to base()
        // at once, and the wait below ensures the first request is not refused.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // stop must come before join, because listen_after_bind does not return until the server is
    // stopped.
    ~PackageServer() {
        server_.stop();
        thread_.join();
    }

    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    // Built the same way as the command builds it: the base, then "latest/", then the asset name.
    std::string download_url() const { return version::build_download_url(base(), kAsset); }
    std::vector<std::string> requests() {
        std::lock_guard lock(mu_);
        return requests_;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mu_;
    std::vector<std::string> requests_;
};

// A folder holding a stand-in for the running executable.
struct InstallDir {
    // The old script prints a banner with an old version; kMode is checked after every update to
    // show the mode is kept whether or not the file was replaced.
    static constexpr char kOld[] = "#!/bin/sh\necho 'vorn 0.0.1 (000000000000, built 2000-01-01T00:00:00Z)'\n";
    static constexpr stdfs::perms kMode = stdfs::perms::owner_all | stdfs::perms::group_read | stdfs::perms::group_exec;
    TempDir temp;
    // Members initialise in declaration order, so temp exists before dir and exe are taken from
    // it.
    stdfs::path dir = temp.path();
    stdfs::path exe = dir / "vorn";

    InstallDir() {
        write_text(exe, kOld);
        stdfs::permissions(exe, kMode);
    }
};

// The error update::run raises; what it printed first stays in `out`.
vorn::Error update_error(const update::UpdateOptions& options, std::ostream& out) {
    return error_of([&] { update::run(options, "", out); }, vorn::Error("<no error>"));
}

const std::string kNewBanner = "vorn 9.9.9 (abcdefabcdef, built 2030-01-01T00:00:00Z)";
const std::string kGoodScript = "#!/bin/sh\necho '" + kNewBanner + "'\n";
const std::string kFailingScript = "#!/bin/sh\necho 'boom' >&2\nexit 3\n";

// A GNU-style checksum line: the lowercase hex digest, two spaces, then the asset name.
std::string gnu_sidecar(const std::string& bytes) { return vorn::sha256::hex(bytes) + "  " + kAsset + "\n"; }

}  // namespace

TEST(VersionShow, PrintsBannerWithBuildIdentity) {
    std::ostringstream out;
    version::show(out);
    EXPECT_EQ(out.str(), fmt::format("vorn {} ({}, built {})\n", vorn::build::release, vorn::build::build_id,
                                     vorn::build::build_time));
}

// Any number of trailing slashes on the base collapse to one before "latest/" and the asset name.
TEST(VersionDownloadUrl, TrailingSlashesCollapse) {
    for (const char* base : {"http://h/p", "http://h/p/", "http://h/p//"})
        EXPECT_EQ(version::build_download_url(base, "a"), "http://h/p/latest/a") << base;
}

// Offsets and zone names are applied before comparing: "11:05:07 +0200" is 09:05:07Z, the same
// instant, so NotNewer; "04:05:08 EST" is 09:05:08Z, one second later, so Newer. A date in another
// format, an unknown month, 30 February, a wrong weekday or an unreadable build time gives
// Undecided.
TEST(VersionDates, CompareAsInstants) {
    struct Case {
        const char* remote;
        const char* build;
        version::DateOrder want;
    } cases[] = {
        {"Sat, 31 Jan 2026 09:05:08 GMT", "2026-01-31T09:05:07Z", version::DateOrder::Newer},
        {"Sat, 31 Jan 2026 09:05:07 GMT", "2026-01-31T09:05:07Z", version::DateOrder::NotNewer},
        {"Sat, 31 Jan 2026 11:05:07 +0200", "2026-01-31T09:05:07Z", version::DateOrder::NotNewer},
        {"31 Jan 2026 04:05:08 EST", "2026-01-31T09:05:07Z", version::DateOrder::Newer},
        {"Fri, 30 Jan 2026 23:59:59 GMT", "2026-01-31T09:05:07Z", version::DateOrder::NotNewer},
        {"Sat, 31 Jan 2026 09:05:08 GMT", "2026-01-31T10:05:07+01:00", version::DateOrder::Newer},
        {"2026-01-31T09:05:08Z", "2026-01-31T09:05:07Z", version::DateOrder::Undecided},
        {"Sat, 31 Foo 2026 09:05:08 GMT", "2026-01-31T09:05:07Z", version::DateOrder::Undecided},
        {"Sat, 30 Feb 2026 09:05:08 GMT", "2026-01-31T09:05:07Z", version::DateOrder::Undecided},
        // A day of the week that does not fit the date.
        {"Mon, 31 Jan 2026 09:05:08 GMT", "2026-01-31T09:05:07Z", version::DateOrder::Undecided},
        {"Sat, 31 Jan 2026 09:05:08 GMT", "yesterday", version::DateOrder::Undecided},
    };
    for (const auto& c : cases)
        EXPECT_EQ(version::compare_build_dates(c.remote, c.build), c.want) << c.remote << " vs " << c.build;
}

// check::run sends a single HEAD request and reports newer or up to date; a missing or unreadable
// date is not an error but prints the could-not-determine line.
TEST(VersionCheck, ReportsWhatTheServerSays) {
    const long long epoch = vorn::build::build_epoch;
    struct Case {
        const char* name;
        std::optional<std::string> last_modified;
        std::string want;
    } cases[] = {
        {"newer", http_date(epoch + 1),
         fmt::format("Newer build available: {} (running: {})\nRun `vorn version update` to install.\n",
                     http_date(epoch + 1), vorn::build::build_time)},
        {"same instant", http_date(epoch),
         fmt::format("Up to date (running: {}, remote: {}).\n", vorn::build::build_time, http_date(epoch))},
        {"no header", std::nullopt, ""},
        {"unreadable header", std::string("last week"), ""},
    };
    for (auto& c : cases) {
        PackageServer server;
        server.last_modified = c.last_modified;
        std::ostringstream out;
        version::check::run(server.base(), out);
        // An empty want stands for the could-not-determine message, which needs the server's URL
        // and so is built only after the server has started.
        std::string want = c.want.empty()
                               ? fmt::format("Could not determine remote build date from {} (running: {}).\n",
                                             server.download_url(), vorn::build::build_time)
                               : c.want;
        EXPECT_EQ(out.str(), want) << c.name;
        EXPECT_EQ(server.requests(), std::vector<std::string>{"HEAD /latest/" + kAsset}) << c.name;
    }
}

// A blank location fails before any request is sent; a refused connection fails with a message
// naming the method and URL and one cause below it; neither prints anything.
TEST(VersionCheck, FailsWithoutLocationOrAnswer) {
    std::ostringstream out;
    const auto check_error = [&](const std::string& url) {
        return error_of([&] { version::check::run(url, out); }, vorn::Error("<no error>"));
    };
    const vorn::Error unset = check_error("  ");
    EXPECT_EQ(unset.one_line(),
              "no update location: this program was built with an empty VORNCTL_UPDATE_URL; pass "
              "--url <location> to 'vorn version update' instead");
    // Port 1 on the loopback refuses connections.
    const vorn::Error refused = check_error("http://127.0.0.1:1");
    EXPECT_EQ(refused.message(), "HEAD http://127.0.0.1:1/latest/" + kAsset);
    EXPECT_EQ(refused.chain().size(), 2u);
    EXPECT_EQ(out.str(), "");
}

TEST(VersionSidecar, ParsesBsdAndGnuForms) {
    // The uppercase digest parses to the lowercase one, so the result is normalised to lowercase.
    const std::string d(64, 'a');
    const std::string D(64, 'A');
    struct Case {
        std::string text;
        std::optional<std::string> want;
    } cases[] = {
        {"SHA256 (vorn) = " + D + "\n", d},
        {d + "  vorn-linux-x86_64\n", d},
        {"\r\n  " + d + "  vorn\r\n", d},
        {"a=b\n" + d + "  vorn\n", d},
        {d.substr(1) + "  vorn\n", std::nullopt},
        {d + "0  vorn\n", std::nullopt},
        {std::string(63, 'a') + "g  vorn\n", std::nullopt},
        {"", std::nullopt},
    };
    // The cases accept the BSD "SHA256 (name) = hex" and GNU "hex  name" forms, CRLF and leading
    // blanks, and skip non-digest lines; the name in the line is not matched against the asset.
    // Digests of 63 or 65 characters, a non-hex character, or empty text give nothing.
    for (const auto& c : cases) EXPECT_EQ(update::parse_sha256_sidecar(c.text), c.want) << c.text;
}

TEST(VersionUpdate, TemporaryPathIsNeverTheExecutable) {
    // The extension is replaced by ".new", and when that would give the executable's own path,
    // ".new" is appended instead.
    EXPECT_EQ(update::temporary_path("/opt/bin/vorn"), "/opt/bin/vorn.new");
    EXPECT_EQ(update::temporary_path("/opt/bin/vorn.bin"), "/opt/bin/vorn.new");
    EXPECT_EQ(update::temporary_path("/opt/bin/vorn.new"), "/opt/bin/vorn.new.new");
}

// The update against a package location: what is printed or raised, what is
// requested, and whether the stand-in executable was replaced.
TEST(VersionUpdate, Scenarios) {
    const long long epoch = vorn::build::build_epoch;
    enum class Sum { Right, Wrong, Missing, Garbage };
    struct Case {
        const char* name;
        std::string asset = kGoodScript;
        Sum sum = Sum::Right;
        std::optional<std::string> last_modified = std::nullopt;
        bool dry_run = false;
        bool force = false;
        // 1 MiB by default; the cap of 8 bytes used below is smaller than the good script, so the
        // download fails before the checksum is fetched.
        std::size_t max_bytes = std::size_t(1) << 20;
        std::string want_error = "";  // start of the one-line error; empty: success
        bool replaced = false;
        std::vector<std::string> want_requests = {};  // "HEAD", "GET", "SUM" in order
    };
    // Requests come in this order: HEAD for the date check (skipped under force), GET of the
    // asset, then GET of the checksum; an up-to-date result stops after HEAD, and a dry run sends
    // no request at all.
    const Case cases[] = {
        {.name = "newer build installs",
         .last_modified = http_date(epoch + 86400),
         .replaced = true,
         .want_requests = {"HEAD", "GET", "SUM"}},
        {.name = "no date installs", .replaced = true, .want_requests = {"HEAD", "GET", "SUM"}},
        {.name = "up to date", .last_modified = http_date(epoch), .want_requests = {"HEAD"}},
        {.name = "force reinstalls older build",
         .last_modified = http_date(epoch - 86400),
         .force = true,
         .replaced = true,
         .want_requests = {"GET", "SUM"}},
        {.name = "dry run", .dry_run = true},
        {.name = "dry run with force", .dry_run = true, .force = true},
        {.name = "checksum mismatch",
         .sum = Sum::Wrong,
         .want_error = "checksum mismatch: expected ",
         .want_requests = {"HEAD", "GET", "SUM"}},
        {.name = "checksum missing",
         .sum = Sum::Missing,
         .want_error = "published checksum at ",
         .want_requests = {"HEAD", "GET", "SUM"}},
        {.name = "checksum without digest",
         .sum = Sum::Garbage,
         .want_error = "sidecar at ",
         .want_requests = {"HEAD", "GET", "SUM"}},
        {.name = "smoke test fails",
         .asset = kFailingScript,
         .want_error = "smoke test of the new binary at ",
         .want_requests = {"HEAD", "GET", "SUM"}},
        {.name = "download over the cap",
         .max_bytes = 8,
         .want_error = "read body from ",
         .want_requests = {"HEAD", "GET"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PackageServer server;
        InstallDir install;
        server.asset = c.asset;
        server.last_modified = c.last_modified;
        switch (c.sum) {
            // A wrong checksum is the digest of different bytes in the right format, so parsing
            // succeeds and only the comparison fails.
            case Sum::Right: server.checksum = gnu_sidecar(c.asset); break;
            case Sum::Wrong: server.checksum = gnu_sidecar(c.asset + "tampered"); break;
            case Sum::Missing: server.checksum.reset(); break;
            case Sum::Garbage: server.checksum = "not a digest\n"; break;
        }
        update::UpdateOptions options;
        options.url = server.base();
        options.dry_run = c.dry_run;
        options.force = c.force;
        options.exe_path = install.exe.string();
        options.max_download_bytes = c.max_bytes;

        std::ostringstream out;
        // error_line gives "<no error>" when nothing is raised, as the success branch checks.
        const std::string error = error_line([&] { update::run(options, "", out); });

        const std::string url = server.download_url();
        const std::string exe = install.exe.string();
        if (c.want_error.empty()) {
            EXPECT_EQ(error, "<no error>");
            // Every run that gets past the location and write checks first prints "Updating from"
            // and the URL, even when it later fails.
            std::string want = "Updating from " + url + "\n";
            if (c.dry_run) want += "(dry-run) would download and replace the running binary\n";
            else if (!c.replaced)
                want += fmt::format("Already up to date (built {}). Pass `--force` to reinstall anyway.\n",
                                    vorn::build::build_time);
            else
                want += fmt::format("Updated {}\n  from: {}\n  to:   {}\n", exe, version::version_text(),
                                    kNewBanner.substr(5));
            EXPECT_EQ(out.str(), want);
        } else {
            EXPECT_EQ(error.substr(0, c.want_error.size()), c.want_error) << error;
            EXPECT_EQ(out.str(), "Updating from " + url + "\n");
        }

        // The bytes are either the downloaded asset or still the old script; a failed check must
        // never leave a partly replaced file.
        EXPECT_EQ(read_text(install.exe), c.replaced ? c.asset : std::string(InstallDir::kOld));
        EXPECT_EQ(stdfs::status(install.exe).permissions(), InstallDir::kMode);
        // No probe or temporary file is left behind, whatever happened.
        EXPECT_EQ(entries(install.dir), std::vector<std::string>{"vorn"});

        // Expands the shorthand into the request lines the server records.
        std::vector<std::string> want_requests;
        for (const auto& r : c.want_requests) {
            if (r == "SUM") want_requests.push_back("GET /latest/" + kAsset + ".sha256");
            else want_requests.push_back(r + " /latest/" + kAsset);
        }
        EXPECT_EQ(server.requests(), want_requests);
    }
}

TEST(VersionUpdate, SmokeTestFailureNamesExitStatusAndStderr) {
    PackageServer server;
    InstallDir install;
    // The smoke test runs the new file with --version; a nonzero exit is reported with its stderr,
    // or "no stderr" if there is none, and an exit of zero with no output is a failure as well.
    for (const auto& [script, tail] :
         {std::pair{kFailingScript, "exited with exit status: 3: boom"},
          std::pair{std::string("#!/bin/sh\nexit 4\n"), "exited with exit status: 4: no stderr"},
          std::pair{std::string("#!/bin/sh\n"), "produced no output (expected the version banner)"}}) {
        SCOPED_TRACE(tail);
        server.asset = script;
        server.checksum = gnu_sidecar(script);
        update::UpdateOptions options;
        options.url = server.base();
        options.force = true;
        options.exe_path = install.exe.string();
        std::ostringstream out;
        const vorn::Error e = update_error(options, out);
        const std::string tmp = (install.dir / "vorn.new").string();
        // The error has two entries: the summary naming both paths, then the command line and why
        // it failed.
        ASSERT_EQ(e.chain().size(), 2u) << e.one_line();
        EXPECT_EQ(e.chain()[0], fmt::format("smoke test of the new binary at {} failed; {} was not replaced", tmp,
                                            install.exe.string()));
        EXPECT_EQ(e.chain()[1], tmp + " --version " + tail);
        EXPECT_EQ(read_text(install.exe), InstallDir::kOld);
    }
}

// A link planted at the temporary file's name must not be written through.
TEST(VersionUpdate, PlantedLinkIsNotFollowed) {
    PackageServer server;
    InstallDir install;
    server.asset = kGoodScript;
    // The BSD checksum form here shows that update accepts it as well as the GNU form.
    server.checksum = "SHA256 (" + kAsset + ") = " + vorn::sha256::hex(kGoodScript) + "\n";
    const stdfs::path victim = install.dir / "victim";
    write_text(victim, "keep me");
    stdfs::permissions(victim, stdfs::perms::owner_read | stdfs::perms::owner_write);
    stdfs::create_symlink(victim, install.dir / "vorn.new");

    update::UpdateOptions options;
    options.url = server.base();
    options.force = true;
    options.exe_path = install.exe.string();
    std::ostringstream out;
    update::run(options, "", out);

    // The victim keeps its text and the executable is a regular file with the new bytes, so the
    // planted link was neither written through nor moved into place.
    EXPECT_EQ(read_text(victim), "keep me");
    EXPECT_EQ(read_text(install.exe), kGoodScript);
    EXPECT_FALSE(stdfs::is_symlink(install.exe));
}

TEST(VersionUpdate, NeedsALocation) {
    InstallDir install;
    // An absent and an all-blank location both fail, naming the build setting and the --url
    // option, and nothing is printed.
    for (const std::optional<std::string>& url : {std::optional<std::string>(), std::optional<std::string>("   ")}) {
        update::UpdateOptions options;
        options.url = url;
        options.exe_path = install.exe.string();
        std::ostringstream out;
        const vorn::Error e = update_error(options, out);
        EXPECT_NE(e.message().find("VORNCTL_UPDATE_URL"), std::string::npos) << e.message();
        EXPECT_NE(e.message().find("--url"), std::string::npos) << e.message();
        EXPECT_EQ(out.str(), "");
    }
}

// The write probe runs before any network use, even on a dry run, so its error is raised instead
// of the refused connection; the chain names the folder and then the OS reason.
TEST(VersionUpdate, WriteProbeFailureIsNamedEvenOnDryRun) {
    {
        update::UpdateOptions options;
        options.url = "http://127.0.0.1:1";
        options.dry_run = true;
        options.exe_path = "/nonexistent-vorn-folder/vorn";
        std::ostringstream out;
        EXPECT_EQ(update_error(options, out).chain(),
                  (std::vector<std::string>{"probe write access for /nonexistent-vorn-folder",
                                            "No such file or directory"}));
        EXPECT_EQ(out.str(), "");
    }
}

TEST(VersionUpdate, ReadOnlyFolderFailsEvenOnDryRun) {
    // Root bypasses folder permissions, so the probe would succeed and the test could not fail as
    // intended.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
    InstallDir install;
    // Read and execute only: the folder can be listed but not written to.
    stdfs::permissions(install.dir, stdfs::perms::owner_read | stdfs::perms::owner_exec);
    update::UpdateOptions options;
    options.url = "http://127.0.0.1:1";
    options.dry_run = true;
    options.exe_path = install.exe.string();
    std::ostringstream out;
    const vorn::Error e = update_error(options, out);
    EXPECT_EQ(e.message().rfind("permission denied: cannot write to " + install.dir.string() + ". ", 0), 0u)
        << e.message();
    // Write access is restored so that TempDir can remove the folder; an EXPECT failure above does
    // not skip this line.
    stdfs::permissions(install.dir, stdfs::perms::owner_all);
    EXPECT_EQ(out.str(), "");
}

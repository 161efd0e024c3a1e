/*
 * Replaces the running executable with the build published at the update location. run keeps a
 * fixed order: pick the location and platform asset, find the executable and probe its folder,
 * then stop for --dry-run or when the published build is known to be no newer. After that it
 * downloads and checks the SHA-256 sidecar, writes the new file beside the old one, runs it with
 * --version, and only then swaps it in. Interrupt guards kill the smoke-test child and remove the
 * temporary file when the run is cut short.
 */
#include "commands/version/update.hpp"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

#include <unistd.h>

#include <fmt/core.h>

#include "build_info.hpp"
#include "commands/version/version.hpp"
#include "util/error.hpp"
#include "util/fs.hpp"
#include "util/http.hpp"
#include "util/interrupt.hpp"
#include "util/log.hpp"
#include "util/process.hpp"
#include "util/self_exe.hpp"
#include "util/sha256.hpp"
#include "util/text.hpp"

namespace vorn::commands::version::update {

namespace {

constexpr std::string_view kTarget = "vorn::commands::version::update";
// A checksum file is one line; anything much larger is not one.
constexpr std::size_t kMaxChecksumBytes = 64 * 1024;
// A new build that does not answer `--version` by then is taken as broken.
constexpr std::chrono::seconds kSmokeTestLimit{60};

std::string_view trim(std::string_view s) { return text::trim(s, text::ascii_space); }

// Only lower-case digits pass; first_hex_64 lower-cases the token first, so upper-case digests are
// accepted there.
bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

std::string download(const std::string& url, std::size_t max_bytes) {
    http::Options opts;
    opts.max_body = max_bytes;
    http::Response answer = http::fetch(http::Method::Get, url, opts);
    // Status 0 means no HTTP answer arrived; the transport's failure text, or "no answer", becomes
    // the error.
    if (answer.status == 0) throw Error(answer.failure.value_or("no answer")).context(fmt::format("GET {}", url));
    if (answer.status >= 400 && answer.status <= 599)
        throw Error(fmt::format("HTTP status {}", answer.status)).context(fmt::format("download {}", url));
    // A failure that comes with a real status is treated as a broken body read, so no partial body
    // is returned.
    if (answer.failure) throw Error(*answer.failure).context(fmt::format("read body from {}", url));
    return std::move(answer.body);
}

}  // namespace

std::optional<std::string> first_hex_64(std::string_view text) {
    text = trim(text);
    std::size_t end = 0;
    while (end < text.size() && !text::is_ascii_space(text[end])) ++end;
    std::string token = text::ascii_lower(text.substr(0, end));
    if (token.size() != 64) return std::nullopt;
    for (char c : token)
        if (!is_hex(c)) return std::nullopt;
    return token;
}

std::optional<std::string> parse_sha256_sidecar(std::string_view text) {
    // The BSD form is tried first: whatever follows the last '=' is checked, so "SHA256 (vorn) =
    // <digest>" yields the digest.
    if (auto eq = text.rfind('='); eq != std::string_view::npos) {
        if (auto digest = first_hex_64(trim(text.substr(eq + 1)))) return digest;
    }
    // Otherwise each line is tried in turn (the GNU "<digest>  file" form), and the first line
    // whose leading token is a digest wins.
    std::size_t start = 0;
    // The <= bound lets the empty piece after a trailing newline be tried; it never matches, and
    // the npos break ends the loop.
    while (start <= text.size()) {
        std::size_t nl = text.find('\n', start);
        std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (auto digest = first_hex_64(trim(line))) return digest;
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return std::nullopt;
}

std::string sha256_hex(std::string_view bytes) { return sha256::hex(bytes); }

void check_writable(const std::string& folder) {
    const int err = fs::probe_writable(folder);
    if (err == 0) return;
    // Permission errors get a message with remedies; any other errno is reported by its system
    // text.
    if (err == EACCES || err == EPERM) {
        throw Error(
            fmt::format("permission denied: cannot write to {}. Re-run as a user who may write there (e.g. with sudo), "
                        "or move the binary to a directory you own (e.g. `~/.local/bin/vorn`).",
                        folder));
    }
    throw Error(std::strerror(err)).context(fmt::format("probe write access for {}", folder));
}

void verify_checksum(std::string_view bytes, const std::string& download_url) {
    const std::string url = download_url + ".sha256";
    http::Options opts;
    opts.max_body = kMaxChecksumBytes;
    http::Response answer = http::fetch(http::Method::Get, url, opts);
    if (answer.status == 0) {
        throw Error(answer.failure.value_or("no answer"))
            .context(fmt::format("published checksum at {} is unavailable; update refused", url));
    }
    // Unlike download, the sidecar must come with a 2xx status; without a digest there is nothing
    // to check the binary against.
    if (answer.status < 200 || answer.status > 299) {
        throw Error(fmt::format("published checksum at {} is unavailable (HTTP status {}); update refused", url,
                                answer.status));
    }
    if (answer.failure) throw Error(*answer.failure).context(fmt::format("read body from {}", url));
    auto expected = parse_sha256_sidecar(answer.body);
    if (!expected) {
        throw Error(fmt::format("sidecar at {} did not contain a SHA-256 digest: {}", url, trim(answer.body)));
    }
    const std::string actual = sha256_hex(bytes);
    // sha256_hex gives lower-case hex and first_hex_64 lower-cases the sidecar digest, so a plain
    // string comparison is enough.
    if (actual != *expected) {
        throw Error(fmt::format(
            "checksum mismatch: expected {} (from {}), got {}. Refusing to install. Re-run `vorn version update` "
            "later, or fetch the binary manually.",
            *expected, url, actual));
    }
    log::debug(kTarget, fmt::format("checksum verified: {}", actual));
}

std::string verify_installed_binary(const std::string& path) {
    process::RunOptions run_options;
    run_options.time_limit = kSmokeTestLimit;
    // Interrupted meanwhile, the program stops the new build it runs.
    const interrupt::KillOnInterrupt stop_child;
    run_options.on_started = interrupt::KillOnInterrupt::watch;
    process::ProcessResult result = with_context(fmt::format("spawn {} --version", path), [&] {
        return process::run_capture(path, {"--version"}, run_options);
    });
    // A timeout is checked before the exit status, so a build that hangs is reported as too slow
    // rather than by how it was stopped.
    if (result.timed_out) {
        throw Error(fmt::format("{} --version did not finish within {} seconds", path, kSmokeTestLimit.count()));
    }
    if (!result.success()) {
        std::string err(trim(text::utf8_lossy(result.err)));
        throw Error(fmt::format("{} --version exited with {}: {}", path, result.status_text(),
                                err.empty() ? std::string("no stderr") : err));
    }
    std::string banner(trim(text::utf8_lossy(result.out)));
    if (banner.empty()) throw Error(fmt::format("{} --version produced no output (expected the version banner)", path));
    return banner;
}

std::string temporary_path(const std::string& exe_path) {
    std::filesystem::path tmp(exe_path);
    // "/usr/bin/vorn" gives "/usr/bin/vorn.new"; for "/opt/vorn.new" the result equals the input,
    // so ".new" is appended, giving "/opt/vorn.new.new".
    tmp.replace_extension("new");
    if (tmp.string() == exe_path) return exe_path + ".new";
    return tmp.string();
}

void run(const UpdateOptions& options, std::string_view update_url, std::ostream& out) {
    // 1. Where to fetch from.
    std::string base;
    // A --url made only of white space counts as absent; the built-in location is then used, and
    // it must itself have text.
    if (options.url && !trim(*options.url).empty()) {
        base = *options.url;
    } else {
        require_update_location(update_url, "; pass --url <location>");
        base = std::string(update_url);
    }
    auto asset = asset_name();
    if (!asset) throw Error(fmt::format("no prebuilt binary published for the current platform at {}", base));
    const std::string url = build_download_url(base, *asset);

    // 2-4. What to replace, and whether we may.
    const std::string exe = options.exe_path.empty()
                                ? with_context("locate current binary", [] { return self_exe::current_exe_path(); })
                                : options.exe_path;
    // A bare name such as "vorn" has an empty parent_path, which is rejected.
    const std::string folder = std::filesystem::path(exe).parent_path().string();
    if (folder.empty()) throw Error(fmt::format("current binary {} has no parent dir", exe));
    // This check runs before --dry-run returns, so a dry run still reports a folder the update
    // could not write to.
    check_writable(folder);

    out << fmt::format("Updating from {}\n", url);
    if (options.dry_run) {
        out << "(dry-run) would download and replace the running binary\n";
        return;
    }

    // 7. Skip the download when the published build is known to be no newer.
    if (!options.force) {
        try {
            Freshness fresh = fetch_remote_freshness(url, build::build_time);
            // Only a known remote date that is not newer stops the update. An unknown date, or any
            // Error from the HEAD request, which is logged and swallowed, lets the download go
            // ahead.
            if (fresh.remote_date && !fresh.newer) {
                out << fmt::format("Already up to date (built {}). Pass `--force` to reinstall anyway.\n",
                                   build::build_time);
                return;
            }
        } catch (const Error& e) {
            log::debug(kTarget, fmt::format("freshness check failed, continuing with download: {}", e.one_line()));
        }
    }

    // 8-9. Fetch and check; nothing touches the disk before both succeed.
    const std::string bytes = download(url, options.max_download_bytes);
    verify_checksum(bytes, url);

    // 10. The new build goes beside the old one, created fresh (a file or link
    // planted at that name is never written through) with the old one's mode.
    const std::string tmp = temporary_path(exe);
    // Interrupted from here on, the program takes the new build away again.
    const interrupt::RemoveOnInterrupt clean_up(tmp);
    with_context(fmt::format("write {}", tmp), [&] {
        // The mode is read from the old executable before anything is written, so the new file
        // gets the same permission bits.
        const mode_t mode = self_exe::permission_bits(exe);
        ::unlink(tmp.c_str());  // a leftover of an earlier run; a link is removed, not followed
        self_exe::write_new_file(tmp, bytes, mode);
    });

    // 11. Run the new build before it replaces anything: one that does not
    // start leaves the old program in place.
    std::string banner;
    try {
        banner = verify_installed_binary(tmp);
    } catch (const Error& e) {
        ::unlink(tmp.c_str());
        throw e.context(fmt::format("smoke test of the new binary at {} failed; {} was not replaced", tmp, exe));
    }

    // 12. Swap it in.
    with_context(fmt::format("swap {} into place at {}", tmp, exe), [&] { self_exe::replace_file(tmp, exe); });

    std::string_view to = banner;
    // banner() puts "vorn " before version_text(), and the "from" line uses version_text() alone.
    // Removing that prefix when present makes both lines show the same form: "vorn 0.2.0 (…)"
    // becomes "0.2.0 (…)".
    if (to.substr(0, 5) == "vorn ") to.remove_prefix(5);
    out << fmt::format("Updated {}\n", exe);
    out << fmt::format("  from: {}\n", version_text());
    out << fmt::format("  to:   {}\n", to);
}

}  // namespace vorn::commands::version::update

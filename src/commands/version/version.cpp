/*
 * Holds the version text, the platform's asset name and the update-location helpers that `version
 * show`, `version check` and the self-update share. fetch_remote_freshness sends a HEAD request
 * for the download URL and compares its Last-Modified header with the build time through
 * compare_build_dates. check::run turns that result into one of three messages, and the update
 * uses it to decide whether to skip its download.
 */
#include "commands/version/version.hpp"

#include <fmt/core.h>

#include "build_info.hpp"
#include "cli/cli.hpp"
#include "util/error.hpp"
#include "util/http.hpp"
#include "util/text.hpp"
#include "util/timeutil.hpp"

namespace vorn::commands::version {

namespace {

// Accepts tab and the printable ASCII range 0x20 to 0x7E, so a header with control or non-ASCII
// bytes is neither compared nor echoed.
bool printable(std::string_view s) {
    for (unsigned char c : s)
        if (c != '\t' && (c < 0x20 || c > 0x7E)) return false;
    return true;
}

}  // namespace

std::string version_text() { return cli::version_text(); }

std::string banner() { return "vorn " + version_text(); }

void show(std::ostream& out) { out << banner() << '\n'; }

std::optional<std::string_view> asset_name() {
#if defined(__x86_64__)
    return std::string_view("vorn-linux-x86_64");
#elif defined(__aarch64__)
    return std::string_view("vorn-linux-aarch64");
#else
    return std::nullopt;
#endif
}

std::string build_download_url(std::string_view base, std::string_view asset) {
    while (!base.empty() && base.back() == '/') base.remove_suffix(1);
    std::string url(base);
    url += "/latest/";
    url += asset;
    return url;
}

void require_update_location(std::string_view location, std::string_view extra_hint) {
    if (!text::trim(location, text::ascii_space).empty()) return;
    throw Error(
        fmt::format("no update location: this program was built with an empty VORNCTL_UPDATE_URL{}", extra_hint));
}

DateOrder compare_build_dates(std::string_view remote, std::string_view build_time) {
    const auto r = timeutil::parse_rfc2822(remote);
    const auto b = timeutil::parse_rfc3339(build_time);
    if (!r || !b) return DateOrder::Undecided;
    // Newer only when the remote instant is strictly later; equal instants count as NotNewer.
    return *r > *b ? DateOrder::Newer : DateOrder::NotNewer;
}

Freshness fetch_remote_freshness(const std::string& download_url, std::string_view build_time) {
    http::Response answer = http::fetch(http::Method::Head, download_url);
    // Only a failure without a status throws; any status outside 2xx, 0 included, returns a result
    // without a remote date.
    if (answer.failure && answer.status == 0)
        throw Error(*answer.failure).context(fmt::format("HEAD {}", download_url));
    Freshness result;
    result.build_time = std::string(build_time);
    if (answer.status < 200 || answer.status > 299) return result;
    auto modified = answer.header("Last-Modified");
    if (!modified || !printable(*modified)) return result;
    DateOrder order = compare_build_dates(*modified, build_time);
    if (order == DateOrder::Undecided) return result;
    // remote_date is set only after a successful comparison, so its presence tells callers that
    // newer is meaningful.
    result.remote_date = *modified;
    result.newer = order == DateOrder::Newer;
    return result;
}

namespace check {

void run(std::string_view update_url, std::ostream& out) {
    // The check takes no location of its own; the update does, and says
    // whether the build there is newer before it replaces anything.
    require_update_location(update_url, "; pass --url <location> to 'vorn version update' instead");
    auto asset = asset_name();
    if (!asset) throw Error(fmt::format("no prebuilt binary published for the current platform at {}", update_url));
    const std::string url = build_download_url(update_url, *asset);
    const std::string_view running = build::build_time;
    Freshness fresh = fetch_remote_freshness(url, running);
    if (!fresh.remote_date) {
        out << fmt::format("Could not determine remote build date from {} (running: {}).\n", url, running);
    } else if (fresh.newer) {
        out << fmt::format("Newer build available: {} (running: {})\n", *fresh.remote_date, running);
        out << "Run `vorn version update` to install.\n";
    } else {
        out << fmt::format("Up to date (running: {}, remote: {}).\n", running, *fresh.remote_date);
    }
}

}  // namespace check

}  // namespace vorn::commands::version

#pragma once
// `version update`: replaces the running executable with the latest build
// published at the package location, after checking it against the SHA-256
// checksum published beside it and running it once.
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace vorn::commands::version::update {

struct UpdateOptions {
    std::optional<std::string> url;  // --url: replaces the built-in location when it has text
    bool dry_run = false;            // --dry-run (this command's own, or the global one)
    bool force = false;              // --force: install even when the published build is not newer
    // The executable to replace; empty: the running one. Tests point it at a stand-in.
    std::string exe_path;
    // Largest download accepted.
    std::size_t max_download_bytes = std::size_t(256) << 20;
};

// `version update`. `update_url` is the package base location the program
// was built with (may be empty; then `--url` is required).
void run(const UpdateOptions& options, std::string_view update_url, std::ostream& out);

// Fails unless a new file can be created in `folder`.
void check_writable(const std::string& folder);

// Fetches "{download_url}.sha256" and compares its digest with the digest of
// `bytes`; throws when the checksum is unavailable, unreadable or different.
void verify_checksum(std::string_view bytes, const std::string& download_url);

// The digest of a checksum file in the BSD ("SHA256 (f) = d") or GNU ("d  f") form.
std::optional<std::string> parse_sha256_sidecar(std::string_view text);
// The first white-space separated token, lower-cased, when it is 64 hex digits.
std::optional<std::string> first_hex_64(std::string_view text);
// SHA-256 of `bytes` as 64 lower-case hex digits.
std::string sha256_hex(std::string_view bytes);

// Runs `path --version` (no shell) and returns its trimmed output, the banner.
std::string verify_installed_binary(const std::string& path);

// Where the new build is written before it replaces `exe_path`: the same path
// with its extension replaced by "new" (never `exe_path` itself).
std::string temporary_path(const std::string& exe_path);

}  // namespace vorn::commands::version::update

#pragma once
// `version`, `version show` and `version check`, and the pieces of the
// package location that the self-update shares with them.
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/args/version.hpp"
#include "commands/context.hpp"

namespace vorn::commands::version {

// "0.1.0 (0123456789ab, built 2026-01-31T09:05:07Z)" for the running build:
// the parser's text, so `--version` and `version show` cannot differ.
std::string version_text();
// "vorn " + version_text().
std::string banner();

// `version` / `version show`: the banner and a line break.
void show(std::ostream& out);

// File name of this platform's published executable; none on a platform for
// which no build is published.
std::optional<std::string_view> asset_name();

// `base` without its trailing "/", then "/latest/", then `asset`.
std::string build_download_url(std::string_view base, std::string_view asset);

// Throws unless `location` has text: the program was built without an update
// location. `extra_hint` is appended to the message (e.g. how to name one).
void require_update_location(std::string_view location, std::string_view extra_hint = {});

enum class DateOrder { Newer, NotNewer, Undecided };

// Compares a Last-Modified text (RFC 2822 date and time with zone) with the
// build time (RFC 3339) as instants; Undecided when either cannot be read.
DateOrder compare_build_dates(std::string_view remote, std::string_view build_time);

struct Freshness {
    // The server's Last-Modified text, only when it could be compared.
    std::optional<std::string> remote_date;
    std::string build_time;
    bool newer = false;
};

// HEAD of `download_url`; a request without an answer throws "HEAD {url}"
// with the cause. Any answer gives a result, with or without a remote date.
Freshness fetch_remote_freshness(const std::string& download_url, std::string_view build_time);

namespace check {
// `version check` against `update_url`, the package base location the program
// was built with (empty: none, which fails with a message naming it).
void run(std::string_view update_url, std::ostream& out);
}  // namespace check

// The family's entry: `version` alone and `version show` print the banner,
// `version check` and `version update` work against the package location the
// program was built with. `version update --dry-run` and the global --dry-run
// are one switch.
void run(const std::optional<cli::VersionCommands>& command, const Context& ctx);

}  // namespace vorn::commands::version

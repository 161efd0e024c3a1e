// `vorn version`: the declared commands and the reader of their matches side by
// side, so that each argument id is read next to where it is declared.
#include "cli/args/version.hpp"

#include "cli/declare.hpp"
#include "cli/take.hpp"

namespace vorn::cli {

using namespace declare;

namespace {

bool is_version_word(const std::string& word) { return word == "show" || word == "check" || word == "update"; }

// Take(m).subcommand() yields the chosen word and the matches below it, and `t` reads arguments
// from those by the ids declared in version_tree. The ids are the first strings given to opt and
// flag ("dry_run"), not the option names typed by the user ("--dry-run").
VersionCommands read_version_word(Matches& m) {
    auto [word, sm] = Take(m).subcommand();
    Take t(sm);
    if (word == "show") return {VersionCommands::Show{}};
    if (word == "check") return {VersionCommands::Check{}};
    if (word == "update") {
        UpdateArgs a;
        // The url stays an empty optional when `--url` is absent.
        a.url = t.opt_text("url");
        a.dry_run = t.flag("dry_run");
        a.force = t.flag("force");
        return {VersionCommands::Update{a}};
    }
    // This is reached only for a word that passes is_version_word but has no branch above.
    unrecognized(word);
}

}  // namespace

Command version_tree() {
    Command c =
        group("version", "Show version, check for updates, or replace the running binary",
              {leaf("show", "Print the version banner (default when no subcommand is given)"),
               leaf("check", "Query the Generic Package registry for whether a newer build is available"),
               leaf("update", "Replace the running binary with the latest from the Generic Package registry",
                    {opt("url", "url", "Override the package base URL baked at build time via `VORNCTL_UPDATE_URL`"),
                     flag("dry_run", "dry-run", "Print what would happen without downloading or replacing"),
                     flag("force", "force",
                          "Download and replace even when the remote build is not newer than the running binary")})});
    // This lets bare `vorn version` match with an empty m.subcommand.
    c.subcommand_required = false;  // `version` alone shows the version
    return c;
}

std::optional<VersionCommands> read_version(Matches& m) {
    // For bare `version`, or any word that is not one of the three, this returns nullopt without
    // taking the subcommand.
    if (!m.subcommand.empty() && is_version_word(m.subcommand)) return read_version_word(m);
    return std::nullopt;
}

}  // namespace vorn::cli

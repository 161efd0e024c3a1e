// `vorn auth`: the declared commands and the reader of their matches side by
// side, so that each argument id is read next to where it is declared.
#include "cli/args/auth.hpp"

#include "cli/declare.hpp"
#include "cli/take.hpp"

namespace vorn::cli {

using namespace declare;

// login's base_url is an option marked required rather than a positional. logout's name has no
// .req(), which is why read_auth reads one with text and the other with opt_text.
Command auth_tree() {
    return group("auth", "Authenticate against a YouTrack instance",
                 {
                     leaf("login", "Log in to a YouTrack instance and persist the credentials",
                          {opt("base_url", "base-url",
                               "Base URL of the YouTrack instance (e.g. https://tracker.example.com)")
                               .req()}),
                     leaf("list", "List configured instances, marking the default", {flag("json", "json", kJsonTable)}),
                     leaf("use", "Switch the default instance (rewrites config.yml)", {pos("name").req()}),
                     leaf("logout", "Remove a configured instance (deletes its config-<name>.yml)",
                          {pos("name", "Instance name to remove (defaults to the active one)"),
                           flag("force", "force", "Allow removing the default instance")}),
                     leaf("verify", "Verify the active token by GET /api/users/me (prints the authenticated user)",
                          {flag("json", "json", "Emit JSON instead of a one-line confirmation")}),
                 });
}

AuthCommands read_auth(Matches& m) {
    auto [word, sm] = Take(m).subcommand();
    Take t(sm);
    // The nested braces build the command alternative (outer pair) around its single-field args
    // record (inner pair).
    if (word == "login") return {AuthCommands::Login{{t.text("base_url")}}};
    if (word == "list") return {AuthCommands::List{{t.flag("json")}}};
    if (word == "use") return {AuthCommands::Use{{t.text("name")}}};
    if (word == "logout") {
        AuthLogoutArgs a;
        // No default is declared for name, so an omitted name leaves a.name without a value.
        a.name = t.opt_text("name");
        a.force = t.flag("force");
        return {AuthCommands::Logout{a}};
    }
    if (word == "verify") return {AuthCommands::Verify{{t.flag("json")}}};
    // Reached only for a word none of the branches handles. Nothing follows, so unrecognized must
    // not return.
    unrecognized(word);
}

}  // namespace vorn::cli

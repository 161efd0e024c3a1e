// `vorn user`: the declared commands and the reader of their matches side by
// side, so that each argument id is read next to where it is declared.
#include "cli/args/user.hpp"

#include "cli/declare.hpp"
#include "cli/take.hpp"

namespace vorn::cli {

using namespace declare;

namespace {

// The --top default as text, from the same 50 that UserListArgs::top starts at. It is a
// function-local static, so the reference given to .def() stays valid.
const std::string& user_top_default() {
    static const std::string text = std::to_string(std::uint32_t{50});
    return text;
}

}  // namespace

Command user_tree() {
    return group("user", "Look up YouTrack users",
                 {leaf("me", "Print the user the active token authenticates as", {flag("json", "json", kJsonSummary)}),
                  leaf("list", "List YouTrack users (by query)",
                       {opt("query", "query", "Optional case-insensitive substring filter on login or full name"),
                        opt("top", "top", "Maximum number of users to return", ValueType::U32).def(user_top_default()),
                        flag("json", "json", kJsonTable)}),
                  leaf("show", "Show a single user by login",
                       {pos("login").req(), flag("json", "json", kJsonKeyValue)})});
}

UserCommands read_user(Matches& m) {
    auto [word, sm] = Take(m).subcommand();
    Take t(sm);
    // me has only --json, so its record is built inline from that single flag.
    if (word == "me") return {UserCommands::Me{{t.flag("json")}}};
    if (word == "list") {
        UserListArgs a;
        a.query = t.opt_text("query");
        // u32() rather than opt_u32(), because --top always has its default: omitting it yields
        // "50" and thus 50.
        a.top = t.u32("top");
        a.json = t.flag("json");
        return {UserCommands::List{a}};
    }
    if (word == "show") {
        UserShowArgs a;
        a.login = t.text("login");
        a.json = t.flag("json");
        return {UserCommands::Show{a}};
    }
    // Reached only for a word other than me, list or show.
    unrecognized(word);
}

}  // namespace vorn::cli

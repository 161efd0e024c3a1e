// `vorn board`: the declared commands and the reader of their matches side by
// side, so that each argument id is read next to where it is declared.
#include "cli/args/board.hpp"

#include "cli/declare.hpp"
#include "cli/take.hpp"

namespace vorn::cli {

using namespace declare;

Command board_tree() {
    return group("board", "Manage agile boards",
                 {leaf("list", "List agile boards", {flag("json", "json", kJsonTable)})});
}

BoardCommands read_board(Matches& m) {
    auto [word, sm] = Take(m).subcommand();
    Take t(sm);
    if (word == "list") return {BoardCommands::List{{t.flag("json")}}};
    unrecognized(word);
}

}  // namespace vorn::cli

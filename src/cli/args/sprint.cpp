// `vorn sprint`: the declared commands and the reader of their matches side by
// side, so that each argument id is read next to where it is declared.
#include "cli/args/sprint.hpp"

#include "cli/declare.hpp"
#include "cli/take.hpp"

namespace vorn::cli {

using namespace declare;

Command sprint_tree() {
    // Shared by all four leaves and never required, so every branch below reads it with opt_text
    // and leaves the board empty when it is not given.
    auto board = opt("board", "board", kBoard);
    return group("sprint", "Manage sprints",
                 {
                     leaf("list", "List sprints on a board", {board, flag("json", "json", kJsonTable)}),
                     leaf("current", "Show the current sprint on a board", {board, flag("json", "json", kJsonTable)}),
                     leaf("create", "Create a new sprint on a board",
                          {board, opt("name", "name", "Name of the new sprint").req(),
                           opt("start", "start", "Start date as `YYYY-MM-DD` UTC. Optional"),
                           opt("finish", "finish", "Finish date as `YYYY-MM-DD` UTC. Optional"),
                           flag("json", "json", kJsonStatus)}),
                     leaf("update", "Update an existing sprint (rename and / or change dates)",
                          {pos("sprint", "Existing sprint name on the board").req(), board,
                           opt("name", "name", "New name to rename the sprint to"),
                           opt("start", "start", "New start date as `YYYY-MM-DD` UTC"),
                           opt("finish", "finish", "New finish date as `YYYY-MM-DD` UTC"),
                           flag("json", "json", kJsonStatus)}),
                 });
}

// Branches on the leaf word and fills that leaf's record; each branch reads only the ids its leaf
// declares in sprint_tree.
SprintCommands read_sprint(Matches& m) {
    auto [word, sm] = Take(m).subcommand();
    Take t(sm);
    if (word == "list") {
        SprintListArgs a;
        a.board = t.opt_text("board");
        a.json = t.flag("json");
        return {SprintCommands::List{a}};
    }
    if (word == "current") {
        SprintCurrentArgs a;
        a.board = t.opt_text("board");
        a.json = t.flag("json");
        return {SprintCommands::Current{a}};
    }
    if (word == "create") {
        SprintCreateArgs a;
        a.board = t.opt_text("board");
        // Required for create, so text() is used here. In update the same --name id is optional,
        // means a new name, and is read with opt_text.
        a.name = t.text("name");
        // Dates are kept as the raw strings given; nothing here checks the `YYYY-MM-DD` form the
        // help text asks for.
        a.start = t.opt_text("start");
        a.finish = t.opt_text("finish");
        a.json = t.flag("json");
        return {SprintCommands::Create{a}};
    }
    if (word == "update") {
        SprintUpdateArgs a;
        // The existing sprint comes from the required positional, separate from --name, so a
        // rename gives the old name here and the new one in --name.
        a.sprint = t.text("sprint");
        a.board = t.opt_text("board");
        a.name = t.opt_text("name");
        a.start = t.opt_text("start");
        a.finish = t.opt_text("finish");
        a.json = t.flag("json");
        return {SprintCommands::Update{a}};
    }
    // Reached only for a word that none of the four branches handles.
    unrecognized(word);
}

}  // namespace vorn::cli

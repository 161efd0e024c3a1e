// `vorn work`: the declared commands and the reader of their matches side by
// side, so that each argument id is read next to where it is declared.
#include "cli/args/work.hpp"

#include "cli/declare.hpp"
#include "cli/take.hpp"

namespace vorn::cli {

using namespace declare;

// Each leaf's ids (issue_id, minutes, description, json, …) are the keys read_work takes, so
// renaming an id means changing both functions. Each leaf declares its own "json" flag with its
// own help text.
Command work_tree() {
    return group("work", "Manage work items",
                 {leaf("add", "Log a work item",
                       {pos("issue_id").req(), pos("minutes", {}, ValueType::U32).req(),
                        pos("description").req().list(), flag("json", "json", kJsonEnvelope)}),
                  leaf("check", "List issues with no work logged today (or `--date`)",
                       {opt("date", "date", "Date to check (YYYY-MM-DD, UTC). Defaults to today"),
                        flag("json", "json", kJsonMarkers)}),
                  leaf("list", "Show work-item history for a single issue",
                       {pos("issue_id").req(), flag("json", "json", kJsonTable)}),
                  leaf("delete", "Delete a work item by id",
                       {pos("issue_id").req(), pos("work_id").req(), flag("yes", "yes", kYes).shorthand('y'),
                        flag("json", "json", kJsonEnvelope)})});
}

// There is one branch per leaf of work_tree. Each branch fills its record only from the ids that
// leaf declares and wraps it in the matching WorkCommands alternative.
WorkCommands read_work(Matches& m) {
    auto [word, sm] = Take(m).subcommand();
    Take t(sm);
    if (word == "add") {
        WorkAddArgs a;
        a.issue_id = t.text("issue_id");
        a.minutes = t.u32("minutes");
        a.description = t.texts("description");
        a.json = t.flag("json");
        return {WorkCommands::Add{a}};
    }
    if (word == "check") {
        WorkCheckArgs a;
        a.date = t.opt_text("date");
        a.json = t.flag("json");
        return {WorkCommands::Check{a}};
    }
    if (word == "list") {
        WorkListArgs a;
        a.issue_id = t.text("issue_id");
        a.json = t.flag("json");
        return {WorkCommands::List{a}};
    }
    if (word == "delete") {
        WorkDeleteArgs a;
        a.issue_id = t.text("issue_id");
        a.work_id = t.text("work_id");
        a.yes = t.flag("yes");
        a.json = t.flag("json");
        return {WorkCommands::Delete{a}};
    }
    // This is reached only for a word that no branch above handles.
    unrecognized(word);
}

}  // namespace vorn::cli

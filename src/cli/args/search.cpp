// `vorn search`: the declared commands and the reader of their matches side by
// side, so that each argument id is read next to where it is declared.
#include "cli/args/search.hpp"

#include "cli/declare.hpp"
#include "cli/take.hpp"

namespace vorn::cli {

using namespace declare;

Command search_command() {
    return leaf("search", "Free-text issue search (shorthand for `list --query`)",
                {pos("query", "Free-text search; joined with spaces if multiple words").req().list(),
                 opt("top", "top", "Maximum number of issues to return", ValueType::U32),
                 flag("json", "json", kJsonTable)});
}

SearchArgs read_search(Matches& m) {
    Take t(m);
    SearchArgs a;
    a.query = t.texts("query");
    a.top = t.opt_u32("top");
    a.json = t.flag("json");
    return a;
}

}  // namespace vorn::cli

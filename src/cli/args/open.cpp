// `vorn open`: the declared commands and the reader of their matches side by
// side, so that each argument id is read next to where it is declared.
#include "cli/args/open.hpp"

#include "cli/declare.hpp"
#include "cli/take.hpp"

namespace vorn::cli {

using namespace declare;

Command open_command() {
    return leaf("open", "Print (or open in a browser) the YouTrack URL for an issue",
                {pos("issue_id").req(),
                 flag("browser", "browser", "Launch the platform's default browser instead of just printing the URL")});
}

OpenArgs read_open(Matches& m) {
    Take t(m);
    OpenArgs a;
    a.issue_id = t.text("issue_id");
    a.browser = t.flag("browser");
    return a;
}

}  // namespace vorn::cli

/*
 * Tests how search text is built from the issue-list filters and how the command that moves an
 * issue into a sprint is written. build_query puts "#Unresolved" first unless resolved issues are
 * included. It then adds the assignee part, the type and the board-and-sprint part. It throws when
 * a non-empty sprint has no usable board.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "util/error.hpp"
#include "tracker/query.hpp"

using vorn::tracker::query::build_apply_sprint_command;
using vorn::tracker::query::build_query;

namespace {

using Opt = std::optional<std::string>;
const Opt none;
// This is the whole error chain expected, compared as a one-entry list.
constexpr const char* kNoBoard = "sprint filter requires a board: pass --board or set `config set board <name>`";

// A missing assignee and "me" both give "for:me", and "unassigned" gives "assignee: unassigned".
// Any other value gives "for: " plus the value exactly as passed. The board name is trimmed, while
// the sprint goes between braces untouched.
TEST(Query, BuildsSearchTextFromFilters) {
    struct Case {
        Opt sprint, assignee, type, board;
        bool include_resolved;
        std::string want;
    };
    const std::vector<Case> cases = {
        {none, none, none, none, false, "#Unresolved for:me"},
        {none, none, none, none, true, "for:me"},
        {none, "", "", "", false, "#Unresolved for:me"},  // empty values add nothing; empty board is no failure
        {none, "me", none, none, true, "for:me"},
        {none, "unassigned", "Task", none, true, "assignee: unassigned Type: Task"},
        {none, "Me", none, none, true, "for: Me"},    // case-sensitive
        {none, " me", none, none, true, "for:  me"},  // not trimmed
        {none, "jane.doe", "Bug", none, false, "#Unresolved for: jane.doe Type: Bug"},
        {"Sprint 12", none, none, "  Main  ", true, "for:me Board Main: {Sprint 12}"},
        {" S 1 ", "unassigned", "Task", "Team {A}", false,
         "#Unresolved assignee: unassigned Type: Task Board Team {A}: { S 1 }"},
        {"S", none, none, "\xC2\xA0Main\t", true, "for:me Board Main: {S}"},  // Unicode white space trimmed
        {"", none, none, none, true, "for:me"},                               // empty sprint needs no board
    };
    for (const auto& c : cases)
        EXPECT_EQ(build_query(c.sprint, c.assignee, c.type, c.board, c.include_resolved), c.want) << c.want;
}

// An absent board, an empty board and an all-whitespace board all count as unusable.
TEST(Query, SprintWithoutUsableBoardFails) {
    for (const Opt& board : {none, Opt(""), Opt("   "), Opt("\t\n")}) {
        try {
            build_query("Sprint 1", "unassigned", "Bug", board, false);
            ADD_FAILURE() << "accepted board '" << board.value_or("<none>") << "'";
        } catch (const vorn::Error& e) {
            EXPECT_EQ(e.chain(), std::vector<std::string>{kNoBoard});
        }
    }
}

// Both names are wrapped in braces with no trimming or escaping, so braces inside a name stay
// doubled up.
TEST(Query, ApplySprintCommandKeepsNamesAsPassed) {
    EXPECT_EQ(build_apply_sprint_command("Main", "Sprint 12"), "Board {Main} {Sprint 12}");
    EXPECT_EQ(build_apply_sprint_command(" Main ", "{x}"), "Board { Main } {{x}}");
}

}  // namespace

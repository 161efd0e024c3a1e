/*
 * Lists boards as the same table or as JSON, taking the output stream and width from the Context;
 * the JSON goes through print_json.
 */
#include "commands/board/board.hpp"

#include "commands/shared/print_json.hpp"
#include "util/error.hpp"
#include "util/table.hpp"
#include "tracker/api/boards_sprints.hpp"

namespace vorn::commands::board {

std::string boards_table_text(const std::vector<tracker::models::AgileBoard>& boards,
                              std::optional<std::size_t> terminal_width) {
    table::Table t({"BOARD NAME", "ID"});
    for (const auto& b : boards) t.add_row({b.name, b.id});
    return t.render(terminal_width);
}

void list(const cli::BoardListArgs& args, const tracker::Client& client, const Context& ctx) {
    const auto boards = with_context("fetch agile boards", [&] { return tracker::api::list_boards(client); });
    if (!args.json) {
        ctx.out << boards_table_text(boards, ctx.width);
        return;
    }
    // A failure here is labelled as serialization, apart from the fetch failure above.
    with_context("serialize boards as JSON", [&] { print_json(ctx.out, boards); });
}

}  // namespace vorn::commands::board

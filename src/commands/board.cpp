/*
 * Lists the tracker's agile boards either as a two-column table or as pretty-printed JSON. The
 * table fits the width of standard output. run builds a client from the configuration it is given
 * and passes the List arguments on. This variant writes to a plain ostream and reads the terminal
 * width itself, without a Context.
 */
#include "commands/board.hpp"

#include <variant>

#include "commands/dispatch.hpp"
#include "util/error.hpp"
#include "util/table.hpp"
#include "util/terminal.hpp"
#include "tracker/api/boards_sprints.hpp"
#include "tracker/json_codec.hpp"

namespace vorn::commands::board {

std::string boards_table_text(const std::vector<tracker::models::AgileBoard>& boards,
                              std::optional<std::size_t> terminal_width) {
    table::Table t({"BOARD NAME", "ID"});
    for (const auto& b : boards) t.add_row({b.name, b.id});
    return t.render(terminal_width);
}

void render_boards_table(const std::vector<tracker::models::AgileBoard>& boards, std::ostream& out) {
    out << boards_table_text(boards, terminal::stdout_width());
}

void list(const cli::BoardListArgs& args, const tracker::Client& client, std::ostream& out) {
    const auto boards = with_context("fetch agile boards", [&] { return tracker::api::list_boards(client); });
    if (!args.json) {
        render_boards_table(boards, out);
        return;
    }
    // Serialization failures get their own step label, so they are told apart from a failed fetch;
    // a newline ends the output.
    const std::string text = with_context("serialize boards as JSON", [&] { return tracker::json::to_pretty_json(boards); });
    out << text << '\n';
}

void run(const cli::BoardCommands& command, const ::vorn::config::Config& cfg, std::ostream& out) {
    // std::get throws std::bad_variant_access if command.value ever holds another alternative.
    const tracker::Client client = client_from_cfg(cfg);
    // `list` is the only subcommand.
    list(std::get<cli::BoardCommands::List>(command.value).args, client, out);
}

}  // namespace vorn::commands::board

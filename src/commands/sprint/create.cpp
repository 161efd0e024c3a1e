/*
 * Runs `sprint create`: it resolves the client and the board, turns the optional --start and
 * --finish dates into UTC milliseconds, then sends the creation through the context's write step
 * and reports the sprint that comes back. Both dates are converted before the request, so a
 * malformed date fails the command before anything is sent.
 */
#include <optional>
#include <string>

#include <fmt/core.h>

#include "commands/shared/board_choice.hpp"
#include "commands/shared/print_json.hpp"
#include "commands/sprint/sprint.hpp"
#include "output/output.hpp"
#include "tracker/api/boards_sprints.hpp"
#include "util/error.hpp"
#include "util/terminal.hpp"

namespace vorn::commands::sprint {

std::optional<tracker::models::Millis> date_option(const std::optional<std::string>& text, std::string_view option) {
    if (!text) return std::nullopt;
    // An absent option stays empty and means no date; a present one is parsed inside a context, so
    // the parser's error is headed by "--start" or "--finish".
    return with_context(option, [&] { return output::parse_ymd_to_ms_utc(*text); });
}

void emit_sprint_result(std::ostream& out, const tracker::models::Sprint& sprint, std::string_view board, bool json,
                        std::string_view verb) {
    if (!json) {
        out << fmt::format("{} sprint '{}' on board '{}'.\n", verb, terminal::one_line(sprint.name),
                           terminal::one_line(board));
        return;
    }
    // The sprint exists by now; a record that cannot be written as JSON must
    // not turn that into a failure.
    try {
        print_json(out, sprint);
    } catch (const std::exception&) {
        out << "{}\n";
    }
}

void create(const cli::SprintCreateArgs& args, const ::vorn::config::Config& cfg, const Context& ctx) {
    const tracker::Client client = ctx.client(cfg);
    const std::string board = pick_board(cfg, args.board);
    const auto start = date_option(args.start, "--start");
    const auto finish = date_option(args.finish, "--finish");
    const std::string what = fmt::format("create sprint '{}' on board '{}'", terminal::one_line(args.name),
                                         terminal::one_line(board));
    const auto sprint = with_context("create sprint", [&] {
        return ctx.write_step(what,
                              [&] { return tracker::api::create_sprint(client, board, args.name, start, finish); });
    });
    // Nothing is printed here when the write step hands back no sprint; the text line uses the
    // name the tracker returned, not the one typed.
    if (sprint) emit_sprint_result(ctx.out, *sprint, board, args.json, "Created");
}

}  // namespace vorn::commands::sprint

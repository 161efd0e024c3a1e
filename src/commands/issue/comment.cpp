/*
 * Adds a comment to an issue. The text comes from positional words joined by single spaces, or
 * from the comment file through read_text_arg. An empty result is refused. The comment is posted
 * unless this is a dry run, and the result is reported as a JSON envelope or a status line.
 */
#include <fmt/core.h>
#include <fmt/format.h>

#include "commands/issue/issue.hpp"
#include "commands/shared/envelope.hpp"
#include "commands/shared/print_json.hpp"
#include "commands/shared/read_text_arg.hpp"
#include "commands/shared/status_line.hpp"
#include "tracker/api/issues_write.hpp"
#include "util/error.hpp"

namespace vorn::commands::issue {

void comment(const cli::IssueCommentArgs& args, const ::vorn::config::Config& cfg, const Context& ctx) {
    const tracker::Client client = ctx.client(cfg);
    std::optional<std::string> words;
    // The words "fix" and "later" become "fix later". Without words the optional stays empty, so
    // read_text_arg can fall back to the comment file.
    if (!args.text.empty()) words = fmt::format("{}", fmt::join(args.text, " "));
    // Only an empty text is refused: blanks or a lone line end are a comment.
    const std::string text = read_text_arg(words, args.comment_file, ctx).value_or("");
    if (text.empty()) throw Error("comment text is required: pass it positionally or via --comment-file");

    // Both modes go on to the same output. The envelope's dry-run flag and the status text tell
    // them apart.
    if (!ctx.dry_run) with_context("add comment", [&] { tracker::api::add_comment(client, args.issue_id, text); });

    if (args.json) {
        print_json(ctx.out, result_envelope({"issue", args.issue_id}, "comment", {{"text", text}}, ctx.dry_run));
        return;
    }
    status_line(ctx, ctx.dry_run ? fmt::format("DRY-RUN: would POST a comment to {}: {}", args.issue_id, text)
                                 : fmt::format("Comment added to {}.", args.issue_id));
}

}  // namespace vorn::commands::issue

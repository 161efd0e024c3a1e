/*
 * Runs the four `issue attachment` subcommands. List prints an issue's attachments as a table or
 * as JSON, and add uploads a local regular file. Get finds an attachment by its exact name and
 * streams its bytes into an atomic file. Remove deletes an attachment by its id. Add and remove
 * only report their plan in a dry run, while list and get always run in full. The helpers here
 * check the local path and format sizes for the listing.
 */
#include "commands/issue/attachment.hpp"

#include <sys/stat.h>

#include <optional>

#include <fmt/core.h>

#include "commands/issue/issue.hpp"
#include "commands/shared/print_json.hpp"
#include "commands/shared/status_line.hpp"
#include "output/output.hpp"
#include "tracker/api/attachments_work.hpp"
#include "util/error.hpp"
#include "util/fs.hpp"
#include "util/table.hpp"
#include "util/terminal.hpp"

namespace vorn::commands::issue {

namespace {

// This is true only when stat succeeds and reports a regular file. Because stat follows symbolic
// links, a link to a regular file passes, while a directory, a device, a missing path or a broken
// link fails.
bool names_regular_file(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string format_size(std::int64_t size) {
    // Units are tried from the largest down. For example, 1048576 gives "1.00 MB", 1023 gives
    // "1023 B" and -5 gives "0 B".
    constexpr std::int64_t kKb = 1024, kMb = kKb * 1024, kGb = kMb * 1024;
    const auto scaled = [&](std::int64_t unit, const char* name) {
        return fmt::format("{:.2f} {}", static_cast<double>(size) / static_cast<double>(unit), name);
    };
    if (size >= kGb) return scaled(kGb, "GB");
    if (size >= kMb) return scaled(kMb, "MB");
    if (size >= kKb) return scaled(kKb, "KB");
    return fmt::format("{} B", size < 0 ? 0 : size);
}

bool is_plain_file_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The explicit length of 4 keeps the NUL inside the search set. A plain literal would end at
    // the NUL and leave it out of the check.
    return name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

void attachment_list(const cli::IssueAttachmentListArgs& args, const ::vorn::config::Config& cfg, const Context& ctx) {
    const tracker::Client client = ctx.client(cfg);
    const auto attachments = with_context("list attachments",
                                          [&] { return tracker::api::list_attachments(client, args.issue_id); });
    // The JSON branch comes before the empty check, so an empty list is still printed as JSON
    // rather than as the sentence.
    if (args.json) {
        print_json(ctx.out, attachments);
        return;
    }
    if (attachments.empty()) {
        ctx.out << "No attachments on " << args.issue_id << ".\n";
        return;
    }
    table::Table t({"ID", "NAME", "SIZE", "CREATED"});
    // Only the size and the creation time are formatted here. The id and the name go into the
    // table as the tracker gives them.
    for (const auto& a : attachments) t.add_row({a.id, a.name, format_size(a.size), output::format_millis(a.created)});
    ctx.out << t.render(ctx.width);
}

void attachment_add(const cli::IssueAttachmentAddArgs& args, const ::vorn::config::Config& cfg, const Context& ctx) {
    const tracker::Client client = ctx.client(cfg);
    const std::string path = fs::displayed(args.file);
    // This check runs before the dry-run branch, so a dry run also fails on a missing path or a
    // directory.
    if (!names_regular_file(args.file)) throw make_error("{} is not a regular file", path);
    if (ctx.dry_run) {
        status_line(ctx, fmt::format("DRY-RUN: would attach {} to {}.", path, args.issue_id));
        return;
    }
    const auto created = with_context(fmt::format("upload {}", path), [&] {
        return tracker::api::upload_attachment(client, args.issue_id, args.file);
    });
    // The line names the first attachment in the upload's reply, flattened to one line. When the
    // reply holds no attachments, the local path is shown instead.
    status_line(ctx, fmt::format("Attached {} to {}.",
                                 created.empty() ? path : terminal::one_line(created.front().name), args.issue_id));
}

// Downloads and writes also in a dry run: nothing changes on the tracker.
void attachment_get(const cli::IssueAttachmentGetArgs& args, const ::vorn::config::Config& cfg, const Context& ctx) {
    const tracker::Client client = ctx.client(cfg);
    const auto attachments = with_context("list attachments to find target",
                                          [&] { return tracker::api::list_attachments(client, args.issue_id); });
    // The first attachment whose name matches byte for byte wins, so a later attachment with the
    // same name is never chosen.
    const tracker::models::Attachment* found = nullptr;
    for (const auto& a : attachments) {
        if (a.name == args.name) {
            found = &a;
            break;
        }
    }
    if (!found) throw make_error("no attachment named `{}` on {}", args.name, args.issue_id);
    // An explicit --output skips this name check, so any attachment can still be fetched by giving
    // a path.
    if (!args.output && !is_plain_file_name(args.name)) {
        throw make_error(
            "attachment `{}` on {} cannot be saved under its own name (it is not a plain file name); "
            "pass --output <path>",
            args.name, args.issue_id);
    }
    const std::filesystem::path target = args.output ? *args.output : std::filesystem::path(args.name);
    const std::string write_context = fmt::format("write {}", fs::displayed(target));
    // The bytes go into a temporary file beside the target as they arrive,
    // which replaces the target once all of them are there. The --output path
    // is the user's own: a link there keeps pointing where it did and the file
    // it names is replaced. A name from the tracker replaces a link rather
    // than write through it to wherever it points.
    const fs::Links links = args.output ? fs::Links::Follow : fs::Links::Replace;
    std::optional<fs::AtomicFile> file;
    // The temporary file is opened before the download starts. A target that cannot be written
    // therefore fails before any bytes are fetched.
    with_context(write_context, [&] { file.emplace(target, fs::Access::Keep, links); });
    std::uint64_t size = 0;
    // A tracker API error gets the download URL as its context. Any other Error, such as a failed
    // write from the piece callback, gets the write context. In both cases commit is never
    // reached, so the target is not replaced.
    try {
        size = tracker::api::download_attachment(client, *found, [&](std::string_view piece) { file->write(piece); });
    } catch (const tracker::ApiError& e) {
        throw e.context(fmt::format("download {}", terminal::one_line(found->url)));
    } catch (const Error& e) {
        throw e.context(write_context);
    }
    // Commit is the step that replaces the target, and the success line is printed only after it.
    with_context(write_context, [&] { file->commit(); });
    // Without --output the target is the tracker's name as well.
    ctx.out << fmt::format("Saved {} ({} bytes) to {}.\n", terminal::one_line(found->name), size,
                           terminal::one_line(fs::displayed(target)));
}

void attachment_remove(const cli::IssueAttachmentRemoveArgs& args, const ::vorn::config::Config& cfg,
                       const Context& ctx) {
    // The attachment id is used as given: neither mode looks it up first.
    const tracker::Client client = ctx.client(cfg);
    if (ctx.dry_run) {
        status_line(ctx,
                    fmt::format("DRY-RUN: would remove attachment {} from {}.", args.attachment_id, args.issue_id));
        return;
    }
    with_context(fmt::format("delete attachment {}", args.attachment_id),
                 [&] { tracker::api::delete_attachment(client, args.issue_id, args.attachment_id); });
    status_line(ctx, fmt::format("Removed attachment {} from {}.", args.attachment_id, args.issue_id));
}

}  // namespace vorn::commands::issue

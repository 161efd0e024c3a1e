/*
 * Builds request paths for an issue's attachments and work items, checks the arguments before
 * anything is sent, and runs each request through call. Lists read every page with read_whole.
 * Writes send either a JSON body or a multipart form; add and delete do not decode the answer.
 * Before a download, base_path finds the path the tracker is served under so that it is not added
 * twice. check_work reads the assigned issues once and then the work items of each issue; an issue
 * whose items cannot be read is counted rather than failing the whole check.
 */
#include "tracker/api/attachments_work.hpp"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "util/fs.hpp"
#include "util/log.hpp"
#include "util/terminal.hpp"
#include "util/text.hpp"
#include "tracker/api/custom_fields.hpp"
#include "tracker/api/common.hpp"
#include "tracker/api/json_requests.hpp"
#include "tracker/api/paging.hpp"
#include "tracker/api_path.hpp"

namespace vorn::tracker::api {

namespace {

// The fields every attachment read asks for; list and upload both build their path with
// attachments_path, so both answers decode into the same members.
constexpr std::string_view kAttachmentProjection = "id,name,url,size,mimeType,created,author(login,fullName)";

std::string attachments_path(std::string_view issue_id) {
    // The issue id goes through segment before it joins the path, and the projection follows as
    // the fields query.
    return fmt::format("/api/issues/{}/attachments?fields={}", segment(issue_id), kAttachmentProjection);
}

// The path of a base URL ("/tracker" for https://host/tracker), without
// trailing "/"; empty when it has none.
std::string_view base_path(std::string_view base_url) {
    const auto scheme_end = base_url.find("://");
    if (scheme_end == std::string_view::npos) return {};
    const auto path_start = base_url.find_first_of("/?#", scheme_end + 3);
    if (path_start == std::string_view::npos || base_url[path_start] != '/') return {};
    std::string_view path = base_url.substr(path_start);
    path = path.substr(0, path.find_first_of("?#"));
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    return path;
}

}  // namespace

std::vector<models::Attachment> list_attachments(const Client& client, std::string_view issue_id) {
    return read_whole<models::Attachment>(client, attachments_path(issue_id), "attachment");
}

std::vector<models::Attachment> upload_attachment(const Client& client, std::string_view issue_id,
                                                  const std::filesystem::path& file) {
    const std::string path = attachments_path(issue_id);
    // Opened (and its size taken) before anything is sent; its bytes are read
    // while they go out, never all at once.
    fs::UniqueFd opened;
    // form.fd only borrows the descriptor owned by `opened`, which lives until the function
    // returns, so the POST can still read from it.
    MultipartForm form;
    try {
        form.size = fs::open_regular_file(file, opened);
        form.fd = opened.get();
    } catch (const Error& e) {
        // Any failure to open the file is reported as Invalid with the displayed path, before the
        // file name is looked at.
        throw ApiError::invalid(fmt::format("read {}: {}", fs::displayed(file), e.one_line()));
    }
    form.file_name = file.filename().string();
    // A path such as "dir/" has an empty filename(), and "." and ".." name directories. A name
    // that utf8_lossy would change is not valid UTF-8.
    if (form.file_name.empty() || form.file_name == "." || form.file_name == ".." ||
        text::utf8_lossy(form.file_name) != form.file_name) {
        throw ApiError::invalid(fmt::format("invalid filename: {}", fs::displayed(file)));
    }
    return call([&] { return post_multipart_json<std::vector<models::Attachment>>(client, path, form); });
}

std::uint64_t download_attachment(const Client& client, const models::Attachment& attachment, const ByteSink& sink) {
    if (attachment.url.empty()) {
        throw ApiError::invalid(fmt::format("attachment '{}' (id {}) has no download url",
                                            terminal::one_line(attachment.name), terminal::one_line(attachment.id)));
    }
    if (attachment.url.front() != '/') {
        throw ApiError::invalid(
            fmt::format("attachment '{}' (id {}) has a download url that is not a path on "
                        "the tracker: '{}'",
                        terminal::one_line(attachment.name), terminal::one_line(attachment.id),
                        terminal::one_line(attachment.url)));
    }
    // The tracker's url is relative to the server root and already holds the
    // path the tracker is served under: that path must not be doubled.
    std::string_view path = attachment.url;
    const std::string_view served_under = base_path(client.base_url());
    if (!served_under.empty() && path.size() > served_under.size() && path.starts_with(served_under) &&
        path[served_under.size()] == '/')
        path.remove_prefix(served_under.size());
    return call([&] { return client.get_bytes_to(path, sink); });
}

void delete_attachment(const Client& client, std::string_view issue_id, std::string_view attachment_id) {
    const std::string path = fmt::format("/api/issues/{}/attachments/{}", segment(issue_id), segment(attachment_id));
    call([&] { client.delete_ignore(path); });
}

void add_work_item(const Client& client, std::string_view issue_id, std::uint32_t minutes,
                   std::string_view description) {
    if (minutes == 0) throw ApiError::invalid("minutes must be positive");
    if (description.empty()) throw ApiError::invalid("description is required");
    const std::string path = fmt::format(
        "/api/issues/{}/timeTracking/workItems?fields=date,duration(minutes),author(login),text", segment(issue_id));
    nlohmann::ordered_json duration = nlohmann::ordered_json::object();
    // The duration is sent as the tracker's presentation text rather than as a count of minutes:
    // 90 minutes becomes "90m".
    duration["presentation"] = fmt::format("{}m", minutes);
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["duration"] = std::move(duration);
    body["text"] = std::string(description);
    // Encoded before the request, so a description that is not valid UTF-8 fails as Invalid and
    // nothing is posted.
    const std::string text = detail::json_body(body);
    call([&] { client.post_ignore_text(path, text); });
}

std::vector<models::WorkItemFull> list_work_items(const Client& client, std::string_view issue_id) {
    return read_whole<models::WorkItemFull>(
        client,
        fmt::format("/api/issues/{}/timeTracking/workItems?fields=id,date,duration(minutes,presentation),author(login,"
                    "fullName),text",
                    segment(issue_id)),
        "work item");
}

void delete_work_item(const Client& client, std::string_view issue_id, std::string_view work_item_id) {
    const std::string path = fmt::format("/api/issues/{}/timeTracking/workItems/{}", segment(issue_id),
                                         segment(work_item_id));
    call([&] { client.delete_ignore(path); });
}

WorkCheck check_work(const Client& client, models::Millis start, models::Millis end) {
    // Read whole: a page-less request gets only the tracker's first few dozen,
    // and the issues past them would never be checked.
    const auto issues = read_whole<models::AssignedIssue>(client,
                                                          "/api/issues?fields=idReadable,summary,updated&query=for:me",
                                                          "assigned issue");
    WorkCheck result;
    for (const models::AssignedIssue& issue : issues) {
        std::vector<models::WorkItemDateOnly> items;
        try {
            // The ids tell one page from the next: an import leaves hundreds
            // of items on one day, and pages of dates alone would look the same.
            items = read_whole<models::WorkItemDateOnly>(
                client, fmt::format("/api/issues/{}/timeTracking/workItems?fields=id,date", segment(issue.idReadable)),
                "work item");
        } catch (const Error& e) {
            // A failure on one issue is logged and counted in unchecked, so the rest of the issues
            // are still checked.
            log::warn(kLogTarget, "could not fetch work items for issue; skipping",
                      {{"issue", issue.idReadable}, {"error", e.message()}});
            ++result.unchecked;
            continue;
        }
        bool logged = false;
        for (const auto& item : items) {
            // The range is half-open: with start 0 and end 86400000, an item dated 86400000 does
            // not count, and one at 0 does.
            if (start <= item.date && item.date < end) {
                logged = true;
                break;
            }
        }
        // One row per issue that has no item in the range, in the order of the issue list.
        if (!logged) result.missing.push_back(fmt::format("{}: {}", issue.idReadable, issue.summary));
    }
    return result;
}

std::vector<models::IssueLinkType> list_link_types(const Client& client) {
    return read_whole<models::IssueLinkType>(
        client, "/api/issueLinkTypes?fields=name,localizedName,sourceToTarget,targetToSource,directed", "link type");
}

}  // namespace vorn::tracker::api

#pragma once
// Files attached to an issue, spent-time work items, the day check over the
// token user's issues, and the tracker's issue link types.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tracker/api_error.hpp"
#include "tracker/client.hpp"
#include "tracker/models/issues.hpp"
#include "tracker/models/work_items.hpp"

namespace vorn::tracker::api {

std::vector<models::Attachment> list_attachments(const Client& client, std::string_view issue_id);

// Uploads the whole file under its own name, streamed from the file; the
// attachments the tracker made. Invalid "read {}: {}" when the file cannot be
// opened for reading or is not a regular file, then "invalid filename: {}"
// when the path has no last component or it is not UTF-8; nothing is sent.
std::vector<models::Attachment> upload_attachment(const Client& client, std::string_view issue_id,
                                                  const std::filesystem::path& file);

// The attachment's content, fetched from its `url` on the tracker and given
// to `sink` as it arrives; the number of bytes. The url must be a path on the
// tracker (non-empty, starting with "/"): anything else could send the token
// elsewhere, so it fails with Invalid and nothing is sent. What the sink
// throws comes out unchanged (not as ApiError).
std::uint64_t download_attachment(const Client& client, const models::Attachment& attachment, const ByteSink& sink);

void delete_attachment(const Client& client, std::string_view issue_id, std::string_view attachment_id);

// Logs `minutes` of work with a description. Invalid "minutes must be
// positive", then "description is required" (empty), before any request.
// The answer is not read, so any 2xx answer is success.
void add_work_item(const Client& client, std::string_view issue_id, std::uint32_t minutes,
                   std::string_view description);

std::vector<models::WorkItemFull> list_work_items(const Client& client, std::string_view issue_id);

void delete_work_item(const Client& client, std::string_view issue_id, std::string_view work_item_id);

struct WorkCheck {
    std::vector<std::string> missing;  // the rows of the issues without work, in the tracker's order
    std::size_t unchecked = 0;         // issues skipped because their work items could not be read
};

// "{idReadable}: {summary}" for each issue of the token's user (all of them,
// read in pages of 100) that has no work item dated in [start, end). An issue
// whose work items cannot be fetched is skipped with a warning and counted;
// only the issue list's failure fails the check.
WorkCheck check_work(const Client& client, models::Millis start, models::Millis end);

std::vector<models::IssueLinkType> list_link_types(const Client& client);

}  // namespace vorn::tracker::api

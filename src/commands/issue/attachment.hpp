#pragma once
// The pure pieces of `issue attachment`: the size text of the listing and the
// rule for saving a download under the attachment's own name.
#include <cstdint>
#include <string>
#include <string_view>

namespace vorn::commands::issue {

// "{n} B" below 1024 bytes (negative sizes as 0), else KB, MB or GB (powers of
// 1024, no larger unit) with two decimals: 1536 gives "1.50 KB".
std::string format_size(std::int64_t size);

// Whether an attachment name can be used as a path in the current folder: not
// empty, not "." or "..", and free of "/", "\", NUL and ":". The name comes
// from the tracker, so anything else could write outside that folder.
bool is_plain_file_name(std::string_view name);

}  // namespace vorn::commands::issue

#pragma once
// Reading a collection whole, and the guard of every paging loop: a tracker
// that ignores $skip answers the same full page again and again, and the loop
// would never end.
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/core.h>

#include "tracker/api/json_requests.hpp"
#include "tracker/api_error.hpp"
#include "tracker/client.hpp"

namespace vorn::tracker::api {

class RepeatedPageCheck {
public:
    // Called with the first record id of each full page and the skip it was
    // asked for; throws "the tracker returned the same page again at skip N"
    // when the previous full page began with the same record. Records
    // without an id prove nothing and pass.
    void full_page(std::string_view first_id, std::uint64_t skip) {
        if (!first_id.empty() && previous_ && *previous_ == first_id)
            throw ApiError::invalid(fmt::format("the tracker returned the same page again at skip {}", skip));
        previous_ = std::string(first_id);
    }

private:
    std::optional<std::string> previous_;
};

// The tracker answers a collection request without $top with a few dozen
// entries only; a collection read whole goes in pages of this size.
inline constexpr std::uint32_t kWholePageSize = 100;

// The skip of the page after the one at `skip`. Refuses ("<what> pages go past
// the largest skip (N)") rather than wrap around, so that a tracker that keeps
// sending full pages cannot make the reading start over.
inline std::uint32_t next_page_skip(std::uint32_t skip, std::string_view what) {
    if (skip > std::numeric_limits<std::uint32_t>::max() - kWholePageSize)
        throw ApiError::invalid(fmt::format("{} pages go past the largest skip ({})", what, skip));
    return skip + kWholePageSize;
}

namespace detail {
// What tells one full page from the next: the first record's id, or, for
// records without one, the whole answer (two different pages of such records
// are never byte for byte the same).
template <class T>
std::string page_identity(const std::vector<T>& page, std::string_view body) {
    if constexpr (requires { page.front().id; }) {
        return page.front().id;
    } else {
        return std::to_string(std::hash<std::string_view>{}(body));
    }
}
}  // namespace detail

// Every entry of the collection at `path` (which already holds its "?fields=
// ..." part): "&$top=100&$skip=N" appended for N = 0, 100, 200 ..., a next
// page only while the last one held 100 or more. A failing page fails the
// whole read (ApiError); nothing partial is returned. `what` names the
// records in the error of a walk past the largest skip.
template <class T>
std::vector<T> read_whole(const Client& client, std::string_view path, std::string_view what) {
    std::vector<T> all;
    RepeatedPageCheck repeated;
    for (std::uint32_t skip = 0;; skip = next_page_skip(skip, what)) {
        const std::string page_path = fmt::format("{}&$top={}&$skip={}", path, kWholePageSize, skip);
        const std::string body = call([&] { return client.get_json_bytes(page_path); });
        auto page = call([&] { return detail::decode_answer<std::vector<T>>(client.address(page_path), body); });
        const bool full = page.size() >= kWholePageSize;
        if (full) repeated.full_page(detail::page_identity(page, body), skip);
        all.insert(all.end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
        if (!full) return all;
    }
}

}  // namespace vorn::tracker::api

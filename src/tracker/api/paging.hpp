#pragma once
// The guard of every paging loop: a tracker that ignores $skip answers the
// same full page again and again, and the loop would never end.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/core.h>

#include "tracker/api_error.hpp"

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

}  // namespace vorn::tracker::api

#pragma once
// Filling in request paths of the tracker operations: variable path segments
// and free-text query values are percent-encoded byte by byte; projections,
// numbers and fixed texts go in unchanged.
#include <string>
#include <string_view>

namespace vorn::tracker::api {

// Every byte except A-Z a-z 0-9 - . _ ~ becomes "%" and two upper-case hex digits.
std::string percent_encode(std::string_view value);

// One variable path segment (an id, a login), percent-encoded. Throws
// ApiError::Invalid "invalid id: '{}'" for "", "." and "..", which would
// otherwise address a different resource than the one named.
std::string segment(std::string_view value);

}  // namespace vorn::tracker::api

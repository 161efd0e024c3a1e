#pragma once
// Names the tracker request modules share.
#include <string_view>

namespace vorn::tracker::api {

// The log target of every request module, so that one filter shows them all.
inline constexpr std::string_view kLogTarget = "vorn::vorn::api";

// The fields asked for wherever a sprint is read whole.
inline constexpr std::string_view kSprintFields = "id,name,isCurrent,start,finish,archived";

}  // namespace vorn::tracker::api

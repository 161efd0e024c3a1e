#pragma once
// Build identity, fixed when the binary is linked (see cmake/build_info.cmake).
namespace vorn::build {
extern const char* const release;     // "0.1.0"
extern const char* const build_id;    // 12 lower-case hex digits of the commit
extern const char* const build_time;  // UTC, "YYYY-MM-DDTHH:MM:SSZ"
extern const long long build_epoch;   // the same moment, seconds since 1970
extern const char* const update_url;  // built-in update location, may be empty
}  // namespace vorn::build

#pragma once
// Build identity. The core library only names it: the vorn executable links
// the stamp written at build time (cmake/build_info.cmake), the tests a fixed one.
namespace vorn::build {
extern const char* const release;     // "0.1.0"
extern const char* const build_id;    // 12 lower-case hex digits of the commit
extern const char* const build_time;  // UTC, "YYYY-MM-DDTHH:MM:SSZ"
extern const long long build_epoch;   // the same moment, seconds since 1970
extern const char* const update_url;  // built-in update location, may be empty
}  // namespace vorn::build

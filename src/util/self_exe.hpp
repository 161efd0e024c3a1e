#pragma once
// The running executable: where it is, and putting a new build in its place.
#include <string>
#include <string_view>

#include <sys/types.h>

namespace vorn::self_exe {

// Absolute path of the running executable, as the kernel reports it.
// Throws Error with the system's text.
std::string current_exe_path();

// Permission bits (rwx for user, group, others) of the file at `path`.
// Throws Error with the system's text.
mode_t permission_bits(const std::string& path);

// Creates `path` (which must not exist, and is never followed if it is a
// link) with exactly the permission bits `mode`, writes `bytes`, and flushes
// it to disk. On any failure the partly written file is removed again.
// Throws Error with the system's text.
void write_new_file(const std::string& path, std::string_view bytes, mode_t mode);

// Puts the file `from` in place of `to` in one step (the running program keeps
// its own copy open), then flushes the folder entry. Both must be in the same
// folder. Throws Error with the system's text.
void replace_file(const std::string& from, const std::string& to);

}  // namespace vorn::self_exe

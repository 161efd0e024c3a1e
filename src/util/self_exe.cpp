/*
 * Finds the running executable through the /proc/self/exe link and puts a new file in its place.
 * write_new_file creates the file with exact permission bits and flushes it to disk. replace_file
 * then renames it over the target and flushes the folder, so the new entry lasts.
 */
#include "util/self_exe.hpp"

#include "util/fs.hpp"

#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "util/error.hpp"

namespace vorn::self_exe {

std::string current_exe_path() {
    std::string buf(256, '\0');
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) throw fs::os_error(errno);
        // readlink adds no terminator and cuts the result to fit; a result that fills the buffer
        // may have been cut, so the buffer doubles, 256 then 512, and the call repeats.
        if (static_cast<std::size_t>(n) < buf.size()) {
            buf.resize(static_cast<std::size_t>(n));
            return buf;
        }
        buf.resize(buf.size() * 2);
    }
}

mode_t permission_bits(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) throw fs::os_error(errno);
    return st.st_mode & 0777;
}

void write_new_file(const std::string& path, std::string_view bytes, mode_t mode) {
    // O_EXCL fails if the name already exists, so an existing file is never overwritten.
    fs::UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 0777));
    if (file.get() < 0) throw fs::os_error(errno);
    try {
        // The umask may have narrowed the bits given to open.
        if (::fchmod(file.get(), mode & 0777) != 0) throw fs::os_error(errno);
        fs::write_all(file.get(), bytes);
        if (::fsync(file.get()) != 0) throw fs::os_error(errno);
        file.close();
    } catch (...) {
        ::unlink(path.c_str());
        throw;
    }
}

void replace_file(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) throw fs::os_error(errno);
    std::filesystem::path folder = std::filesystem::path(to).parent_path();
    if (folder.empty()) folder = std::filesystem::path(".");
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        // The rename has happened; a folder that cannot be flushed does not undo it.
        ::fsync(dfd);
        ::close(dfd);
    }
}

}  // namespace vorn::self_exe

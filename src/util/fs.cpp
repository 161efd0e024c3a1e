#include "util/fs.hpp"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <optional>
#include <random>
#include <utility>

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/core.h>

#include "util/interrupt.hpp"
#include "util/secret.hpp"
#include "util/text.hpp"

namespace vorn::fs {

namespace stdfs = std::filesystem;

std::string displayed(const std::filesystem::path& path) { return text::utf8_lossy(path.native()); }

Error os_error(int errnum) { return Error(fmt::format("{} (os error {})", std::strerror(errnum), errnum)); }

Error too_large(std::string_view what, std::size_t max_bytes) {
    return Error(fmt::format("{} is larger than {} bytes", what, max_bytes));
}

namespace {

[[noreturn]] void throw_errno() { throw os_error(errno); }

// Follows a chain of symbolic links to the path that is finally written.
stdfs::path final_target(stdfs::path path) {
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        if (hops >= 40) throw os_error(ELOOP);
        std::string buf(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
        if (n < 0) throw_errno();
        buf.resize(static_cast<size_t>(n));
        stdfs::path next(buf);
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
}

std::string random_suffix() {
    static std::mt19937_64 rng{std::random_device{}()};
    return fmt::format("{:016x}", rng());
}

// Removes the temporary file unless the rename has taken it over, also when
// a signal ends the program before that.
class TempFile {
public:
    explicit TempFile(stdfs::path path) : path_(std::move(path)), on_interrupt_(path_.string()) {}
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() {
        if (!committed_) ::unlink(path_.c_str());
    }
    const stdfs::path& path() const { return path_; }
    void committed() { committed_ = true; }

private:
    stdfs::path path_;
    interrupt::RemoveOnInterrupt on_interrupt_;
    bool committed_ = false;
};

// Creates a temporary file of a fresh name ".{name}.tmp-{random}" in
// `folder`: the descriptor and the path. A leftover of a killed run has a
// name of its own, so it is never reused nor taken for the user's file.
std::pair<int, stdfs::path> open_temp(const stdfs::path& folder, const std::string& name, mode_t mode) {
    for (int attempt = 0;; ++attempt) {
        stdfs::path temp_path = folder / ("." + name + ".tmp-" + random_suffix());
        const int fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) return {fd, std::move(temp_path)};
        if (errno != EEXIST || attempt >= 16) throw_errno();
    }
}

void sync_folder(const stdfs::path& folder) {
    UniqueFd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) throw_errno();
    // Some file systems cannot flush a folder; the rename itself has happened.
    if (::fsync(dir.get()) != 0 && errno != EINVAL && errno != ENOTSUP) throw_errno();
}

}  // namespace

struct AtomicFile::Temp {
    stdfs::path target;
    stdfs::path folder;
    mode_t mode = 0600;
    bool set_mode = false;
    std::optional<TempFile> temp;
    UniqueFd file;
};

AtomicFile::AtomicFile(const stdfs::path& path, Access access, Links links) : temp_(std::make_unique<Temp>()) {
    Temp& t = *temp_;
    t.target = links == Links::Follow ? final_target(path) : path;
    t.folder = t.target.parent_path();
    {
        // A device or a FIFO is no file of the user's to replace: renaming
        // over /dev/null would take the system's away. A folder would only
        // fail at the rename, after all the content had been written.
        struct stat st {};
        if (::lstat(t.target.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) throw os_error(EISDIR);
            if (!S_ISREG(st.st_mode) && !(links == Links::Replace && S_ISLNK(st.st_mode)))
                throw Error(fmt::format("{} is not a regular file; it is left as it is", t.target.string()));
        }
    }

    t.mode = 0600;
    if (access == Access::Keep) {
        struct stat st {};
        // A link that is replaced passes no permission bits on: the new file
        // is made as a new file would be.
        if (::lstat(t.target.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
            t.mode = st.st_mode & 07777;
            t.set_mode = true;
        } else {
            t.mode = 0666;
        }
    } else {
        t.set_mode = true;
    }

    auto [fd, temp_path] = open_temp(t.folder, t.target.filename().string(), t.mode);
    t.file.reset(fd);
    t.temp.emplace(std::move(temp_path));
    // The umask narrows the mode given to open; an owner-only file is exactly
    // 0600 and a replaced file keeps exactly the bits it had.
    if (t.set_mode && ::fchmod(t.file.get(), t.mode) != 0) throw_errno();
}

AtomicFile::~AtomicFile() = default;

void AtomicFile::write(std::string_view data) {
    write_all(temp_->file.get(), data);
    size_ += data.size();
}

void AtomicFile::commit() {
    Temp& t = *temp_;
    if (::fsync(t.file.get()) != 0) throw_errno();
    t.file.close();
    if (::rename(t.temp->path().c_str(), t.target.c_str()) != 0) throw_errno();
    t.temp->committed();
    sync_folder(t.folder);
}

void write_atomic(const stdfs::path& path, std::string_view contents, Access access, Links links) {
    AtomicFile file(path, access, links);
    file.write(contents);
    file.commit();
}

bool create_new(const stdfs::path& path, std::string_view contents) {
    // Something there already: refused before anything is written.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) return false;
    if (errno != ENOENT) throw_errno();

    // The content goes to a temporary file first and is moved into place
    // whole, so that a crash never leaves a half-written file under the name
    // (which a later run would take for the user's own and refuse to touch).
    const stdfs::path folder = path.parent_path();
    const auto [fd, temp_path] = open_temp(folder, path.filename().string(), 0666);
    TempFile temp(temp_path);
    UniqueFd file(fd);
    write_all(file.get(), contents);
    if (::fsync(file.get()) != 0) throw_errno();
    file.close();
    // The move never replaces what appeared meanwhile, and a link at the
    // name is never followed.
    if (::renameat2(AT_FDCWD, temp.path().c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
        temp.committed();
    } else if (errno == EEXIST) {
        return false;
    } else if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP) {
        // A file system without the no-replace move: a hard link is made
        // just as whole and also fails when the name is taken; the temporary
        // name then goes with the TempFile.
        if (::link(temp.path().c_str(), path.c_str()) != 0) {
            if (errno == EEXIST) return false;
            throw_errno();
        }
    } else {
        throw_errno();
    }
    sync_folder(folder);
    return true;
}

void create_folders_owner_only(const stdfs::path& folder) {
    if (folder.empty()) return;
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return;
        throw os_error(EEXIST);
    }
    const stdfs::path parent = folder.parent_path();
    if (!parent.empty() && parent != folder) create_folders_owner_only(parent);
    if (::mkdir(folder.c_str(), 0700) != 0) {
        if (errno == EEXIST && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return;
        throw_errno();
    }
    if (::chmod(folder.c_str(), 0700) != 0) throw_errno();
}

namespace {

// Reads `fd` to its end. `size_hint` sizes the text up front, so that growing
// it leaves no freed copies of a token behind; a file that holds (or grows
// to) more than `max_bytes` fails naming `path`.
std::string read_to_end(int fd, const stdfs::path& path, std::uintmax_t size_hint, std::size_t max_bytes) {
    std::string out;
    if (size_hint > 0 && size_hint <= max_bytes) out.reserve(static_cast<size_t>(size_hint) + 1);
    char buf[8192];
    // The file may hold a token; leave no copy of it on the stack.
    const WipeOnExit wipe_buf(buf, sizeof buf);
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw os_error(errno);
        }
        if (n == 0) break;
        if (out.size() + static_cast<size_t>(n) > max_bytes) {
            vorn::wipe(out);
            throw too_large(path.string(), max_bytes);
        }
        out.append(buf, static_cast<size_t>(n));
    }
    return out;
}

}  // namespace

std::string read_file(const stdfs::path& path, std::size_t max_bytes) {
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) throw_errno();
    struct stat st {};
    const bool regular = ::fstat(file.get(), &st) == 0 && S_ISREG(st.st_mode);
    const auto size = regular ? static_cast<std::uintmax_t>(st.st_size) : 0;
    if (size > max_bytes) throw too_large(path.string(), max_bytes);
    return read_to_end(file.get(), path, size, max_bytes);
}

int probe_writable(const stdfs::path& folder) noexcept {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
    const std::string probe = (folder / fmt::format(".vorn-write-probe-{}-{}", ::getpid(),
                                                    nanos > 0 ? static_cast<unsigned long long>(nanos) : 0ULL))
                                  .string();
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    ::close(fd);
    ::unlink(probe.c_str());
    return 0;
}

std::uint64_t open_regular_file(const stdfs::path& path, UniqueFd& file) {
    // The type is looked at before the open: opening a FIFO would release a
    // writer waiting on it, and opening a device can act on the device.
    struct stat named {};
    if (::stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode) && !S_ISDIR(named.st_mode))
        throw Error(fmt::format("{} is not a regular file", path.string()));
    // Opened without waiting, and looked at again: the name may have been
    // given to a FIFO in between, which would block the open until a writer came.
    file.reset(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) throw_errno();
    struct stat st {};
    if (::fstat(file.get(), &st) != 0) throw_errno();
    if (S_ISDIR(st.st_mode)) throw os_error(EISDIR);
    if (!S_ISREG(st.st_mode)) throw Error(fmt::format("{} is not a regular file", path.string()));
    return static_cast<std::uint64_t>(st.st_size);
}

std::string read_regular_file(const stdfs::path& path, std::size_t max_bytes) {
    UniqueFd file;
    const std::uint64_t size = open_regular_file(path, file);
    if (size > max_bytes) throw too_large(path.string(), max_bytes);
    return read_to_end(file.get(), path, size, max_bytes);
}

bool exists(const stdfs::path& path) noexcept {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

void UniqueFd::reset(int fd) noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

void UniqueFd::close() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) throw os_error(errno);
}

void write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            throw os_error(errno);
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
}

}  // namespace vorn::fs

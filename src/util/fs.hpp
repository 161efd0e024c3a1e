#pragma once
// Files and folders. write_atomic is the only way the program writes a user's
// file: a reader (or a crash) sees either the old content or the new, never a
// mix, and a failed write leaves no temporary file behind.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <filesystem>
#include <string>
#include <string_view>

#include "util/error.hpp"

namespace vorn::fs {

// The path as text for a message: bytes that are not UTF-8 become U+FFFD, so
// a message naming the path is always valid text.
std::string displayed(const std::filesystem::path& path);

// An operating-system error as a message error: "No such file or directory (os error 2)".
Error os_error(int errnum);

// The refusal of input past a size limit: "{what} is larger than {max_bytes} bytes".
Error too_large(std::string_view what, std::size_t max_bytes);

// An owned file descriptor, closed when it goes out of scope.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }
    int get() const { return fd_; }
    // Closes the descriptor held (if any) and takes `fd` instead.
    void reset(int fd = -1) noexcept;
    // Closes now and reports a failure as os_error (a delayed write error shows up here).
    void close();

private:
    int fd_ = -1;
};

// Writes all of `data` to `fd`, going on after interruptions; throws os_error.
void write_all(int fd, std::string_view data);

// How the new file is protected.
enum class Access {
    // Readable and writable by the owner only (0600) from the moment it exists,
    // whatever the file had before. For files that hold a token.
    OwnerOnly,
    // An existing file keeps its permission bits; a new one gets the default
    // (0666 less the umask).
    Keep,
};

// What happens to a symbolic link at the target.
enum class Links {
    // The link stays and the file it points to is replaced (the program's own
    // files, which a user may keep elsewhere through a link).
    Follow,
    // The link itself is replaced by the new file: for a file named by the
    // tracker, which must not write through a link to some other place.
    Replace,
};

// Replaces the content of `path` atomically: a temporary file in the same
// folder is written, flushed to disk, renamed over the target, and the folder
// is flushed. A symbolic link at `path` is handled as `links` says. The folder
// must exist. A target that exists and is a folder fails with the system's
// "Is a directory", and one that is neither a regular file nor a folder
// (after links are followed as `links` says) is refused with "{path} is not a
// regular file; it is left as it is"; both before anything is written.
// Throws the operating-system error, with no context of its own.
void write_atomic(const std::filesystem::path& path, std::string_view contents, Access access,
                  Links links = Links::Follow);

// write_atomic in steps, for content that arrives piece by piece: the
// temporary file is made (and the target checked) when the object is, each
// write appends to it, and commit puts it in place. Until then the target is
// untouched; a temporary file not committed is removed when the object goes,
// and also when a signal ends the program meanwhile (see util/interrupt).
class AtomicFile {
public:
    AtomicFile(const std::filesystem::path& path, Access access, Links links = Links::Follow);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    void write(std::string_view data);
    // Bytes written so far.
    std::uint64_t size() const noexcept { return size_; }
    // Flushes the file, renames it over the target and flushes the folder.
    void commit();

private:
    struct Temp;
    std::unique_ptr<Temp> temp_;
    std::uint64_t size_ = 0;
};

// Creates `path` holding `contents`, only when nothing is there yet: a file,
// a folder or a symbolic link (a dangling one included) makes it return false
// without touching anything, and no link is ever followed. The content is
// written to a temporary file in the same folder, flushed, and moved into
// place without replacing anything, so the file appears whole or not at all,
// even when the program is killed; the folder is flushed too. The new file
// gets the default mode (0666 less the umask). A failure removes the
// temporary file. Throws the operating-system error, with no context of its
// own.
bool create_new(const std::filesystem::path& path, std::string_view contents);

// Creates `folder` and every missing folder above it; each folder created here
// gets mode 0700, folders that exist are left as they are. Throws the
// operating-system error.
void create_folders_owner_only(const std::filesystem::path& folder);

// Whether a new file can be created in `folder`: an empty file of a name of
// its own is created there (never through a link) and removed again. 0 when
// that worked, else the errno of the failed creation.
int probe_writable(const std::filesystem::path& folder) noexcept;

// Opens a regular file for reading into `file`; its size. A folder fails with
// the system's "Is a directory", anything else that is not a regular file
// (a FIFO, a device) with "{path} is not a regular file", looked at before it
// is opened. Throws the operating-system error.
std::uint64_t open_regular_file(const std::filesystem::path& path, UniqueFd& file);

// Reads the whole file as bytes, of any kind (a pipe or a device as well),
// refusing more than `max_bytes`: "{path} is larger than {max_bytes} bytes"
// as soon as that many have been read, so /dev/zero cannot exhaust memory.
// Throws the operating-system error.
std::string read_file(const std::filesystem::path& path, std::size_t max_bytes);

// The same for a file that must be a regular file of at most `max_bytes`
// (a configuration file): a FIFO would block the read for ever and a device
// such as /dev/zero never ends. Throws "{path} is not a regular file",
// "{path} is larger than {max_bytes} bytes" or the operating-system error.
std::string read_regular_file(const std::filesystem::path& path, std::size_t max_bytes);

// True when the path's metadata can be read (links followed).
bool exists(const std::filesystem::path& path) noexcept;

}  // namespace vorn::fs

/*
 * Implements FdInput's buffer, which refills a 64 KiB array with read(2) and retries on EINTR, and
 * read_capped, which takes either one line byte by byte or whole chunks until the input ends or
 * the cap is passed.
 */
#include "util/fd_input.hpp"

#include <cerrno>

#include <unistd.h>

#include "util/fs.hpp"

namespace vorn::fd_input {

FdInput::FdInput(int fd) : std::istream(nullptr), buffer_(fd) {
    // The buffer is a member, built after the istream base, so the base starts with no buffer and
    // is pointed at it here.
    rdbuf(&buffer_);
    // The stream rethrows the buffer's error instead of only setting badbit.
    exceptions(std::ios::badbit);
}

FdInput::Buffer::int_type FdInput::Buffer::underflow() {
    for (;;) {
        const ssize_t n = ::read(fd_, data_.data(), data_.size());
        if (n > 0) {
            setg(data_.data(), data_.data(), data_.data() + n);
            return traits_type::to_int_type(data_[0]);
        }
        // errno is consulted only for n < 0, because n == 0 ends the test first.
        if (n == 0 || errno == EBADF) return traits_type::eof();
        if (errno != EINTR) throw fs::os_error(errno);
    }
}

std::string read_capped(std::istream& in, std::size_t max_bytes, Until until, std::string_view what) {
    std::string text;
    if (until == Until::LineEnd) {
        // Character by character: nothing past the line end is taken from
        // the input.
        for (char ch = 0; in.get(ch) && ch != '\n';) {
            // The check comes before the append, so a line of exactly max_bytes passes and one
            // byte more fails.
            if (text.size() == max_bytes) throw fs::too_large(what, max_bytes);
            text += ch;
        }
    } else {
        std::array<char, 65536> chunk{};
        // A short last chunk makes read fail, but gcount still holds its bytes, so the loop takes
        // them once more.
        while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0) {
            const auto n = static_cast<std::size_t>(in.gcount());
            // Written as a subtraction, the test cannot overflow, because text.size() never
            // exceeds max_bytes.
            if (n > max_bytes - text.size()) throw fs::too_large(what, max_bytes);
            text.append(chunk.data(), n);
        }
    }
    if (in.bad()) throw Error("the input stream failed");
    return text;
}

}  // namespace vorn::fd_input

#include "util/fd_input.hpp"

#include <cerrno>

#include <unistd.h>

#include "util/fs.hpp"

namespace vorn::fs {

FdInput::FdInput(int fd) : std::istream(nullptr), buffer_(fd) {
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
        if (n == 0 || errno == EBADF) return traits_type::eof();
        if (errno != EINTR) throw os_error(errno);
    }
}

}  // namespace vorn::fs

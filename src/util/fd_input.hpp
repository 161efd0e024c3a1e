#pragma once
// An input stream over a file descriptor that tells a read error from the end
// of the input. std::cin cannot: its stdio buffer reports a failed read (for
// instance standard input redirected from a folder) as the end of the input.
#include <array>
#include <istream>
#include <streambuf>

namespace vorn::fs {

class FdInput : public std::istream {
public:
    // Reads `fd`, which stays open. A failed read throws the operating-system
    // error (os_error) out of the stream call that hit it; a descriptor that
    // is not open reads as an empty input.
    explicit FdInput(int fd);

private:
    class Buffer : public std::streambuf {
    public:
        explicit Buffer(int fd) : fd_(fd) {}

    protected:
        int_type underflow() override;

    private:
        int fd_;
        std::array<char, 65536> data_{};
    };
    Buffer buffer_;
};

}  // namespace vorn::fs

#pragma once
// An input stream over a file descriptor that tells a read error from the end
// of the input. std::cin cannot: its stdio buffer reports a failed read (for
// instance standard input redirected from a folder) as the end of the input.
#include <array>
#include <cstddef>
#include <istream>
#include <streambuf>
#include <string>
#include <string_view>

namespace vorn::fd_input {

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

// How far read_capped reads.
enum class Until {
    End,      // to the end of the input
    LineEnd,  // to the first line feed, which is taken from the input but not returned
};

// Reads `in` as `until` says, keeping at most `max_bytes`: input that goes on
// past them fails with "{what} is larger than {max_bytes} bytes" at once, so
// an endless source (/dev/zero, a runaway pipe) cannot take all memory. A
// stream that only sets badbit fails with "the input stream failed"; one that
// rethrows its buffer's error passes that error on.
std::string read_capped(std::istream& in, std::size_t max_bytes, Until until, std::string_view what);

}  // namespace vorn::fd_input

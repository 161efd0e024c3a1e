#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <sstream>
#include <streambuf>
#include <string>

#include "support/errors.hpp"
#include "support/files.hpp"
#include "util/fd_input.hpp"

using vorn::testing::error_line;

namespace {

std::string read_lines(std::istream& in) {
    std::string text;
    for (std::string line; std::getline(in, line);) text += line + '|';
    return text;
}

}  // namespace

TEST(FdInput, ReadsToTheEndAndTellsAFailedReadFromTheEnd) {
    // More than one buffer's worth, read to the end.
    vorn::testing::TempDir dir;
    const std::string big(70000, 'x');
    vorn::testing::write_text(dir / "input", "one\ntwo\n" + big);
    const int file = ::open((dir / "input").c_str(), O_RDONLY);
    ASSERT_GE(file, 0);
    {
        vorn::fd_input::FdInput in(file);
        EXPECT_EQ(read_lines(in), "one|two|" + big + "|");
    }
    ::close(file);

    // A descriptor that is not open reads as an empty input.
    vorn::fd_input::FdInput closed(file);
    EXPECT_EQ(read_lines(closed), "");

    // A folder cannot be read: the error leaves the stream call.
    const int folder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    vorn::fd_input::FdInput in(folder);
    std::string line;
    EXPECT_EQ(error_line([&] { std::getline(in, line); }), "Is a directory (os error 21)");
    ::close(folder);
}

namespace {

// An input that never ends: the same character for ever.
class Endless : public std::streambuf {
public:
    explicit Endless(char ch) { data_.fill(ch); }

protected:
    int_type underflow() override {
        setg(data_.data(), data_.data(), data_.data() + data_.size());
        return traits_type::to_int_type(data_[0]);
    }

private:
    std::array<char, 4096> data_{};
};

}  // namespace

TEST(FdInput, CappedReadsStopAtTheirLimitEvenOnAnEndlessInput) {
    using vorn::fd_input::Until;
    Endless zeros('\0');
    std::istream endless(&zeros);
    EXPECT_EQ(error_line([&] { vorn::fd_input::read_capped(endless, 100000, Until::End, "standard input"); }),
              "standard input is larger than 100000 bytes");
    EXPECT_EQ(error_line([&] { vorn::fd_input::read_capped(endless, 4096, Until::LineEnd, "the answer"); }),
              "the answer is larger than 4096 bytes");

    // Within the limit: the whole input, or one line without its line end
    // (the rest stays unread); exactly the limit still passes.
    std::istringstream lines("yes\r\nsecond\n");
    EXPECT_EQ(vorn::fd_input::read_capped(lines, 5, Until::LineEnd, "the answer"), "yes\r");
    EXPECT_EQ(vorn::fd_input::read_capped(lines, 7, Until::End, "standard input"), "second\n");
    std::istringstream empty("");
    EXPECT_EQ(vorn::fd_input::read_capped(empty, 5, Until::LineEnd, "the answer"), "");
}

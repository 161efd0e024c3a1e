#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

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
        vorn::fs::FdInput in(file);
        EXPECT_EQ(read_lines(in), "one|two|" + big + "|");
    }
    ::close(file);

    // A descriptor that is not open reads as an empty input.
    vorn::fs::FdInput closed(file);
    EXPECT_EQ(read_lines(closed), "");

    // A folder cannot be read: the error leaves the stream call.
    const int folder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    vorn::fs::FdInput in(folder);
    std::string line;
    EXPECT_EQ(error_line([&] { std::getline(in, line); }), "Is a directory (os error 21)");
    ::close(folder);
}

/*
 * Checks that self_exe::write_new_file removes its partial file when a write fails. A forked child
 * caps file size at 4096 bytes and ignores SIGXFSZ, so writing 100000 bytes raises an error
 * instead of killing the child. Exit code 0 reports that the error came.
 */
#include <csignal>
#include <filesystem>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/files.hpp"
#include "util/error.hpp"
#include "util/self_exe.hpp"

// A write that fails half-way (here: the file size limit) leaves no partial file.
TEST(SelfExe, FailedWriteRemovesPartialFile) {
    vorn::testing::TempDir dir;
    const std::string path = (dir.path() / "vorn.new").string();
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            vorn::self_exe::write_new_file(path, std::string(100000, 'x'), 0755);
        } catch (const vorn::Error&) {
            ::_exit(0);
        }
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write did not fail";
    // The limit binds only the child, so the parent can still check the path after reaping it.
    EXPECT_FALSE(std::filesystem::exists(path));
}

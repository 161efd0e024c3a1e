/*
 * Tests vorn::fs helpers against real files in a temporary folder. write_atomic and AtomicFile put
 * new content in place by renaming a temporary file over the target. Access decides the resulting
 * mode and Links decides whether a symbolic link is followed or replaced. Targets that are not
 * regular files are refused, and failure, a dropped AtomicFile or a signal leaves no temporary
 * behind, which entries() checks by listing the folder. Also covered: read_regular_file's size
 * cap, owner-only folder creation, create_new's refusal of anything already present,
 * probe_writable's errno result and displayed's handling of bytes that are not UTF-8.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <string>
#include <utility>
#include <vector>

#include <fmt/core.h>

#include "support/errors.hpp"
#include "support/files.hpp"
#include "util/error.hpp"
#include "util/fs.hpp"

using namespace vorn;
using vorn::testing::entries;
using vorn::testing::mode_of;
using vorn::testing::read_text;
using vorn::testing::TempDir;
using vorn::testing::write_text;

TEST(AtomicWrite, ModesForNewAndReplacedFiles) {
    TempDir dir;
    // The umask is fixed at 022 so that a new file's expected mode is known; it is restored at the
    // end.
    const mode_t old_umask = ::umask(022);
    struct Case {
        fs::Access access;
        unsigned before;  // 0: no file yet
        unsigned after;
    };
    // OwnerOnly always ends at 0600, even when it narrows an existing 0644 or 0666 file. Keep
    // leaves an existing 0640 as it is and gives a new file 0644 under the 022 umask.
    const Case cases[] = {
        {fs::Access::OwnerOnly, 0, 0600}, {fs::Access::OwnerOnly, 0644, 0600}, {fs::Access::OwnerOnly, 0666, 0600},
        {fs::Access::Keep, 0, 0644},      {fs::Access::Keep, 0640, 0640},
    };
    for (const auto& c : cases) {
        const auto path = dir / "file.yml";
        // Each case starts clean; a case with before 0 needs no file at all.
        std::filesystem::remove(path);
        if (c.before) {
            // The old content is longer than the new, so any leftover tail bytes would show up in
            // read_text.
            write_text(path, "old content that is longer than the new\n");
            ::chmod(path.c_str(), c.before);
        }
        fs::write_atomic(path, "new\n", c.access);
        EXPECT_EQ(read_text(path), "new\n");
        // On failure the starting mode is printed in octal, to name the case.
        EXPECT_EQ(mode_of(path), c.after) << std::oct << c.before;
        // Only the target remains, so the temporary file was renamed away.
        EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"file.yml"});
    }
    ::umask(old_umask);
}

TEST(AtomicWrite, SymlinkKeepsItsLinkAndItsTargetIsReplaced) {
    TempDir dir;
    write_text(dir / "real/config.yml", "old\n");
    std::filesystem::create_directories(dir / "links");
    // A two-hop chain: links/config.yml points to hop1, which points by a relative path to
    // real/config.yml.
    std::filesystem::create_symlink("../real/config.yml", dir / "links/hop1");
    std::filesystem::create_symlink(dir / "links/hop1", dir / "links/config.yml");

    // Without a Links argument the write follows the whole chain and replaces the final target.
    fs::write_atomic(dir / "links/config.yml", "new\n", fs::Access::OwnerOnly);

    EXPECT_TRUE(std::filesystem::is_symlink(dir / "links/config.yml"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "links/hop1"));
    EXPECT_EQ(read_text(dir / "real/config.yml"), "new\n");
    EXPECT_EQ(mode_of(dir / "real/config.yml"), 0600u);
    // The temporary file was neither left beside the real target nor beside the links.
    EXPECT_EQ(entries(dir / "real"), std::vector<std::string>{"config.yml"});
    EXPECT_EQ(entries(dir / "links"), (std::vector<std::string>{"config.yml", "hop1"}));
}

TEST(AtomicWrite, ReplacingALinkWritesAFileInItsPlaceAndLeavesItsTargetAlone) {
    TempDir dir;
    write_text(dir / "elsewhere/secret", "keep\n");
    ::chmod((dir / "elsewhere/secret").c_str(), 0600);
    std::filesystem::create_directories(dir / "here");
    std::filesystem::create_symlink(dir / "elsewhere/secret", dir / "here/report.pdf");
    std::filesystem::create_symlink(dir / "elsewhere/missing", dir / "here/dangling");
    const mode_t old_umask = ::umask(022);

    // Links::Replace renames over the link itself, whether its target exists or not.
    fs::write_atomic(dir / "here/report.pdf", "download\n", fs::Access::Keep, fs::Links::Replace);
    fs::write_atomic(dir / "here/dangling", "other\n", fs::Access::Keep, fs::Links::Replace);
    ::umask(old_umask);

    EXPECT_FALSE(std::filesystem::is_symlink(dir / "here/report.pdf"));
    EXPECT_EQ(read_text(dir / "here/report.pdf"), "download\n");
    EXPECT_EQ(mode_of(dir / "here/report.pdf"), 0644u);  // a new file's mode, not the link target's
    EXPECT_EQ(read_text(dir / "here/dangling"), "other\n");
    // The former link target keeps its content, and no file appears in its folder.
    EXPECT_EQ(read_text(dir / "elsewhere/secret"), "keep\n");
    EXPECT_EQ(entries(dir / "elsewhere"), std::vector<std::string>{"secret"});
}

TEST(AtomicWrite, FailureLeavesTargetAndNoTemporaryFile) {
    TempDir dir;
    // The rename cannot replace a non-empty folder.
    write_text(dir / "taken/inside", "x");
    // The throw leaves the folder and its content as they were, with nothing new beside them.
    EXPECT_THROW(fs::write_atomic(dir / "taken", "new\n", fs::Access::OwnerOnly), Error);
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"taken"});
    EXPECT_EQ(read_text(dir / "taken/inside"), "x");

    // A missing folder is an operating-system error, not a crash.
    try {
        fs::write_atomic(dir / "missing/file", "x", fs::Access::OwnerOnly);
        FAIL();
    } catch (const Error& e) {
        // The message is the system error text and its errno, with no path in it.
        EXPECT_EQ(e.one_line(), "No such file or directory (os error 2)");
    }
}

// Renaming over a device or a FIFO would take it away (as root, /dev/null
// itself); such a target is refused before anything is written.
TEST(AtomicWrite, TargetsThatAreNotRegularFilesAreRefusedAndLeftAlone) {
    TempDir dir;
    const auto fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const auto link = dir / "link";
    std::filesystem::create_symlink(fifo, link);
    std::filesystem::create_directory(dir / "folder");
    struct Case {
        std::filesystem::path path;
        fs::Links links;
        std::string refused;
    };
    // Through a link the refusal names the FIFO the link resolves to, not the link. Replace also
    // refuses a target that is itself a FIFO.
    const std::vector<Case> cases = {
        {fifo, fs::Links::Follow, fifo.string()},
        {link, fs::Links::Follow, fifo.string()},
        {fifo, fs::Links::Replace, fifo.string()},
    };
    for (const auto& c : cases) {
        try {
            fs::write_atomic(c.path, "url: x\n", fs::Access::OwnerOnly, c.links);
            ADD_FAILURE() << c.path;
        } catch (const Error& e) {
            EXPECT_EQ(e.one_line(), c.refused + " is not a regular file; it is left as it is");
        }
    }
    struct stat st {};
    // lstat inspects the FIFO itself; it is still a FIFO with its creation mode.
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"folder", "link", "pipe"}));

    // A link replaced as a link is still replaced (its target stays).
    fs::write_atomic(link, "x", fs::Access::Keep, fs::Links::Replace);
    // Unlike the FIFO, a link to it is replaced by a regular file, so the read no longer reaches
    // the FIFO.
    EXPECT_EQ(read_text(link), "x");
}

// A folder at the target (or behind a link to it) fails before anything is
// written: a download would otherwise run to its end only to fail at the
// rename.
TEST(AtomicWrite, AFolderAtTheTargetFailsBeforeTheWrite) {
    TempDir dir;
    std::filesystem::create_directory(dir / "folder");
    std::filesystem::create_symlink(dir / "folder", dir / "to-folder");
    for (const auto& path : {dir / "folder", dir / "to-folder"}) {
        SCOPED_TRACE(path);
        // Merely constructing the AtomicFile throws, before any content exists to write.
        EXPECT_EQ(vorn::testing::error_line([&] { fs::AtomicFile file(path, fs::Access::Keep); }),
                  "Is a directory (os error 21)");
    }
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"folder", "to-folder"}));
    // No temporary file was created inside the folder either.
    EXPECT_TRUE(entries(dir / "folder").empty());
}

// Content written in pieces lands whole, and only on commit.
TEST(AtomicWrite, PiecesLandTogetherOnCommit) {
    TempDir dir;
    const auto target = dir / "out.bin";
    write_text(target, "old");
    {
        fs::AtomicFile file(target, fs::Access::Keep);
        file.write("new ");
        file.write("content");
        // size counts the bytes written so far: 4 plus 7 makes 11.
        EXPECT_EQ(file.size(), 11u);
        // Until commit the target still holds its old content.
        EXPECT_EQ(read_text(target), "old");
        file.commit();
    }
    EXPECT_EQ(read_text(target), "new content");
    {
        fs::AtomicFile dropped(target, fs::Access::Keep);
        // Dropped without commit: the destructor discards the pieces and the target is untouched.
        dropped.write("never");
    }
    EXPECT_EQ(read_text(target), "new content");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"out.bin"});
}

// Interrupted while the content is written, the program removes its
// temporary file and then dies of the signal; a program that ignores the
// signal goes on.
TEST(AtomicWrite, AnInterruptRemovesTheTemporaryFile) {
    for (const int signal : {SIGINT, SIGTERM}) {
        for (const bool ignored : {false, true}) {
            SCOPED_TRACE(fmt::format("signal {}{}", signal, ignored ? ", ignored" : ""));
            TempDir dir;
            const auto target = dir / "out.bin";
            // The pipe makes the parent wait until the child has written its first piece, so the
            // temporary file exists when the signal is sent.
            int ready[2];
            ASSERT_EQ(::pipe(ready), 0);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // The signal is ignored before the AtomicFile exists; the write must then run
                // through to commit.
                if (ignored) ::signal(signal, SIG_IGN);
                fs::AtomicFile file(target, fs::Access::Keep);
                file.write("half of it");
                (void)!::write(ready[1], "r", 1);
                ::sleep(1);
                file.write(" and the rest");
                file.commit();
                ::_exit(0);
            }
            ::close(ready[1]);
            char c;
            ASSERT_EQ(::read(ready[0], &c, 1), 1);
            ::close(ready[0]);
            // At this point the folder holds just the temporary file; the target does not exist
            // yet.
            ASSERT_EQ(entries(dir.path()).size(), 1u);
            ::kill(child, signal);
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            // With the signal ignored, the sleep ends, the rest is written and committed, and the
            // child exits with 0.
            if (ignored) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
                EXPECT_EQ(read_text(target), "half of it and the rest");
                EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"out.bin"});
            } else {
                EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
                // Killed by the signal, the child leaves neither the temporary file nor a target.
                EXPECT_TRUE(entries(dir.path()).empty());
            }
        }
    }
}

TEST(ReadRegularFile, RefusesWhatIsNotARegularFileOrTooLarge) {
    TempDir dir;
    const auto fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto big = dir / "big";
    write_text(big, std::string(101, 'x'));
    const auto fits = dir / "fits";
    write_text(fits, std::string(100, 'x'));
    // The limit is 100 bytes: 101 is too large, while exactly 100 passes, as checked below.
    // /dev/zero is refused as not a regular file, so its endless content is never read.
    const std::pair<std::filesystem::path, std::string> cases[] = {
        {fifo, fifo.string() + " is not a regular file"},
        {"/dev/zero", "/dev/zero is not a regular file"},
        {big, big.string() + " is larger than 100 bytes"},
    };
    for (const auto& [path, message] : cases) {
        try {
            fs::read_regular_file(path, 100);
            ADD_FAILURE() << path;
        } catch (const Error& e) {
            EXPECT_EQ(e.one_line(), message);
        }
    }
    EXPECT_EQ(fs::read_regular_file(fits, 100).size(), 100u);
}

TEST(CreateFolders, CreatedFoldersAreOwnerOnlyAndExistingOnesUntouched) {
    TempDir dir;
    const mode_t old_umask = ::umask(022);
    std::filesystem::create_directories(dir / "home");
    ::chmod((dir / "home").c_str(), 0755);
    // Only the folders created here get 0700; the existing home keeps 0755.
    fs::create_folders_owner_only(dir / "home/.config/vornctl");
    EXPECT_EQ(mode_of(dir / "home"), 0755u);
    EXPECT_EQ(mode_of(dir / "home/.config"), 0700u);
    EXPECT_EQ(mode_of(dir / "home/.config/vornctl"), 0700u);
    fs::create_folders_owner_only(dir / "home/.config/vornctl");  // exists: fine

    write_text(dir / "plain", "x");
    // A plain file in the path makes the creation throw.
    EXPECT_THROW(fs::create_folders_owner_only(dir / "plain/sub"), Error);
    ::umask(old_umask);
}

TEST(CreateNew, WritesOnlyWhereNothingIsAndNeverThroughALink) {
    TempDir dir;
    const mode_t old_umask = ::umask(022);
    // true means the file was made, with a mode set by the umask as for any new file.
    EXPECT_TRUE(fs::create_new(dir / "new.md", "text"));
    EXPECT_EQ(read_text(dir / "new.md"), "text");
    EXPECT_EQ(mode_of(dir / "new.md"), 0644u);
    ::umask(old_umask);

    write_text(dir / "target.md", "theirs");
    std::filesystem::create_directories(dir / "folder.md");
    std::filesystem::create_symlink(dir / "target.md", dir / "link.md");
    // A dangling link counts as taken: the listing below shows that absent.md was not created
    // through it.
    std::filesystem::create_symlink(dir / "absent.md", dir / "dangling.md");
    for (const char* name : {"new.md", "target.md", "folder.md", "link.md", "dangling.md"})
        EXPECT_FALSE(fs::create_new(dir / name, "mine")) << name;
    EXPECT_EQ(read_text(dir / "new.md"), "text");
    EXPECT_EQ(read_text(dir / "target.md"), "theirs");
    EXPECT_EQ(entries(dir.path()),
              (std::vector<std::string>{"dangling.md", "folder.md", "link.md", "new.md", "target.md"}));

    try {
        // A missing parent folder throws instead of returning false.
        fs::create_new(dir / "missing/new.md", "x");
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.one_line(), "No such file or directory (os error 2)");
    }
}

TEST(ProbeWritable, LeavesNothingBehindAndNamesTheFailure) {
    TempDir dir;
    // 0 means writable; any other result is the errno, and the probe leaves nothing behind.
    EXPECT_EQ(fs::probe_writable(dir.path()), 0);
    EXPECT_TRUE(entries(dir.path()).empty());
    EXPECT_EQ(fs::probe_writable(dir / "missing"), ENOENT);
    write_text(dir / "file", "x");
    EXPECT_EQ(fs::probe_writable(dir / "file"), ENOTDIR);
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"file"});
}

// A path in a message is valid text whatever bytes its name holds.
TEST(DisplayedPath, BytesThatAreNotUtf8BecomeReplacementCharacters) {
    // A lone 0xFF byte, and a lead byte 0xC3 followed by "/", each become one U+FFFD replacement
    // character (EF BF BD); valid UTF-8 such as "ä" passes unchanged.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"notes/ä.txt", "notes/ä.txt"},
        {"notes/\xFF.txt", "notes/\xEF\xBF\xBD.txt"},
        {"caf\xC3/x", "caf\xEF\xBF\xBD/x"},
    };
    for (const auto& [bytes, shown] : cases) EXPECT_EQ(fs::displayed(std::filesystem::path(bytes)), shown) << bytes;
}

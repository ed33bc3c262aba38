/*
 * Checks CopyFileA, CopyFileW, DeleteFileA and DeleteFileW against real files in a temporary
 * folder. The fixture prepares a source file with known contents, mode and time and an empty
 * subfolder; each test then makes its call and inspects the results through POSIX calls and
 * std::filesystem. Listing the folder afterwards is a recurring step, because a copy must not
 * leave a temporary file behind, whether it succeeds, fails or is killed.
 */
#include <filesystem>
#include <set>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <winapi/Kernel32.h>

#include <testkit/TempFolder.h>

using namespace winapi;

namespace {

// The nanosecond part is not zero, so a copy that keeps only whole seconds fails the comparison.
constexpr timespec kSourceTime = {1000000000, 123456789};

// Shared by the copy and delete tests. The folder is declared before the two paths because members
// are initialised in that order and the paths are built from it.
class PlatformCopyFile : public ::testing::Test {
protected:
    void SetUp() override {
        WriteContents(source, "source contents");
        SetModeAndTime(source, 0640);
        ASSERT_TRUE(std::filesystem::create_directory(folder.Path("sub")));
    }

    static void SetModeAndTime(const std::string &path, mode_t mode) {
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        // The first entry is the access time, which UTIME_OMIT leaves alone; the second sets the
        // modification time.
        const timespec times[2] = {{0, UTIME_OMIT}, kSourceTime};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    static struct stat StatusOf(const std::string &path) {
        // The struct keyword is needed because a function named stat hides the type. A failure is
        // reported with EXPECT, as ASSERT returns without a value and cannot be used in a function
        // that returns one.
        struct stat status {};
        EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
        return status;
    }
    // The names in the test's folder, so that a left-over temporary file shows.
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(folder.Path())) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }
    // The tested call runs while the arguments are evaluated, so GetLastError still holds its code
    // here. Placing another system call between the two could replace it.
    void ExpectFailure(BOOL result, DWORD error) {
        EXPECT_FALSE(result);
        EXPECT_EQ(GetLastError(), error);
    }

    TempFolder folder;
    const std::string source = folder.Path("source.txt");
    const std::string target = folder.Path("target.txt");
};

TEST_F(PlatformCopyFile, CopiesContentsPermissionBitsAndModificationTime) {
    ASSERT_TRUE(CopyFileA(source.c_str(), target.c_str(), TRUE));
    EXPECT_EQ(ReadContents(target), "source contents");
    const struct stat copied = StatusOf(target);
    // The mask 07777 covers the set-id and sticky bits as well as the permissions. Mode 0640
    // differs from the 0644 that a new file gets under the usual umask of 022, so a mode that was
    // not copied shows.
    EXPECT_EQ(copied.st_mode & 07777, 0640u);
    EXPECT_EQ(copied.st_mtim.tv_sec, kSourceTime.tv_sec);
    EXPECT_EQ(copied.st_mtim.tv_nsec, kSourceTime.tv_nsec);
    EXPECT_EQ(Names(), (std::set<std::string>{"source.txt", "target.txt", "sub"}));
}

TEST_F(PlatformCopyFile, CopiesLargeFilesWhole) {
    std::string contents(300000, '\0');
    for (std::size_t i = 0; i < contents.size(); ++i) {
        // The pattern repeats after 251 bytes, a prime that does not divide a power-of-two buffer
        // size, so a block that is lost, repeated or misplaced changes the contents. For example,
        // byte 9 is 279 % 251 = 28.
        contents[i] = static_cast<char>(i * 31 % 251);
    }
    WriteContents(source, contents);
    ASSERT_TRUE(CopyFileA(source.c_str(), target.c_str(), FALSE));
    EXPECT_EQ(ReadContents(target), contents);
}

TEST_F(PlatformCopyFile, ReplacesAnExistingDestinationOnlyWhenAllowed) {
    // The old contents have 24 characters and the source 15, so overwriting in place without
    // truncating would leave a visible tail.
    WriteContents(target, "a longer old destination");
    ExpectFailure(CopyFileA(source.c_str(), target.c_str(), TRUE), ERROR_FILE_EXISTS);
    EXPECT_EQ(ReadContents(target), "a longer old destination");
    ASSERT_TRUE(CopyFileA(source.c_str(), target.c_str(), FALSE));
    EXPECT_EQ(ReadContents(target), "source contents");
    EXPECT_EQ(Names(), (std::set<std::string>{"source.txt", "target.txt", "sub"}));
}

TEST_F(PlatformCopyFile, CopyOntoItselfKeepsTheContents) {
    // Emptying the destination before reading the source would destroy the file here, as both
    // names lead to it.
    ASSERT_TRUE(CopyFileA(source.c_str(), source.c_str(), FALSE));
    EXPECT_EQ(ReadContents(source), "source contents");
    ExpectFailure(CopyFileA(source.c_str(), source.c_str(), TRUE), ERROR_FILE_EXISTS);
}

TEST_F(PlatformCopyFile, RefusedSourcesAndDestinations) {
    WriteContents(folder.Path("locked.txt"), "locked");
    ASSERT_EQ(chmod(folder.Path("locked.txt").c_str(), 0444), 0);
    // The sub folder appears twice as a destination: with failIfExists its mere existence decides
    // the error, and without it the fact that it is a folder does.
    const struct {
        const char *name;
        std::string from, to;
        BOOL failIfExists;
        DWORD error;
    } cases[] = {
        {"folder as source", folder.Path("sub"), target, FALSE, ERROR_ACCESS_DENIED},
        {"device as source", "/dev/null", target, FALSE, ERROR_ACCESS_DENIED},
        {"missing source", folder.Path("missing"), target, FALSE, ERROR_FILE_NOT_FOUND},
        {"source in a missing folder", folder.Path("none/x"), target, FALSE, ERROR_PATH_NOT_FOUND},
        {"destination in a missing folder", source, folder.Path("none/x"), FALSE,
         ERROR_PATH_NOT_FOUND},
        {"folder as destination", source, folder.Path("sub"), FALSE, ERROR_ACCESS_DENIED},
        {"existing folder as destination", source, folder.Path("sub"), TRUE, ERROR_FILE_EXISTS},
        {"read-only destination", source, folder.Path("locked.txt"), FALSE, ERROR_ACCESS_DENIED},
        {"empty destination", source, "", FALSE, ERROR_PATH_NOT_FOUND},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ExpectFailure(CopyFileA(c.from.c_str(), c.to.c_str(), c.failIfExists), c.error);
        // The target name is absent from the expected set, so a refused copy that had already
        // created its destination would fail here.
        EXPECT_EQ(Names(), (std::set<std::string>{"source.txt", "locked.txt", "sub"}));
    }
    EXPECT_EQ(ReadContents(folder.Path("locked.txt")), "locked");
    // Names lists only the top level, so a stray file inside the subfolder needs its own check.
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path("sub")));
    ExpectFailure(CopyFileA(nullptr, target.c_str(), FALSE), ERROR_INVALID_PARAMETER);
    ExpectFailure(CopyFileW(u"x", nullptr, FALSE), ERROR_INVALID_PARAMETER);
}

// Reading this process's memory file at offset 0 fails with EIO once the temporary copy exists.
TEST_F(PlatformCopyFile, FailureWhileCopyingLeavesNoTraceAndTheOldDestination) {
    WriteContents(target, "old");
    ExpectFailure(CopyFileA("/proc/self/mem", target.c_str(), FALSE), ERROR_IO_DEVICE);
    EXPECT_EQ(ReadContents(target), "old");
    EXPECT_EQ(Names(), (std::set<std::string>{"source.txt", "target.txt", "sub"}));
}

// A copy killed at any moment leaves no copy of its own beside the destination: the destination
// is either missing or whole. The child says when it starts copying; the kills come from then
// on, at growing delays.
TEST_F(PlatformCopyFile, AKilledCopyLeavesNoTemporaryFile) {
    const std::string big = folder.Path("big.bin");
    WriteContents(big, std::string(32u << 20, 'b'));
    const std::set<std::string> before = Names();
    int killedWhileCopying = 0;
    // Twenty rounds with delays from 0 to 38 ms spread the kills over different stages of copying
    // 32 MiB.
    for (int delay = 0; delay < 40; delay += 2) {
        SCOPED_TRACE("killed after " + std::to_string(delay) + " ms");
        int started[2];
        ASSERT_EQ(pipe(started), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(started[0]);
            const char go = 'g';
            static_cast<void>(write(started[1], &go, 1));
            // _exit ends the child without running the exit handlers and buffer flushes it
            // inherited from the test process.
            _exit(CopyFileA(big.c_str(), target.c_str(), FALSE) ? 0 : 1);
        }
        // The parent must drop its own write end. Otherwise a child that died before writing would
        // leave the read below waiting forever instead of returning 0.
        close(started[1]);
        char go = 0;
        ASSERT_EQ(read(started[0], &go, 1), 1);
        close(started[0]);
        usleep(static_cast<useconds_t>(delay) * 1000);
        // The child may have finished already, but until waitpid collects it the process id stays
        // reserved, so the signal cannot reach another process.
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        std::set<std::string> after = Names();
        // A destination that exists must have its full size, even if the child was killed. It is
        // removed so that the next round again starts without one; only kills that left no
        // destination are counted.
        if (after.erase("target.txt") == 1) {
            EXPECT_EQ(std::filesystem::file_size(target), 32u << 20) << "a whole destination";
            std::filesystem::remove(target);
        } else if (WIFSIGNALED(status)) {
            ++killedWhileCopying;
        }
        EXPECT_EQ(after, before);
    }
    // Without this check the test would pass even if each copy had finished before its kill,
    // proving nothing about interrupted ones.
    EXPECT_GT(killedWhileCopying, 0) << "no kill came while the copy ran";
}

TEST_F(PlatformCopyFile, WideNamesAreUtf8ForTheSystem) {
    // Widening byte by byte is correct only while the temporary folder's path is plain ASCII.
    const std::u16string base(folder.Path().begin(), folder.Path().end());
    ASSERT_TRUE(
        CopyFileW((base + u"/source.txt").c_str(), (base + u"/sub/\u00FCber").c_str(), TRUE));
    // U+00FC becomes C3 BC in UTF-8. The literal is split because b and e are hex digits and would
    // extend the escape.
    EXPECT_EQ(ReadContents(folder.Path("sub/\xC3\xBC"
                                       "ber")),
              "source contents");
    ExpectFailure(
        CopyFileW((base + u"/source.txt").c_str(), (base + u"/sub/\u00FCber").c_str(), TRUE),
        ERROR_FILE_EXISTS);
}

// Reuses the copy fixture's files and helpers under a suite name of its own.
class PlatformDeleteFile : public PlatformCopyFile {};

TEST_F(PlatformDeleteFile, RemovesFilesButNotFolders) {
    // Removing a name needs write permission on the folder, not on the file, so mode 0444 does not
    // prevent it.
    ASSERT_EQ(chmod(source.c_str(), 0444), 0);
    EXPECT_TRUE(DeleteFileA(source.c_str())) << "read-only files go as with unlink(2)";
    EXPECT_FALSE(std::filesystem::exists(source));
    const struct {
        std::string name;
        DWORD error;
    } cases[] = {
        {folder.Path("sub"), ERROR_ACCESS_DENIED},
        {source, ERROR_FILE_NOT_FOUND},
        {folder.Path("none/x"), ERROR_PATH_NOT_FOUND},
        {"", ERROR_PATH_NOT_FOUND},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ExpectFailure(DeleteFileA(c.name.c_str()), c.error);
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path("sub")));
    ExpectFailure(DeleteFileA(nullptr), ERROR_INVALID_PARAMETER);
    ExpectFailure(DeleteFileW(nullptr), ERROR_INVALID_PARAMETER);
}

TEST_F(PlatformDeleteFile, WideNamesAreUtf8ForTheSystem) {
    WriteContents(folder.Path("\xC3\xBC"
                              "ber"),
                  "x");
    const std::u16string base(folder.Path().begin(), folder.Path().end());
    EXPECT_TRUE(DeleteFileW((base + u"/\u00FCber").c_str()));
    EXPECT_FALSE(
        std::filesystem::exists(folder.Path("\xC3\xBC"
                                            "ber")));
    // The second call gives the same name again and must fail, which shows that the first one
    // really removed the file.
    ExpectFailure(DeleteFileW((base + u"/\u00FCber").c_str()), ERROR_FILE_NOT_FOUND);
}

}  // namespace

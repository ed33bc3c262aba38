// GetFolder: the five special folders, never with a trailing separator except the root itself.
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include <unistd.h>

#include "FileSystemTest.h"
#include "support/AllocationHook.h"

namespace {

// The current folder and TMPDIR belong to the whole process, so what a test changes would reach
// the tests after it. Both are saved before and put back after each test.
class EngineFileSystemFolder : public EngineFileSystem {
protected:
    void SetUp() override {
        EngineFileSystem::SetUp();
        ASSERT_NE(getcwd(m_previousFolder, sizeof m_previousFolder), nullptr);
        const char *tmpdir = std::getenv("TMPDIR");
        // Copied at once, since a later setenv may invalidate the pointer. An empty optional means
        // that the variable was not set, which is not the same as set to nothing.
        if (tmpdir != nullptr) m_previousTmpdir = tmpdir;
    }
    void TearDown() override {
        // Leaves the test's folder before the base fixture tears down.
        EXPECT_EQ(chdir(m_previousFolder), 0);
        if (m_previousTmpdir) {
            setenv("TMPDIR", m_previousTmpdir->c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
        EngineFileSystem::TearDown();
    }

    // Expects the folder in every form with a buffer of its length and `room` more characters,
    // and a buffer one character smaller to be refused. The room is the terminator, and for the
    // temporary folder also the separator that the platform adds and the operation removes.
    void ExpectFolder(std::int32_t folder, const std::string &expected, std::int32_t room = 1) {
        const auto length = static_cast<std::int32_t>(expected.size());
        for (const Form form : kForms) {
            SCOPED_TRACE(::testing::Message() << NameOf(form) << ", folder " << folder);
            // For "/usr" with room 1 the size 5 is enough and 4 is refused. For "/tmp" with room 2
            // it takes 6, because "/tmp/" and its terminator must fit before the separator is
            // removed. The returned length counts neither the terminator nor that separator.
            Output exact{length + room};
            EXPECT_EQ(GetFolder(form, folder, exact), length);
            EXPECT_EQ(exact.text, expected);
            EXPECT_TRUE(Clean(m_file));
            Output small{length + room - 1};
            EXPECT_TRUE(FailedWith(m_file, GetFolder(form, folder, small), ZVX_FAILURE_INTERNAL,
                                   ERROR_INVALID_PARAMETER));
        }
    }

    char m_previousFolder[PATH_MAX] = {};
    std::optional<std::string> m_previousTmpdir;
};

TEST_F(EngineFileSystemFolder, WindowsAndSystemFoldersAreFixedLocations) {
    ExpectFolder(ZVX_FOLDER_WINDOWS, "/usr");
    ExpectFolder(ZVX_FOLDER_SYSTEM, "/usr/lib");
}

TEST_F(EngineFileSystemFolder, CurrentFolderKeepsOnlyTheRootsSeparator) {
    ASSERT_EQ(chdir(Folder().c_str()), 0);
    // Asks the system for the expected path, because the current folder is reported with symbolic
    // links resolved and may differ from Folder().
    ExpectFolder(ZVX_FOLDER_CURRENT, std::filesystem::current_path().string());
    ASSERT_EQ(chdir("/"), 0);
    ExpectFolder(ZVX_FOLDER_CURRENT, "/");
}

TEST_F(EngineFileSystemFolder, TemporaryFolderLosesTheSeparatorThatThePlatformAdds) {
    setenv("TMPDIR", Folder().c_str(), 1);
    ExpectFolder(ZVX_FOLDER_TEMP, Folder(), 2);
    // Ends in a separator already, so none is added, and just one of the two is removed: the
    // result keeps the other.
    setenv("TMPDIR", (Folder() + "//").c_str(), 1);
    ExpectFolder(ZVX_FOLDER_TEMP, Folder() + "/", 2);
    unsetenv("TMPDIR");
    ExpectFolder(ZVX_FOLDER_TEMP, "/tmp", 2);
    // The root needs no added separator and keeps its own, so room for the terminator is enough.
    setenv("TMPDIR", "/", 1);
    ExpectFolder(ZVX_FOLDER_TEMP, "/", 1);
}

TEST_F(EngineFileSystemFolder, ProgramFolderIsTheFolderOfTheRunningProgram) {
    // The link in /proc names the running executable, giving an expected value that does not
    // depend on the engine.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
    ExpectFolder(ZVX_FOLDER_EXEC, program.parent_path().string());
}

TEST_F(EngineFileSystemFolder, RefusedRequests) {
    // Valid folder types run from 0 to 4, so -1 and 5 lie just outside. The last row has a valid
    // type and buffer, but size 2 holds a single character and the terminator.
    const struct {
        const char *name;
        std::int32_t folder;
        Output output;
    } cases[] = {
        {"folder type below 0", -1, {}},
        {"folder type above 4", 5, {}},
        {"null buffer", ZVX_FOLDER_WINDOWS, {260, true}},
        {"size 0", ZVX_FOLDER_WINDOWS, {0}},
        {"negative size", ZVX_FOLDER_SYSTEM, {-5}},
        {"program folder too long", ZVX_FOLDER_EXEC, {2}},
    };
    for (const Form form : kForms) {
        // Taken by value, because the call writes into the output and the next form needs the row
        // as it was.
        for (auto c : cases) {
            SCOPED_TRACE(::testing::Message() << NameOf(form) << ": " << c.name);
            EXPECT_TRUE(FailedWith(m_file, GetFolder(form, c.folder, c.output),
                                   ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER));
        }
    }
}

// Without Unicode calls the folder comes from the system as 8-bit text and is converted to UTF-16
// for the caller. This second step can fail by itself, for want of memory or because of the code
// page, although the folder is known.
TEST_F(EngineFileSystemFolder, ConversionBackThroughTheCodePage) {
    m_file.EnableUnicode(0);
    char16_t folder[16];
    {
        // The inner block ends the hook, so that the calls after it can allocate again.
        allochook::Scope failing(1);
        EXPECT_TRUE(FailedWith(m_file, m_file.GetFolder(ZVX_FOLDER_WINDOWS, folder, 16),
                               ZVX_FAILURE_INTERNAL, ERROR_OUTOFMEMORY));
    }
    m_file.SetCodePage(99999);  // a code page that the system cannot convert
    EXPECT_TRUE(FailedWith(m_file, m_file.GetFolder(ZVX_FOLDER_WINDOWS, folder, 16),
                           ZVX_FAILURE_INTERNAL, ERROR_INVALID_DATA));
    // The unusable code page is still set, but with Unicode calls it plays no part, and the same
    // request succeeds.
    m_file.EnableUnicode(1);
    EXPECT_EQ(m_file.GetFolder(ZVX_FOLDER_WINDOWS, folder, 16), 4);
    EXPECT_EQ(std::u16string(folder), u"/usr");
}

}  // namespace

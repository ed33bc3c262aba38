/*
 * Checks the calls that report folders and the program's own file name, in their narrow and wide
 * forms. The folder tests wrap each pair of calls in lambdas with one argument order and hand them
 * to ExpectDelivers, which tries the buffer sizes around the exact fit. Module names follow
 * another convention, cutting a name instead of refusing the buffer, and have their own tests.
 * TMPDIR and the current folder belong to the whole process, so the tests that change them restore
 * them.
 */
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include <winapi/Kernel32.h>

#include <testkit/TempFolder.h>

using namespace winapi;

namespace {

using NarrowQuery = std::function<DWORD(DWORD, char *)>;
using WideQuery = std::function<DWORD(DWORD, char16_t *)>;

// Widens byte by byte, which is right only for ASCII text.
std::u16string Widen(const std::string &text) {
    return {text.begin(), text.end()};
}

// The result conventions of a folder query that should give `expected` (ASCII).
void ExpectDelivers(const NarrowQuery &narrow, const WideQuery &wide, const std::string &expected) {
    // A refused call returns the room needed with the terminator, a successful one the length
    // without it. For "/usr", sizes 0 and 4 return 5, and size 5 returns 4.
    const auto length = static_cast<DWORD>(expected.size());
    // One character more than text and terminator need: the last '#' must survive, or the call
    // wrote past its end.
    std::string buffer(length + 2, '#');
    EXPECT_EQ(narrow(0, nullptr), length + 1);
    EXPECT_EQ(narrow(length, buffer.data()), length + 1);
    EXPECT_EQ(buffer, std::string(length + 2, '#')) << "a refused buffer stays as it was";
    EXPECT_EQ(narrow(length + 1, buffer.data()), length);
    EXPECT_EQ(buffer, expected + '\0' + '#');

    std::u16string units(length + 2, u'#');
    EXPECT_EQ(wide(length, units.data()), length + 1);
    EXPECT_EQ(wide(length + 1, units.data()), length);
    EXPECT_EQ(units, Widen(expected) + u'\0' + u'#');
    // A null buffer is fine only with size 0, as a question for the size.
    EXPECT_EQ(narrow(4, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(PlatformFolders, WindowsAndSystemFoldersAreFixed) {
    // These calls take the buffer before the size, so the lambdas swap the arguments.
    ExpectDelivers([](DWORD size, char *buffer) { return GetWindowsDirectoryA(buffer, size); },
                   [](DWORD size, char16_t *buffer) { return GetWindowsDirectoryW(buffer, size); },
                   "/usr");
    ExpectDelivers([](DWORD size, char *buffer) { return GetSystemDirectoryA(buffer, size); },
                   [](DWORD size, char16_t *buffer) { return GetSystemDirectoryW(buffer, size); },
                   "/usr/lib");
}

class PlatformTempPath : public ::testing::Test {
protected:
    void TearDown() override {
        if (previous) {
            setenv("TMPDIR", previous->c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
    }

    // Made before a test changes TMPDIR, which also decides where TempFolder puts its folder.
    TempFolder folder;
    std::optional<std::string> previous =
        std::getenv("TMPDIR") ? std::optional<std::string>(std::getenv("TMPDIR")) : std::nullopt;
};

TEST_F(PlatformTempPath, TmpdirWhenItNamesAFolderElseTmpWithASeparator) {
    WriteContents(folder.Path("file"), "x");
    // An existing folder gains a separator only if it lacks one, so "/" stays "/". A missing
    // folder, a plain file and a relative name all give way to /tmp/, just as an unset variable
    // does.
    const struct {
        std::optional<std::string> tmpdir;
        std::string expected;
    } cases[] = {
        {folder.Path(), folder.Path() + "/"},
        {folder.Path() + "/", folder.Path() + "/"},
        {"/", "/"},
        {std::nullopt, "/tmp/"},
        {"", "/tmp/"},
        {folder.Path("missing"), "/tmp/"},
        {folder.Path("file"), "/tmp/"},
        {"usr", "/tmp/"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tmpdir.value_or("(unset)"));
        if (c.tmpdir) {
            setenv("TMPDIR", c.tmpdir->c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
        ExpectDelivers([](DWORD size, char *buffer) { return GetTempPathA(size, buffer); },
                       [](DWORD size, char16_t *buffer) { return GetTempPathW(size, buffer); },
                       c.expected);
    }
}

TEST(PlatformCurrentDirectory, TheProcessesCurrentFolder) {
    TempFolder folder;
    char previous[PATH_MAX];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(folder.Path().c_str()), 0);
    // Asked from the system rather than taken from folder.Path(), which may lead through a
    // symbolic link.
    const std::string expected = std::filesystem::current_path().string();
    ExpectDelivers([](DWORD size, char *buffer) { return GetCurrentDirectoryA(size, buffer); },
                   [](DWORD size, char16_t *buffer) { return GetCurrentDirectoryW(size, buffer); },
                   expected);
    // Leaves the folder before its destructor removes it.
    ASSERT_EQ(chdir(previous), 0);
}

TEST(PlatformModuleFileName, TheProgramFileForTheNullModule) {
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    const auto length = static_cast<DWORD>(program.size());
    char buffer[PATH_MAX];
    // The full length comes back only if the program's path and its terminator fit in MAX_PATH.
    ASSERT_EQ(GetModuleFileNameA(nullptr, buffer, MAX_PATH), length);
    EXPECT_EQ(std::string(buffer), program);
    char16_t wide[PATH_MAX];
    ASSERT_EQ(GetModuleFileNameW(nullptr, wide, MAX_PATH), length);
    EXPECT_EQ(std::u16string(wide), Widen(program));
}

TEST(PlatformModuleFileName, ANameThatDoesNotFitIsCut) {
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    const auto length = static_cast<DWORD>(program.size());
    char buffer[PATH_MAX];
    SetLastError(0);
    ASSERT_EQ(GetModuleFileNameA(nullptr, buffer, length + 1), length);
    EXPECT_EQ(GetLastError(), 0u);
    // The return value equals that of the fitting call above, so only the last error tells a cut
    // name from a whole one. One place goes to the terminator, leaving length - 1 characters.
    EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, length), length);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::string(buffer), program.substr(0, length - 1));
    char16_t wide[8];
    // Size 5 holds four units and the terminator, yet the call returns 5.
    EXPECT_EQ(GetModuleFileNameW(nullptr, wide, 5), 5u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::u16string(wide), Widen(program.substr(0, 4)));
    EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, 0), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(PlatformModuleFileName, OtherModulesAreUnknown) {
    char buffer[MAX_PATH];
    // The address of a local variable serves as a handle that belongs to no module.
    int module = 0;
    EXPECT_EQ(GetModuleFileNameA(&module, buffer, MAX_PATH), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    char16_t wide[MAX_PATH];
    EXPECT_EQ(GetModuleFileNameW(&module, wide, MAX_PATH), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

}  // namespace

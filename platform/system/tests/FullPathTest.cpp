/*
 * Checks how GetFullPathNameA and GetFullPathNameW turn a name into an absolute path and where
 * they point the file part. The fixture moves the process into a temporary folder and records its
 * resolved path, from which the expected results are built. Names are resolved as text, so the
 * folders in them need not exist. Further tests cover buffers that are too small and arguments
 * that are refused.
 */
#include <climits>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include <winapi/Kernel32.h>

#include <testkit/TempFolder.h>

using namespace winapi;

namespace {

// Runs each test inside a folder of its own, so that the current folder is known.
class PlatformFullPath : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
        ASSERT_EQ(chdir(folder.Path().c_str()), 0);
        char current[PATH_MAX];
        // Read back instead of copied from folder.Path(), because getcwd gives the path with
        // symbolic links resolved.
        ASSERT_NE(getcwd(current, sizeof current), nullptr);
        cwd = current;
    }
    // Runs before the members are destroyed, so the process has left the folder when it is
    // removed.
    void TearDown() override { ASSERT_EQ(chdir(previous), 0); }

    TempFolder folder;
    char previous[PATH_MAX] = {};
    std::string cwd;
};

struct Case {
    std::string name;
    std::string expected;  // A leading "~" stands for the current folder, "^" for its parent.
    std::string filePart;  // Empty: no file part.
};

// rfind with position 0 tests only the start of the text. With a cwd of /tmp/t, "~/a" becomes
// /tmp/t/a and "^/x" becomes /tmp/x.
std::string Expand(const std::string &expected, const std::string &cwd) {
    if (expected.rfind('~', 0) == 0) return cwd + expected.substr(1);
    if (expected.rfind('^', 0) == 0) return cwd.substr(0, cwd.rfind('/')) + expected.substr(1);
    return expected;
}

// A closing slash is kept and means no file part, while a closing "." or ".." goes together with
// its slash, so "a/." ends in the file part "a". Steps above the root stay at the root, and "..c"
// is an ordinary name.
const Case kCases[] = {
    {"file.txt", "~/file.txt", "file.txt"},
    {"./a/./b", "~/a/b", "b"},
    {"a/../b", "~/b", "b"},
    {"a//b///c", "~/a/b/c", "c"},
    {"a/b/", "~/a/b/", ""},
    {"a/.", "~/a", "a"},
    {"a/b/../", "~/a/", ""},
    {"missing/../../x", "^/x", "x"},
    {"/", "/", ""},
    {"//a//", "/a/", ""},
    {"/a/b/..", "/a", "a"},
    {"/x/../../..", "/", ""},
    {"/../y", "/y", "y"},
    {"/a/.b/..c", "/a/.b/..c", "..c"},
};

TEST_F(PlatformFullPath, NarrowNamesResolveAsText) {
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string expected = Expand(c.expected, cwd);
        char buffer[PATH_MAX];
        // Starts non-null, so a null afterwards must come from the call.
        char *filePart = buffer;
        const DWORD length = GetFullPathNameA(c.name.c_str(), PATH_MAX, buffer, &filePart);
        ASSERT_EQ(length, expected.size());
        EXPECT_EQ(std::string(buffer), expected);
        EXPECT_EQ(filePart == nullptr ? "" : std::string(filePart), c.filePart);
    }
}

TEST_F(PlatformFullPath, CurrentAndParentFolders) {
    char buffer[PATH_MAX];
    EXPECT_EQ(GetFullPathNameA(".", PATH_MAX, buffer, nullptr), cwd.size());
    EXPECT_EQ(std::string(buffer), cwd);
    const std::string parent = Expand("^", cwd);
    EXPECT_EQ(GetFullPathNameA("..", PATH_MAX, buffer, nullptr), parent.size());
    EXPECT_EQ(std::string(buffer), parent);
}

TEST_F(PlatformFullPath, WideNamesResolveAsText) {
    const std::u16string wideCwd(cwd.begin(), cwd.end());
    char16_t buffer[PATH_MAX];
    char16_t *filePart = nullptr;
    // Lengths count UTF-16 units: U+1F600 takes two, so this adds 12 units to the folder.
    const std::u16string expected = wideCwd + u"/\u00FCber/\U0001F600.txt";
    const DWORD length =
        GetFullPathNameW(u"./x/../\u00FCber//\U0001F600.txt", PATH_MAX, buffer, &filePart);
    ASSERT_EQ(length, expected.size());
    EXPECT_EQ(std::u16string(buffer), expected);
    ASSERT_NE(filePart, nullptr);
    EXPECT_EQ(std::u16string(filePart), u"\U0001F600.txt");
    // "/dir/" adds five units; filePart still points into the buffer from the call before and must
    // be reset to null.
    EXPECT_EQ(GetFullPathNameW(u"dir/", PATH_MAX, buffer, &filePart), wideCwd.size() + 5);
    EXPECT_EQ(filePart, nullptr);
}

TEST_F(PlatformFullPath, TooSmallBufferAsksForTheRoom) {
    // With a cwd of /tmp/t the result has 11 characters: sizes 0 and 11 return 12, and size 12
    // returns 11 with the file part at offset 7.
    const std::string expected = cwd + "/name";
    const auto length = static_cast<DWORD>(expected.size());
    std::string buffer(length + 1, '#');
    char *filePart = nullptr;
    EXPECT_EQ(GetFullPathNameA("name", 0, nullptr, nullptr), length + 1);
    EXPECT_EQ(GetFullPathNameA("name", length, buffer.data(), &filePart), length + 1);
    // A refused call leaves both the buffer and filePart untouched.
    EXPECT_EQ(buffer, std::string(length + 1, '#'));
    EXPECT_EQ(filePart, nullptr);
    EXPECT_EQ(GetFullPathNameA("name", length + 1, buffer.data(), &filePart), length);
    EXPECT_EQ(buffer, expected + '\0');
    EXPECT_EQ(filePart, buffer.data() + length - 4);

    std::u16string wide(length + 1, u'#');
    EXPECT_EQ(GetFullPathNameW(u"name", length, wide.data(), nullptr), length + 1);
    EXPECT_EQ(GetFullPathNameW(u"name", length + 1, wide.data(), nullptr), length);
}

TEST_F(PlatformFullPath, MissingNamesAreRefused) {
    char buffer[16];
    EXPECT_EQ(GetFullPathNameA(nullptr, 16, buffer, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GetFullPathNameA("", 16, buffer, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // A null buffer is an error here because the size is not 0; with size 0 the same call asks for
    // the room.
    EXPECT_EQ(GetFullPathNameA("a", 16, nullptr, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    char16_t wide[16];
    EXPECT_EQ(GetFullPathNameW(nullptr, 16, wide, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GetFullPathNameW(u"", 16, wide, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace

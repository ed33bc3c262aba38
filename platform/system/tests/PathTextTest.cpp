/*
 * Checks the clean-up of path text that does not consult the current folder, so relative paths
 * stay relative. One table of inputs and results drives both the narrow and the wide form. The
 * other tests cover the exact buffer size and the refused arguments.
 */
#include <string>

#include <gtest/gtest.h>

#include <winapi/Kernel32.h>
#include <winapi/PathText.h>

using namespace winapi;

namespace {

struct Case {
    std::string path;
    std::string expected;
};

// A ".." removes the name before it, or is kept when a relative path has none left: in
// "x/../../../y/./z/.." the first cancels x, two stay, and the last cancels z, giving "../../y".
// At the root it vanishes. A relative path that cancels out becomes ".", or "./" if it ended in a
// slash.
const Case kCases[] = {
    {"a", "a"},
    {"a/b/../c", "a/c"},
    {"./a", "a"},
    {"a/./b//c/", "a/b/c/"},
    {"a/..", "."},
    {"a/../", "./"},
    {".", "."},
    {"./", "./"},
    {"..", ".."},
    {"../", "../"},
    {"../a", "../a"},
    {"a/../../b", "../b"},
    {"../../a/..", "../.."},
    {"x/../../../y/./z/..", "../../y"},
    {"../x/../..", "../.."},
    {"a/.b/..c", "a/.b/..c"},
    {"/", "/"},
    {"//a//b/", "/a/b/"},
    {"/a/../..", "/"},
    {"/../x/./y/..", "/x"},
};

TEST(PlatformPathText, NarrowPathsStayRelativeWithLeadingParents) {
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.path);
        char buffer[64];
        // Filled so that the terminator compared below must have been written by the call.
        std::fill(std::begin(buffer), std::end(buffer), '#');
        ASSERT_EQ(NormalizePathTextA(c.path.c_str(), sizeof buffer, buffer), c.expected.size());
        EXPECT_EQ(std::string(buffer), c.expected);
    }
}

TEST(PlatformPathText, WidePathsResolveTheSame) {
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.path);
        const std::u16string path(c.path.begin(), c.path.end());
        const std::u16string expected(c.expected.begin(), c.expected.end());
        char16_t buffer[64];
        ASSERT_EQ(NormalizePathTextW(path.c_str(), 64, buffer), expected.size());
        EXPECT_EQ(std::u16string(buffer), expected);
    }
    char16_t buffer[16];
    // The result is one character but two UTF-16 units.
    ASSERT_EQ(NormalizePathTextW(u"\u00FC/../\U0001F600/.", 16, buffer), 2u);
    EXPECT_EQ(std::u16string(buffer), u"\U0001F600");
}

TEST(PlatformPathText, TooSmallBufferAsksForTheRoom) {
    std::string buffer(8, '#');
    EXPECT_EQ(NormalizePathTextA("a/./bcd", 0, nullptr), 6u);
    // The result "a/bcd" needs 6 places with its terminator. Size 6 is enough although the input
    // has 7 characters, so the result is what gets measured.
    EXPECT_EQ(NormalizePathTextA("a/./bcd", 5, buffer.data()), 6u);
    EXPECT_EQ(buffer, std::string(8, '#'));
    EXPECT_EQ(NormalizePathTextA("a/./bcd", 6, buffer.data()), 5u);
    // The explicit count keeps the terminator in the comparison.
    EXPECT_EQ(buffer.substr(0, 6), std::string("a/bcd\0", 6));
    char16_t wide[4];
    EXPECT_EQ(NormalizePathTextW(u"x/../abcd", 4, wide), 5u);
    EXPECT_EQ(NormalizePathTextW(u"x/../abc", 4, wide), 3u);
}

TEST(PlatformPathText, MissingPathsAreRefused) {
    char buffer[8];
    char16_t wide[8];
    EXPECT_EQ(NormalizePathTextA(nullptr, 8, buffer), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(NormalizePathTextA("", 8, buffer), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(NormalizePathTextA("a", 8, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(NormalizePathTextW(u"", 8, wide), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace

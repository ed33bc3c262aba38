#include <filesystem>
#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <winapi/Kernel32.h>

#include <testkit/TempFolder.h>

using namespace winapi;

namespace {

constexpr DWORD kFolder = FILE_ATTRIBUTE_DIRECTORY;
// An ordinary file carries the archive bit even when no other attribute applies; a folder does
// not.
constexpr DWORD kFile = FILE_ATTRIBUTE_ARCHIVE;
constexpr DWORD kReadOnly = FILE_ATTRIBUTE_READONLY;
constexpr DWORD kHidden = FILE_ATTRIBUTE_HIDDEN;

class PlatformFileAttributes : public ::testing::Test {
protected:
    void SetUp() override {
        MakeFile("plain.txt", 0644);
        MakeFile("locked.txt", 0444);
        MakeFile("writeonly.txt", 0200);
        MakeFile(".profile", 0600);
        MakeFolder("folder", 0755);
        MakeFolder("sealed", 0555);
        MakeFolder(".cache", 0700);
        std::filesystem::create_symlink(folder.Path("locked.txt"), folder.Path("link"));
    }

    // The mode is set by chmod after creation because the umask would otherwise take bits away.
    void MakeFile(const std::string &name, mode_t mode) {
        WriteContents(folder.Path(name), "x");
        ASSERT_EQ(chmod(folder.Path(name).c_str(), mode), 0);
    }
    void MakeFolder(const std::string &name, mode_t mode) {
        ASSERT_TRUE(std::filesystem::create_directory(folder.Path(name)));
        ASSERT_EQ(chmod(folder.Path(name).c_str(), mode), 0);
    }

    TempFolder folder;
};

// Read-only comes from the owner's write bit, not from access(2): the tests may run as root.
TEST_F(PlatformFileAttributes, BitsFromTheModeTheKindAndTheName) {
    // A leading dot hides an entry, but "." and ".." as last components do not, and trailing
    // slashes are ignored when finding the name. The link reports its target's bits: locked.txt is
    // read-only, so the link is too.
    const struct {
        std::string name;
        DWORD attributes;
    } cases[] = {
        {"plain.txt", kFile},
        {"locked.txt", kFile | kReadOnly},
        {"writeonly.txt", kFile},
        {".profile", kFile | kHidden},
        {"folder", kFolder},
        {"folder/", kFolder},
        {"sealed", kFolder | kReadOnly},
        {".cache", kFolder | kHidden},
        {".cache//", kFolder | kHidden},
        {"folder/..", kFolder},
        {"folder/.", kFolder},
        {"link", kFile | kReadOnly},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetFileAttributesA(folder.Path(c.name).c_str()), c.attributes);
    }
    EXPECT_EQ(GetFileAttributesA("/"), kFolder);
}

TEST_F(PlatformFileAttributes, MissingNamesFailWithFileOrPathNotFound) {
    // A missing last component is a missing file; a missing parent, or a plain file used as a
    // parent, is a missing path.
    const struct {
        std::string name;
        DWORD error;
    } cases[] = {
        {folder.Path("missing"), ERROR_FILE_NOT_FOUND},
        {folder.Path("missing/inner"), ERROR_PATH_NOT_FOUND},
        {folder.Path("plain.txt/inner"), ERROR_PATH_NOT_FOUND},
        {"", ERROR_PATH_NOT_FOUND},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so that an error left by the previous row cannot satisfy the check.
        SetLastError(0);
        EXPECT_EQ(GetFileAttributesA(c.name.c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_EQ(GetFileAttributesA(nullptr), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GetFileAttributesW(nullptr), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(PlatformFileAttributes, WideNamesAreUtf8ForTheSystem) {
    // The literal is split because "b" and "e" are hex digits and would be read as part of the
    // \xBC escape.
    WriteContents(folder.Path(".\xC3\xBC"
                              "ber"),
                  "x");
    // Widens byte by byte, which is right only while the temporary folder's path is ASCII.
    const std::u16string base(folder.Path().begin(), folder.Path().end());
    EXPECT_EQ(GetFileAttributesW((base + u"/.\u00FCber").c_str()), kFile | kHidden);
    EXPECT_EQ(GetFileAttributesW((base + u"/sealed").c_str()), kFolder | kReadOnly);
    EXPECT_EQ(GetFileAttributesW((base + u"/\u00FCber").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

}  // namespace

/*
 * Checks how CreateFileA and CreateFileW open, create, share and refuse files. The fixture's
 * helpers shorten the calls, and each test looks at the handle or error code first and then at the
 * file on disk, because a refused open must not change anything there. Handles are closed within
 * the tests, since one that stays open would affect later opens of the same file through the
 * sharing rules.
 */
#include <filesystem>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <winapi/Kernel32.h>

#include <testkit/TempFolder.h>

using namespace winapi;

namespace {

constexpr DWORD kReadWrite = GENERIC_READ | GENERIC_WRITE;

// Holds a temporary folder and two names in it. Neither file exists at the start; a test that
// needs the existing one writes it first.
class PlatformCreateFile : public ::testing::Test {
protected:
    HANDLE Open(const std::string &path, DWORD access, DWORD share, DWORD disposition) {
        return CreateFileA(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    }
    HANDLE OpenExclusive(const std::string &path, DWORD disposition = OPEN_EXISTING) {
        // A share mode of 0 asks for sole use of the file, which the sharing tests rely on.
        return Open(path, kReadWrite, 0, disposition);
    }
    // Expects the open to fail with `error`.
    void ExpectRefused(HANDLE handle, DWORD error) {
        EXPECT_EQ(handle, INVALID_HANDLE_VALUE);
        // An unexpected success is closed again so that the open handle does not make later checks
        // fail too.
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
        EXPECT_EQ(GetLastError(), error);
    }

    TempFolder folder;
    const std::string existing = folder.Path("existing.dat");
    const std::string missing = folder.Path("missing.dat");
};

TEST_F(PlatformCreateFile, DispositionsOnExistingAndMissingFiles) {
    // One disposition tried with or without a file. An empty string in the last field means that
    // the file exists with no contents, whereas no value means that it must not exist. The plain
    // error numbers are 2 for file not found, 80 for file exists and 87 for invalid parameter.
    struct Case {
        DWORD disposition;
        bool fileExists;
        DWORD error;                       // 0 when the open succeeds.
        std::optional<std::string> after;  // The file's contents afterwards; none: no file.
    };
    const Case cases[] = {
        {OPEN_EXISTING, true, 0, "old"},
        {OPEN_EXISTING, false, 2, std::nullopt},
        {OPEN_ALWAYS, true, 0, "old"},
        {OPEN_ALWAYS, false, 0, ""},
        {CREATE_NEW, true, 80, "old"},
        {CREATE_NEW, false, 0, ""},
        {CREATE_ALWAYS, true, 0, ""},
        {CREATE_ALWAYS, false, 0, ""},
        {TRUNCATE_EXISTING, true, 0, ""},
        {TRUNCATE_EXISTING, false, 2, std::nullopt},
        {0, true, 87, "old"},
        {6, false, 87, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "disposition " << c.disposition << " exists " << c.fileExists);
        const std::string path = folder.Path("file.dat");
        // The rows share one path, so what the previous row left is removed before the next state
        // is set up.
        std::filesystem::remove(path);
        if (c.fileExists) WriteContents(path, "old");
        const HANDLE handle = OpenExclusive(path, c.disposition);
        if (c.error == 0) {
            ASSERT_NE(handle, INVALID_HANDLE_VALUE);
            EXPECT_TRUE(CloseHandle(handle));
        } else {
            ExpectRefused(handle, c.error);
        }
        if (c.after) {
            EXPECT_EQ(ReadContents(path), *c.after);
        } else {
            EXPECT_FALSE(std::filesystem::exists(path));
        }
    }
}

TEST_F(PlatformCreateFile, TruncatingNeedsWriteAccess) {
    WriteContents(existing, "old");
    // Both dispositions would empty the file, which read access does not permit. The contents are
    // compared afterwards because the refusal has to come before any truncation.
    ExpectRefused(Open(existing, GENERIC_READ, 0, TRUNCATE_EXISTING), ERROR_INVALID_PARAMETER);
    ExpectRefused(Open(existing, GENERIC_READ, 0, CREATE_ALWAYS), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(ReadContents(existing), "old");
}

TEST_F(PlatformCreateFile, AccessBitsLimitTheHandle) {
    WriteContents(existing, "abc");
    char byte = 0;
    DWORD moved = 0;

    const HANDLE reader = Open(existing, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(ReadFile(reader, &byte, 1, &moved, nullptr));
    // A write that slipped through would land after the byte just read and give "axc", and the
    // final contents would then be "xxc" instead of "xbc".
    EXPECT_FALSE(WriteFile(reader, "x", 1, &moved, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(reader);

    const HANDLE writer = Open(existing, GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(ReadFile(writer, &byte, 1, &moved, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // A new handle starts at offset 0, so only the first byte changes and "abc" becomes "xbc".
    EXPECT_TRUE(WriteFile(writer, "x", 1, &moved, nullptr));
    CloseHandle(writer);

    EXPECT_EQ(ReadContents(existing), "xbc");
}

TEST_F(PlatformCreateFile, NewFilesHaveReadWriteModeAndCloseOnExec) {
    const HANDLE handle = OpenExclusive(missing, OPEN_ALWAYS);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    // The mask can only be read by setting a new one, so it is put back at once. With a mask of
    // 022, for instance, the expected mode is 0666 & ~022 = 0644.
    const mode_t mask = umask(0);
    umask(mask);
    struct stat status {};
    ASSERT_EQ(stat(missing.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
    // Without this flag the descriptor would stay open in programs started through exec.
    EXPECT_NE(fcntl(DescriptorFromHandle(handle), F_GETFD) & FD_CLOEXEC, 0);
    CloseHandle(handle);
}

TEST_F(PlatformCreateFile, ExclusiveOpenExcludesEveryOtherOpener) {
    WriteContents(existing, "old");
    const HANDLE first = OpenExclusive(existing);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    // All openers here belong to one process, so the exclusion has to work between handles and not
    // merely between processes.
    ExpectRefused(OpenExclusive(existing), ERROR_SHARING_VIOLATION);
    // Offering to share does not help the second opener, because the first handle grants no
    // sharing.
    ExpectRefused(Open(existing, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING),
                  ERROR_SHARING_VIOLATION);
    // A refused opener changes nothing, not even with a truncating disposition.
    ExpectRefused(OpenExclusive(existing, CREATE_ALWAYS), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(ReadContents(existing), "old");

    ASSERT_TRUE(CloseHandle(first));
    // The same request that was refused above now succeeds, so closing the handle must also have
    // released its claim on the file.
    const HANDLE second = OpenExclusive(existing);
    EXPECT_NE(second, INVALID_HANDLE_VALUE);
    CloseHandle(second);
}

TEST_F(PlatformCreateFile, SharingOpenersExcludeOnlyExclusiveOnes) {
    WriteContents(existing, "old");
    const HANDLE first = Open(existing, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    const HANDLE second = Open(existing, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    EXPECT_NE(first, INVALID_HANDLE_VALUE);
    EXPECT_NE(second, INVALID_HANDLE_VALUE);
    // The conflict also works in this direction: the earlier handles allow sharing, but the new
    // opener demands sole use.
    ExpectRefused(OpenExclusive(existing), ERROR_SHARING_VIOLATION);
    CloseHandle(first);
    CloseHandle(second);
}

TEST_F(PlatformCreateFile, FolderCannotBeOpenedAsFile) {
    ExpectRefused(Open(folder.Path(), GENERIC_READ, 0, OPEN_EXISTING), ERROR_ACCESS_DENIED);
    // OPEN_ALWAYS accepts existing files, yet a folder under that name is still refused.
    ExpectRefused(Open(folder.Path(), kReadWrite, 0, OPEN_ALWAYS), ERROR_ACCESS_DENIED);
}

TEST_F(PlatformCreateFile, MissingNamesTellFileFromFolder) {
    WriteContents(existing, "old");
    ExpectRefused(OpenExclusive(missing), ERROR_FILE_NOT_FOUND);
    ExpectRefused(OpenExclusive(folder.Path("no-folder/file.dat")), ERROR_PATH_NOT_FOUND);
    // OPEN_ALWAYS creates a missing file but not the folders leading to it.
    ExpectRefused(OpenExclusive(folder.Path("no-folder/deeper/file.dat"), OPEN_ALWAYS),
                  ERROR_PATH_NOT_FOUND);
    // A file used as a folder counts as a bad path, not as a missing file.
    ExpectRefused(OpenExclusive(existing + "/file.dat"), ERROR_PATH_NOT_FOUND);
    ExpectRefused(OpenExclusive(""), ERROR_PATH_NOT_FOUND);
    ExpectRefused(CreateFileA(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
                  ERROR_INVALID_PARAMETER);
}

TEST_F(PlatformCreateFile, WideNamesReachTheSystemAsUtf8) {
    // The name covers UTF-8 sequences of two, three and four bytes. U+1F600 arrives as the pair
    // D83D DE00: 0x10000 + (0x3D << 10) + 0x200 gives 0x1F600, which is encoded as F0 9F 98 80.
    const std::u16string name = u"/\u00FCber-\u20AC-\U0001F600.dat";
    // Copying the folder path byte by byte into UTF-16 units assumes that it is ASCII.
    const std::u16string path = std::u16string(folder.Path().begin(), folder.Path().end()) + name;
    const HANDLE handle =
        CreateFileW(path.c_str(), kReadWrite, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(handle));
    EXPECT_TRUE(
        std::filesystem::exists(folder.Path("\xC3\xBC"
                                            "ber-\xE2\x82\xAC-\xF0\x9F\x98\x80.dat")));

    const std::u16string missingWide = std::u16string(path) + u".missing";
    ExpectRefused(
        CreateFileW(missingWide.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
        ERROR_FILE_NOT_FOUND);
    ExpectRefused(CreateFileW(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
                  ERROR_INVALID_PARAMETER);
}

}  // namespace

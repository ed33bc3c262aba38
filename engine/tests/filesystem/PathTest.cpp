// MakePath and SplitPath: paths normalised as text; only a path that begins with '/' or that is
// to be expanded is made complete against the current folder.
#include <climits>
#include <filesystem>

#include <unistd.h>

#include "FileSystemTest.h"

namespace {

// Runs each test in a folder of its own as the current folder; "~" in an expected path stands
// for it.
class EngineFileSystemPaths : public EngineFileSystem {
protected:
    void SetUp() override {
        EngineFileSystem::SetUp();
        // Remembered so that TearDown can go back; the current folder is shared by the whole
        // process.
        ASSERT_NE(getcwd(m_previousFolder, sizeof m_previousFolder), nullptr);
        ASSERT_EQ(chdir(Folder().c_str()), 0);
        // Read back from the system and not taken from Folder(), since completed paths are built
        // on the folder as the system reports it.
        m_current = std::filesystem::current_path().string();
        m_parent = std::filesystem::path(m_current).parent_path();
    }
    void TearDown() override {
        // Leaves the test's folder before the base fixture tears down.
        EXPECT_EQ(chdir(m_previousFolder), 0);
        EngineFileSystem::TearDown();
    }

    std::string Expand(const std::string &expected) const {
        // The search from position 0 can match nowhere else, so a '~' further on stays as it is.
        // "~/file" becomes the current folder and "/file", "~" alone the current folder, and
        // "/data" is returned unchanged.
        return expected.rfind('~', 0) == 0 ? m_current + expected.substr(1) : expected;
    }

    char m_previousFolder[PATH_MAX] = {};
    std::string m_current;
    std::filesystem::path m_parent;
};

using EngineFileSystemMakePath = EngineFileSystemPaths;
using EngineFileSystemSplitPath = EngineFileSystemPaths;

TEST_F(EngineFileSystemMakePath, JoinsAndNormalises) {
    // Joining comes first, then "." and ".." are resolved in the text: "/data/./old/.." and
    // "sub/../file.txt" give "/data/file.txt", though none of these folders exists. At the root
    // ".." is dropped, while in a relative path it is kept once nothing is left to cancel, so
    // "a/../.." with "x" gives "../x". A path that cancels out entirely becomes ".". A backslash
    // and "C:" are ordinary characters here.
    const struct {
        const char *folder;
        const char *file;
        int expand;
        std::string expected;
    } cases[] = {
        {"/data", "file.txt", 0, "/data/file.txt"},
        {"/data/", "file.txt", 0, "/data/file.txt"},
        {"/data/./old/..", "sub/../file.txt", 0, "/data/file.txt"},
        {"//host//share", "file", 0, "/host/share/file"},
        {"/..", "file", 0, "/file"},
        {"", "./a/../file.txt", 0, "file.txt"},
        {nullptr, "file.txt", 0, "file.txt"},
        {"sub", nullptr, 0, "sub"},
        {"sub", "", 0, "sub"},
        {"sub/", "", 0, "sub/"},
        {"../up", "x", 0, "../up/x"},
        {"a/../..", "x", 0, "../x"},
        {"a", "..", 0, "."},
        {"dir\\name", "C:file", 0, "dir\\name/C:file"},
        {"sub", "file", 1, "~/sub/file"},
        {nullptr, "file", 1, "~/file"},
        {"..", "x", 1, m_parent.string() + "/x"},
        {"/data", "file", 1, "/data/file"},
    };
    for (const Form form : kForms) {
        for (const auto &c : cases) {
            SCOPED_TRACE(::testing::Message()
                         << NameOf(form) << ": " << (c.folder ? c.folder : "null") << " + "
                         << (c.file ? c.file : "null"));
            const std::string expected = Expand(c.expected);
            Output path;
            // On success the length is returned without the terminator.
            EXPECT_EQ(MakePath(form, c.folder, c.file, path, c.expand),
                      static_cast<std::int32_t>(expected.size()));
            EXPECT_EQ(path.text, expected);
            EXPECT_TRUE(Clean(m_file));
        }
    }
}

TEST_F(EngineFileSystemMakePath, RefusedArgumentsAndResultsThatDoNotFit) {
    // With the separator, 200 and 58 characters make 259, which with the terminator just fills the
    // 260 of a default Output; 59 make 260 and are refused.
    const std::string folder200(200, 'f');
    const std::string file58(58, 'n');
    const std::string file59(59, 'n');
    // At 252 characters it is short enough by itself. Only the current folder and a separator in
    // front push it over 259, which happens from a current folder of 7 characters on.
    const std::string deep = std::string(250, 'd') + "/x";
    const struct {
        const char *name;
        NameArgument folder, file;
        Output path;
        int expand;
    } cases[] = {
        {"both names null", nullptr, nullptr, {}, 0},
        {"both names empty", "", "", {}, 0},
        {"null and empty", nullptr, "", {}, 1},
        {"null output", "a", "b", {260, true}, 0},
        {"size 0", "a", "b", {0}, 0},
        {"no room for the terminator", "abc", "d", {5}, 0},
        {"composed path of 260 characters", folder200, file59, {}, 0},
        {"complete path beyond 259 characters", deep, nullptr, {}, 1},
    };
    for (const Form form : kForms) {
        // Taken by value, because each call stores its text in the output of the row.
        for (auto c : cases) {
            SCOPED_TRACE(::testing::Message() << NameOf(form) << ": " << c.name);
            EXPECT_TRUE(FailedWith(m_file, MakePath(form, c.folder, c.file, c.path, c.expand),
                                   ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER));
            // A refusal must come before the first write; not even an empty string is stored.
            EXPECT_TRUE(c.path.Untouched());
        }
        // The counterpart of the row with size 5: "abc/d" and its terminator take exactly 6.
        Output fits{6};
        EXPECT_EQ(MakePath(form, "abc", "d", fits, 0), 5);
        EXPECT_EQ(fits.text, "abc/d");
        Output longest;
        EXPECT_EQ(MakePath(form, folder200, file58, longest, 0), 259);
    }
}

// The UTF-16 forms work on UTF-16 text whatever the Unicode switch and the code page.
TEST_F(EngineFileSystemMakePath, UnicodeTextDoesNotGoThroughTheCodePage) {
    for (const int unicode : {1, 0}) {
        SCOPED_TRACE(unicode);
        m_file.EnableUnicode(unicode);
        char16_t path[winapi::MAX_PATH];
        // The length counts UTF-16 units: one for the first character, one for the separator and
        // two for the surrogate pair of the last, 4 in all. ".." must remove "x" and leave the
        // characters around it whole.
        EXPECT_EQ(m_file.MakePath(u"\u4E2D/x/..", u"\U0001F600", path, winapi::MAX_PATH, 0), 4);
        EXPECT_EQ(std::u16string(path), u"\u4E2D/\U0001F600");
        char16_t folder[winapi::MAX_PATH], file[winapi::MAX_PATH];
        // Splits the path just composed, so the two operations are also checked as inverses.
        EXPECT_EQ(m_file.SplitPath(path, folder, winapi::MAX_PATH, file, winapi::MAX_PATH, 0), 0);
        EXPECT_EQ(std::u16string(folder), u"\u4E2D");
        EXPECT_EQ(std::u16string(file), u"\U0001F600");
    }
}

TEST_F(EngineFileSystemSplitPath, FolderAndFileName) {
    // The last separator divides the normalised path, and it is dropped from the folder unless the
    // folder is the root. After a trailing separator the file name is empty. What follows the last
    // separator counts as the file name even if it is "..", so "sub/../.." gives no folder and the
    // name ".."; expanded, it is the parent folder, split into its own parent and name.
    const struct {
        const char *path;
        int expand;
        std::string folder, file;
    } cases[] = {
        {"/data/file.txt", 0, "/data", "file.txt"},
        {"/file.txt", 0, "/", "file.txt"},
        {"/", 0, "/", ""},
        {"/data/dir/", 0, "/data/dir", ""},
        {"//a//b.c.d", 0, "/a", "b.c.d"},
        {"file.txt", 0, "", "file.txt"},
        {"file.txt", 1, "~", "file.txt"},
        {"a/b/../c.txt", 0, "a", "c.txt"},
        {"../x/y", 0, "../x", "y"},
        {"./", 0, ".", ""},
        {"sub/../..", 0, "", ".."},
        {"sub/../..", 1, m_parent.parent_path().string(), m_parent.filename().string()},
    };
    for (const Form form : kForms) {
        for (const auto &c : cases) {
            SCOPED_TRACE(::testing::Message() << NameOf(form) << ": " << c.path << " " << c.expand);
            Output folder, file;
            EXPECT_EQ(SplitPath(form, c.path, folder, file, c.expand), 0);
            // Only the folder can contain the current folder, so the file name is compared as
            // written.
            EXPECT_EQ(folder.text, Expand(c.folder));
            EXPECT_EQ(file.text, c.file);
            EXPECT_TRUE(Clean(m_file));
        }
    }
}

TEST_F(EngineFileSystemSplitPath, EitherOutputAlone) {
    for (const Form form : kForms) {
        SCOPED_TRACE(NameOf(form));
        // A null buffer means that the caller does not want this part, and its size is then of no
        // concern.
        Output noFolder{260, true}, file;
        EXPECT_EQ(SplitPath(form, "/data/file.txt", noFolder, file, 0), 0);
        EXPECT_EQ(file.text, "file.txt");
        Output folder, noFile{260, true};
        EXPECT_EQ(SplitPath(form, "/data/file.txt", folder, noFile, 0), 0);
        EXPECT_EQ(folder.text, "/data");
    }
}

TEST_F(EngineFileSystemSplitPath, RefusedArgumentsAndOutputsThatDoNotFit) {
    for (const Form form : kForms) {
        SCOPED_TRACE(NameOf(form));
        // At least one output and a path that is neither null nor empty are required. The refusals
        // leave both usable outputs unwritten.
        Output noFolder{260, true}, noFile{260, true}, folder, file;
        EXPECT_TRUE(FailedWith(m_file, SplitPath(form, "/a/b", noFolder, noFile, 0),
                               ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER));
        EXPECT_TRUE(FailedWith(m_file, SplitPath(form, nullptr, folder, file, 0),
                               ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER));
        EXPECT_TRUE(FailedWith(m_file, SplitPath(form, "", folder, file, 0), ZVX_FAILURE_INTERNAL,
                               ERROR_INVALID_PARAMETER));
        EXPECT_TRUE(folder.Untouched() && file.Untouched());

        // "/data" needs 6 with its terminator, so 5 is refused. The folder is checked first, so
        // the file name is not stored either, although it would fit.
        Output smallFolder{5}, roomyFile;
        EXPECT_TRUE(FailedWith(m_file, SplitPath(form, "/data/file.txt", smallFolder, roomyFile, 0),
                               ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER));
        EXPECT_TRUE(smallFolder.Untouched() && roomyFile.Untouched());

        // Now the folder fits exactly, but "file.txt" needs 9 and gets 8. The call fails with the
        // folder already written, so after a failure a caller cannot rely on both outputs being
        // unchanged.
        Output roomyFolder{6}, smallFile{8};
        EXPECT_TRUE(FailedWith(m_file, SplitPath(form, "/data/file.txt", roomyFolder, smallFile, 0),
                               ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER));
        EXPECT_EQ(roomyFolder.text, "/data") << "the folder is stored before the file is checked";
        EXPECT_TRUE(smallFile.Untouched());
    }
}

}  // namespace

// CheckFile: whether a file of the name exists, with its attributes from the mode bits and the
// name.
#include <filesystem>

#include <sys/stat.h>

#include "FileSystemTest.h"
#include "support/AllocationHook.h"

namespace {

// The tests ask CheckFile about names in a fresh folder and check its result, the attributes it
// stores and the failure state it leaves. Most of them repeat their checks for the three call
// forms, which must agree except where a name has to be converted to the code page. The constant
// here is put into the attributes before a call, so a call that should store nothing can be caught
// if it does.
constexpr std::int32_t kUnchanged = 0x5A5A;

class EngineFileSystemCheckFile : public EngineFileSystem {
protected:
    // The base SetUp runs first, before any file is made in the test's folder.
    void SetUp() override {
        EngineFileSystem::SetUp();
        MakeFile("plain.txt", {1, 2, 3});
        MakeFile("locked.txt", {1});
        // Mode 0444 takes away the owner's write bit, which is what the read-only attribute is
        // derived from.
        ASSERT_EQ(chmod(PathOf("locked.txt").c_str(), 0444), 0);
        MakeFile(".hidden", {1});
        ASSERT_TRUE(std::filesystem::create_directory(PathOf("folder")));
    }
};

// Read-only comes from the owner's write bit even though the tests may run as root.
TEST_F(EngineFileSystemCheckFile, FilesFoldersAndMissingNames) {
    // Only a file gives 1. A folder or a missing name gives 0, leaves the attributes alone and is
    // not a failure, even where a part of the path is missing or is itself a file.
    const struct {
        std::string name;
        std::int32_t result;
        std::int32_t attributes;
    } cases[] = {
        {"plain.txt", 1, winapi::FILE_ATTRIBUTE_ARCHIVE},
        {"locked.txt", 1, winapi::FILE_ATTRIBUTE_ARCHIVE | winapi::FILE_ATTRIBUTE_READONLY},
        {".hidden", 1, winapi::FILE_ATTRIBUTE_ARCHIVE | winapi::FILE_ATTRIBUTE_HIDDEN},
        {"folder", 0, kUnchanged},
        {"folder/", 0, kUnchanged},
        {"missing.txt", 0, kUnchanged},
        {"missing/file.txt", 0, kUnchanged},
        {"plain.txt/file.txt", 0, kUnchanged},
    };
    for (const Form form : kForms) {
        for (const auto &c : cases) {
            SCOPED_TRACE(::testing::Message() << NameOf(form) << ": " << c.name);
            std::int32_t attributes = kUnchanged;
            EXPECT_EQ(CheckFile(form, PathOf(c.name), &attributes), c.result);
            EXPECT_EQ(attributes, c.attributes);
            EXPECT_TRUE(Clean(m_file));
            // The attributes are optional: a null pointer must give the same result.
            EXPECT_EQ(CheckFile(form, PathOf(c.name), nullptr), c.result);
        }
    }
}

TEST_F(EngineFileSystemCheckFile, OtherSystemErrorsAreFileSystemFailures) {
    for (const Form form : kForms) {
        SCOPED_TRACE(NameOf(form));
        std::int32_t attributes = kUnchanged;
        faultplan::Scope plan;
        // Only the first query of the plan fails, so the second CheckFile below gets through and
        // shows that the failure does not stick.
        ASSERT_TRUE(faultplan::FailCall(Service::GetFileAttributes, 1, ERROR_ACCESS_DENIED));
        EXPECT_TRUE(FailedWith(m_file, CheckFile(form, PathOf("plain.txt"), &attributes),
                               ZVX_FAILURE_FILE, ERROR_ACCESS_DENIED));
        EXPECT_EQ(attributes, kUnchanged);
        EXPECT_EQ(CheckFile(form, PathOf("plain.txt"), &attributes), 1);
        EXPECT_TRUE(Clean(m_file)) << "the next call clears the failure";
    }
}

TEST_F(EngineFileSystemCheckFile, NullAndEmptyNames) {
    for (const Form form : kForms) {
        SCOPED_TRACE(NameOf(form));
        EXPECT_TRUE(FailedWith(m_file, CheckFile(form, nullptr, nullptr), ZVX_FAILURE_INTERNAL,
                               ERROR_INVALID_PARAMETER));
        faultplan::Scope plan;
        const std::int32_t result = CheckFile(form, "", nullptr);
        // The conversion refuses an empty name before the system is asked, hence no call. The
        // other two forms pass it on, and the system's answer counts as a missing file.
        if (form == Form::WideThroughCodePage) {
            EXPECT_TRUE(FailedWith(m_file, result, ZVX_FAILURE_INTERNAL, ERROR_INVALID_DATA));
            EXPECT_EQ(faultplan::Calls(Service::GetFileAttributes), 0u);
        } else {
            EXPECT_EQ(result, 0) << "the platform's path-not-found decides";
            EXPECT_TRUE(Clean(m_file));
            EXPECT_EQ(faultplan::Calls(Service::GetFileAttributes), 1u);
        }
    }
}

// Without Unicode calls a UTF-16 name reaches the system as its bytes in the code page.
TEST_F(EngineFileSystemCheckFile, UnicodeNamesWithAndWithoutUnicodeCalls) {
    MakeFile(
        "\xC3\xBC"
        "ber",
        {1});  // UTF-8
    MakeFile(
        "\xFC"
        "ber.1252",
        {1});  // Windows-1252
    const std::u16string folder = Widen(Folder());
    // With Unicode calls the name reaches the disk as UTF-8, so only the file with the bytes C3 BC
    // is found. Without them the code page gives the single byte FC, and the results swap.
    m_file.EnableUnicode(1);
    EXPECT_EQ(m_file.CheckFile((folder + u"/\u00FCber").c_str(), nullptr), 1);
    EXPECT_EQ(m_file.CheckFile((folder + u"/\u00FCber.1252").c_str(), nullptr), 0);
    m_file.EnableUnicode(0);
    EXPECT_EQ(m_file.CheckFile((folder + u"/\u00FCber").c_str(), nullptr), 0);
    EXPECT_EQ(m_file.CheckFile((folder + u"/\u00FCber.1252").c_str(), nullptr), 1);
    // In UTF-8 the one unit of the umlaut takes two bytes, so the converted name is one byte
    // longer than the name has units.
    m_file.SetCodePage(winapi::CP_UTF8);
    EXPECT_TRUE(FailedWith(m_file, m_file.CheckFile((folder + u"/\u00FCber").c_str(), nullptr),
                           ZVX_FAILURE_INTERNAL, ERROR_INVALID_DATA))
        << "the 8-bit name may have no more bytes than the UTF-16 name has units";
    EXPECT_TRUE(FailedWith(m_file, m_file.CheckFile(u"\u4E2D", nullptr), ZVX_FAILURE_INTERNAL,
                           ERROR_INVALID_DATA));
}

TEST_F(EngineFileSystemCheckFile, ConversionWithoutMemory) {
    m_file.EnableUnicode(0);
    const std::u16string name = Widen(PathOf("plain.txt"));
    // The scope opens after the name is built, so the planned failure meets the conversion and not
    // the test's own strings.
    allochook::Scope failing(1);
    EXPECT_TRUE(FailedWith(m_file, m_file.CheckFile(name.c_str(), nullptr), ZVX_FAILURE_INTERNAL,
                           ERROR_OUTOFMEMORY));
}

}  // namespace

// Initialising the object, binding files to it and letting them go, and the name of the file.
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "EngineTest.h"
#include "support/AllocationHook.h"

namespace {

// Follows a file binding from Initialize through Open or Attach to Detach, Close or destruction,
// and checks it from outside the object as well: through descriptor flags, bytes on disk and
// counted system calls. Initialize has to come first, since without a mode nothing binds. Many
// tests run a table of cases, each with its own object, so that no state passes from one case to
// the next except through files on disk.
constexpr std::int32_t kUnknownCodePage = 4711;

// Makes the folder the current one for the lifetime of the object.
class CurrentFolder {
public:
    // The old folder is recorded in the initialiser list, before the body changes it. EXPECT is
    // used because an ASSERT, which returns from the function, does not compile in a constructor.
    explicit CurrentFolder(const std::string &folder) : m_previous(Now()) {
        EXPECT_EQ(chdir(folder.c_str()), 0);
    }
    // The current folder belongs to the whole process, so it must be restored before other tests
    // run.
    ~CurrentFolder() { EXPECT_EQ(chdir(m_previous.c_str()), 0); }
    // A copy would change the folder back a second time.
    CurrentFolder(const CurrentFolder &) = delete;
    CurrentFolder &operator=(const CurrentFolder &) = delete;

    static std::string Now() {
        // With a null buffer, getcwd allocates the result itself, which is why it is released with
        // free.
        char *now = getcwd(nullptr, 0);
        std::string folder = now;
        free(now);
        return folder;
    }

private:
    std::string m_previous;
};

// The caller owns the descriptor until a closing object takes it over. It is opened for reading
// and writing whatever mode the object has.
int OpenDescriptor(const std::string &path) {
    return open(path.c_str(), O_RDWR | O_CLOEXEC);
}

// Reading the descriptor flags fails on a closed descriptor and changes nothing on an open one.
// Ask before anything else is opened, since the system reuses freed numbers.
bool DescriptorIsOpen(int fd) {
    return fcntl(fd, F_GETFD) != -1;
}

std::string NameOf(Tresk &file) {
    // The filler shows that GetName writes its result even when the name is empty: without a
    // terminator at the start, the length check would see 7.
    char name[1024] = "garbage";
    // The size passed leaves one element of the array for the terminator.
    const std::int32_t length = file.GetName(name, 1023);
    EXPECT_EQ(length, static_cast<std::int32_t>(std::string(name).size()));
    return name;
}

using EngineBinding = EngineTest;

TEST_F(EngineBinding, InitializeRefusesAModeWithoutAccessAndABadBufferSize) {
    const struct {
        std::int32_t mode;
        std::int32_t bufferSize;
    } cases[] = {{0, 100}, {ZVX_MODE_CLOSE, 100}, {ZVX_MODE_BIGEND, 100}, {3, 0}, {3, -1}};
    // The first three modes carry no read or write access, and the last two cases have a usable
    // mode with a buffer size below 1.
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.mode << ", " << c.bufferSize);
        Tresk file;
        EXPECT_TRUE(FailedWith(file, file.Initialize(c.mode, c.bufferSize), ZVX_FAILURE_INTERNAL,
                               ERROR_INVALID_PARAMETER));
        // A refused Initialize leaves the object uninitialised.
        EXPECT_EQ(file.GetMode(), 0);
    }
}

TEST_F(EngineBinding, NothingBindsBeforeInitialize) {
    const std::string path = MakeFile("data.bin", PatternBytes(10));
    Tresk file;
    EXPECT_TRUE(FailedWith(file, file.Open(path.c_str(), 1, 0, 0), ZVX_FAILURE_INTERNAL,
                           ERROR_INVALID_ACCESS));
    const std::u16string wide(path.begin(), path.end());
    EXPECT_TRUE(FailedWith(file, file.Open(wide.c_str(), 1, 0, 0), ZVX_FAILURE_INTERNAL,
                           ERROR_INVALID_ACCESS));
    const int fd = OpenDescriptor(path);
    EXPECT_TRUE(FailedWith(file, file.Attach(HandleFromDescriptor(fd), "x"), ZVX_FAILURE_INTERNAL,
                           ERROR_INVALID_ACCESS));
    EXPECT_EQ(file.GetFile(), INVALID_HANDLE_VALUE);
    // The refused Attach did not take the descriptor, so the test closes it.
    close(fd);
}

TEST_F(EngineBinding, NullNamesAndInvalidHandlesAreRefused) {
    // Left uninitialised on purpose: the null name has to be reported as a bad parameter, not as
    // the missing mode.
    Tresk fresh;
    EXPECT_TRUE(FailedWith(fresh, fresh.Open(static_cast<const char *>(nullptr), 1, 0, 0),
                           ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER))
        << "the name is checked before the mode";
    Tresk file;
    ASSERT_EQ(file.Initialize(ZVX_MODE_RDWR, 100), 0);
    // The cast selects the wide overload, as a bare nullptr would fit both.
    EXPECT_TRUE(FailedWith(file, file.Open(static_cast<const char16_t *>(nullptr), 1, 0, 0),
                           ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(FailedWith(file, file.Attach(INVALID_HANDLE_VALUE, "x"), ZVX_FAILURE_INTERNAL,
                           ERROR_INVALID_PARAMETER));
}

TEST_F(EngineBinding, InitializeKeepsABufferOfTheSameSizeAndReplacesAnother) {
    TreskProbe file;
    // Clears the count after construction, so that only the allocation made by Initialize is
    // measured.
    allochook::Reset();
    ASSERT_EQ(file.Initialize(ZVX_MODE_RDWR, 100), 0);
    EXPECT_EQ(allochook::Allocations(), 1u);
    EXPECT_EQ(allochook::LastAllocationSize(), 100u);
    unsigned char *const first = file.Buffer();
    // A marker in the buffer, because an equal address alone would not prove that the contents
    // were kept.
    first[0] = 0x5A;
    // Shrinks the active size so that the check for 100 below can show that Initialize restores
    // it, even when the buffer stays.
    ASSERT_EQ(file.SetActiveBufferSize(10), 0);

    allochook::Reset();
    ASSERT_EQ(file.Initialize(ZVX_MODE_READ, 100), 0);
    EXPECT_EQ(allochook::Allocations(), 0u);
    EXPECT_EQ(file.Buffer(), first);
    EXPECT_EQ(file.Buffer()[0], 0x5A) << "the contents stay";
    EXPECT_EQ(file.GetMode(), ZVX_MODE_READ);
    EXPECT_EQ(file.GetActiveBufferSize(), 100);

    allochook::Reset();
    ASSERT_EQ(file.Initialize(ZVX_MODE_RDWR, 200), 0);
    EXPECT_EQ(allochook::Allocations(), 1u);
    EXPECT_EQ(allochook::LastAllocationSize(), 200u);
    EXPECT_EQ(file.GetBufferSize(), 200);
    EXPECT_EQ(file.GetActiveBufferSize(), 200);
}

TEST_F(EngineBinding, OpenCreatesAndTruncatesAsAsked) {
    const struct {
        const char *name;
        bool exists;
        int create;
        int truncate;
        std::int32_t result;
        std::int32_t error;
        std::int64_t sizeAfter;  // -1: no file
    } cases[] = {
        {"missing, no create", false, 0, 0, ZVX_FAILURE_OPEN, ERROR_FILE_NOT_FOUND, -1},
        {"missing, create", false, 1, 0, 0, 0, 0},
        {"missing, truncate without create", false, 0, 1, ZVX_FAILURE_OPEN, ERROR_FILE_NOT_FOUND,
         -1},
        {"existing, create keeps the contents", true, 1, 0, 0, 0, 1000},
        {"existing, truncate", true, 0, 1, 0, 0, 0},
        {"existing, create and truncate", true, 1, 1, 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = PathOf("open.bin");
        // The cases share one path, so whatever the previous case left is removed first.
        unlink(path.c_str());
        if (c.exists) MakeFile("open.bin", PatternBytes(1000));
        Tresk file;
        ASSERT_EQ(file.Initialize(ZVX_MODE_RDWR_CLOSE, 512), 0);
        const std::int32_t result = file.Open(path.c_str(), c.create, c.truncate, 0);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(file.GetFailure(), c.result);
        EXPECT_EQ(file.GetError(), c.error);
        // A handle is held exactly when the open succeeded.
        EXPECT_EQ(file.GetFile() != INVALID_HANDLE_VALUE, c.result == 0);
        // Close returns 0 for the failed cases too, where nothing is bound.
        EXPECT_EQ(file.Close(), 0);
        EXPECT_EQ(SizeOnDisk(path), c.sizeAfter);
    }
}

TEST_F(EngineBinding, OpenReportsTheSystemsReason) {
    // A plain file that the second case uses as if it were a folder.
    MakeFile("file", PatternBytes(1));
    const struct {
        std::string path;
        std::int32_t error;
    } cases[] = {{PathOf("missing/x.bin"), ERROR_PATH_NOT_FOUND},
                 {PathOf("file/x.bin"), ERROR_PATH_NOT_FOUND},
                 {Folder(), ERROR_ACCESS_DENIED}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        Tresk file;
        ASSERT_EQ(file.Initialize(ZVX_MODE_RDWR, 512), 0);
        EXPECT_TRUE(
            FailedWith(file, file.Open(c.path.c_str(), 1, 0, 0), ZVX_FAILURE_OPEN, c.error));
        EXPECT_EQ(file.GetFile(), INVALID_HANDLE_VALUE);
    }
}

TEST_F(EngineBinding, OpenAsksForTheAccessOfTheMode) {
    const std::string path = MakeFile("data.bin", PatternBytes(10));
    const struct {
        std::int32_t mode;
        int access;
    } cases[] = {{ZVX_MODE_READ, O_RDONLY},
                 {ZVX_MODE_WRITE, O_WRONLY},
                 {ZVX_MODE_RDWR, O_RDWR},
                 {ZVX_MODE_READ | ZVX_MODE_BIGEND | ZVX_MODE_CLOSE, O_RDONLY}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        Tresk file;
        InitializeAndOpen(file, path, c.mode, 512);
        // The kernel's own flags tell which access was really requested.
        const int flags = fcntl(DescriptorFromHandle(file.GetFile()), F_GETFL);
        // The access mode is a value within a mask, not a set of bits, and O_RDONLY is usually 0,
        // so it has to be masked and compared.
        EXPECT_EQ(flags & O_ACCMODE, c.access);
        // An explicit Close is needed here because some of these modes do not close the file on
        // destruction.
        EXPECT_EQ(file.Close(), 0);
    }
}

TEST_F(EngineBinding, WideNamesReachTheSystemAsUtf8OrThroughTheCodePage) {
    const struct {
        const char *name;
        bool unicodePlatform;
        int unicodeEnabled;
        std::string onDisk;
    } cases[] = {
        {"Unicode calls", true, 1, "caf\xC3\xA9.dat"},
        {"Unicode calls switched off", true, 0, "caf\xE9.dat"},
        {"platform without Unicode calls", false, 1, "caf\xE9.dat"},
    };
    const std::u16string folder(Folder().begin(), Folder().end());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TreskProbe file;
        // Once the platform is dropped, EnableUnicode has no effect, so the third case takes the
        // code page although it asks for Unicode.
        if (!c.unicodePlatform) file.DropUnicodePlatform();
        file.EnableUnicode(c.unicodeEnabled);
        ASSERT_EQ(file.Initialize(ZVX_MODE_RDWR, 512), 0);
        // The last letter of the stem is U+00E9, which is C3 A9 in UTF-8 and the single byte E9
        // through the code page.
        const std::u16string path = folder + u"/caf\u00e9.dat";
        ASSERT_EQ(file.Open(path.c_str(), 1, 0, 0), 0) << file.GetError();
        char16_t name[512];
        // The name reads back unchanged whichever way it reached the system.
        EXPECT_EQ(file.GetName(name, 511), static_cast<std::int32_t>(path.size()));
        EXPECT_EQ(std::u16string(name), path);
        EXPECT_EQ(file.Close(), 0);
        EXPECT_TRUE(FileExists(PathOf(c.onDisk)));
        // The last two cases create the same name on disk, so a file left behind would let the
        // third pass without creating one.
        EXPECT_EQ(unlink(PathOf(c.onDisk).c_str()), 0);
    }
}

TEST_F(EngineBinding, GetNameGivesTheFullPathAfterOpenAndTheGivenNameAfterAttach) {
    CurrentFolder here(Folder());
    // Asks for the current folder instead of using Folder(), whose spelling may differ, for
    // example through a symbolic link.
    const std::string expected = CurrentFolder::Now() + "/rel.dat";
    Tresk file;
    ASSERT_EQ(file.Initialize(ZVX_MODE_RDWR_CLOSE, 512), 0);
    ASSERT_EQ(file.Open("rel.dat", 1, 0, 0), 0);
    EXPECT_EQ(NameOf(file), expected);
    EXPECT_EQ(file.Close(), 0);
    EXPECT_EQ(NameOf(file), "") << "no name once the file is closed";

    ASSERT_EQ(file.Attach(HandleFromDescriptor(OpenDescriptor("rel.dat")), "rel.dat"), 0);
    EXPECT_EQ(NameOf(file), "rel.dat");
    // Attaching again releases the descriptor bound before, which the closing mode closes. A null
    // name is accepted and reads back as empty.
    ASSERT_EQ(file.Attach(HandleFromDescriptor(OpenDescriptor("rel.dat")),
                          static_cast<const char *>(nullptr)),
              0);
    EXPECT_EQ(NameOf(file), "");
    ASSERT_EQ(file.Attach(HandleFromDescriptor(OpenDescriptor("rel.dat")), ""), 0);
    EXPECT_EQ(NameOf(file), "");
}

TEST_F(EngineBinding, GetNameNeedsRoomForTheWholeName) {
    const std::string path = MakeFile("data.bin", PatternBytes(1));
    Tresk file;
    ASSERT_EQ(file.Initialize(ZVX_MODE_RDWR_CLOSE, 512), 0);
    ASSERT_EQ(file.Attach(HandleFromDescriptor(OpenDescriptor(path)), "name.bin"), 0);

    char narrow[16];
    // The size counts characters without the terminator: the 8 characters of "name.bin" are
    // refused at 7 and fit at 8, with the terminator in the ninth element.
    EXPECT_TRUE(
        FailedWith(file, file.GetName(narrow, 7), ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(FailedWith(file, file.GetName(static_cast<char *>(nullptr), 15),
                           ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER));
    EXPECT_EQ(file.GetName(narrow, 8), 8);
    EXPECT_STREQ(narrow, "name.bin");

    char16_t wide[16];
    EXPECT_TRUE(
        FailedWith(file, file.GetName(wide, 7), ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER));
    // A size of 0 is refused like one that is too small; it does not ask for the length needed.
    EXPECT_TRUE(
        FailedWith(file, file.GetName(wide, 0), ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER));
    EXPECT_EQ(file.GetName(wide, 8), 8);
    EXPECT_EQ(std::u16string(wide), u"name.bin");
}

TEST_F(EngineBinding, NarrowNamesGoThroughTheCodePage) {
    const std::string path = MakeFile("data.bin", PatternBytes(1));
    Tresk file;
    ASSERT_EQ(file.Initialize(ZVX_MODE_RDWR_CLOSE, 512), 0);
    // The byte E9 becomes U+00E9 through the default code page, as the wide read below shows.
    ASSERT_EQ(file.Attach(HandleFromDescriptor(OpenDescriptor(path)), "caf\xE9"), 0);
    char16_t wide[16];
    EXPECT_EQ(file.GetName(wide, 15), 4);
    EXPECT_EQ(std::u16string(wide), u"caf\u00e9");

    // The code page applies when the name is read, so the name attached before the change now
    // comes out as UTF-8.
    file.SetCodePage(winapi::CP_UTF8);
    char narrow[16];
    // Four characters would fit, but they take five bytes. A failed conversion gives
    // ERROR_INVALID_DATA, unlike the size check in the test above.
    EXPECT_TRUE(FailedWith(file, file.GetName(narrow, 4), ZVX_FAILURE_INTERNAL, ERROR_INVALID_DATA))
        << "five UTF-8 bytes do not fit in four";
    EXPECT_EQ(file.GetName(narrow, 5), 5);
    EXPECT_STREQ(narrow, "caf\xC3\xA9");
}

TEST_F(EngineBinding, AttachStartsAtTheHandlesPosition) {
    const Bytes bytes = PatternBytes(300);
    const std::string path = MakeFile("data.bin", bytes);
    const int fd = OpenDescriptor(path);
    // Moves the descriptor before the object sees it, so that position 100 can only come from the
    // handle.
    ASSERT_EQ(lseek(fd, 100, SEEK_SET), 100);
    Tresk file;
    ASSERT_EQ(file.Initialize(ZVX_MODE_RDWR_CLOSE, 512), 0);
    ASSERT_EQ(file.Attach(HandleFromDescriptor(fd), "data.bin"), 0);
    EXPECT_EQ(file.GetFile(), HandleFromDescriptor(fd));
    EXPECT_EQ(file.GetPosition(), 100);
    unsigned char byte = 0;
    // Position -1 reads on from the current position instead of going to a given offset.
    ASSERT_EQ(file.GetByte(&byte, 1, -1), 1);
    EXPECT_EQ(byte, bytes[100]);
}

TEST_F(EngineBinding, DestructionClosesTheFileOnlyInTheClosingMode) {
    const std::string path = MakeFile("data.bin", PatternBytes(10));
    const struct {
        std::int32_t mode;
        bool stillOpen;
    } cases[] = {{ZVX_MODE_RDWR, true}, {ZVX_MODE_RDWR_CLOSE, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        const int fd = OpenDescriptor(path);
        // The mode doubles as the byte written, so the cases write different values and the second
        // cannot pass on what the first left.
        const unsigned char byte = static_cast<unsigned char>(c.mode);
        {
            // The inner scope destroys the object with the byte still in its window.
            Tresk file;
            ASSERT_EQ(file.Initialize(c.mode, 512), 0);
            ASSERT_EQ(file.Attach(HandleFromDescriptor(fd), "data.bin"), 0);
            ASSERT_EQ(file.PutByte(&byte, 1, 0), 1);
        }
        EXPECT_EQ(DescriptorIsOpen(fd), c.stillOpen);
        // Closed only when still open; otherwise the number might by now belong to another file.
        if (c.stillOpen) close(fd);
        EXPECT_EQ(ReadWholeFile(path)[0], byte) << "destruction writes the window back";
    }
}

TEST_F(EngineBinding, DetachKeepsTheHandleOpenAndCloseClosesIt) {
    const std::string path = MakeFile("data.bin", PatternBytes(10));
    const int fd = OpenDescriptor(path);
    Tresk file;
    ASSERT_EQ(file.Initialize(ZVX_MODE_RDWR, 512), 0);
    file.SetCodePage(winapi::CP_UTF8);
    ASSERT_EQ(file.Attach(HandleFromDescriptor(fd), "data.bin"), 0);
    const unsigned char first = 0xA1;
    ASSERT_EQ(file.PutByte(&first, 1, 0), 1);
    // Detach writes the pending byte to disk and gives the handle back to the test.
    EXPECT_EQ(file.Detach(), 0);
    EXPECT_EQ(file.GetFile(), INVALID_HANDLE_VALUE);
    EXPECT_TRUE(DescriptorIsOpen(fd));
    EXPECT_EQ(ReadWholeFile(path)[0], first);
    EXPECT_EQ(file.Detach(), 0) << "nothing bound is not a failure";

    // The same descriptor can be bound again, since Detach left it open.
    ASSERT_EQ(file.Attach(HandleFromDescriptor(fd), "data.bin"), 0);
    const unsigned char second = 0xB2;
    ASSERT_EQ(file.PutByte(&second, 1, 1), 1);
    // Closes the descriptor although the mode lacks ZVX_MODE_CLOSE: that flag governs destruction,
    // not an explicit Close.
    EXPECT_EQ(file.Close(), 0);
    EXPECT_FALSE(DescriptorIsOpen(fd));
    EXPECT_EQ(ReadWholeFile(path)[1], second);
    EXPECT_EQ(file.Close(), 0);
    EXPECT_EQ(file.GetMode(), ZVX_MODE_RDWR) << "Close keeps mode, buffer and code page";
    EXPECT_EQ(file.GetBufferSize(), 512);
    EXPECT_EQ(file.GetCodePage(), static_cast<std::int32_t>(winapi::CP_UTF8));
}

TEST_F(EngineBinding, BindingAnotherFileReleasesTheFirst) {
    const std::string first = MakeFile("first.bin", PatternBytes(10));
    const std::string second = MakeFile("second.bin", PatternBytes(10));
    Tresk file;
    InitializeAndOpen(file, first);
    const unsigned char byte = 0xEE;
    ASSERT_EQ(file.PutByte(&byte, 1, 3), 1);
    // Opening over a bound file first writes the byte waiting at offset 3 to the old file, then
    // lets that file go.
    ASSERT_EQ(file.Open(second.c_str(), 0, 0, 0), 0);
    EXPECT_EQ(ReadWholeFile(first)[3], byte);

    Tresk other;
    ASSERT_EQ(other.Initialize(ZVX_MODE_RDWR_CLOSE, 512), 0);
    EXPECT_EQ(other.Open(first.c_str(), 0, 0, 0), 0) << "the first file is no longer held";
    // The counterpart to the open above: the second file is still bound to the first object, so
    // the system refuses to share it.
    EXPECT_TRUE(FailedWith(other, other.Open(second.c_str(), 0, 0, 0), ZVX_FAILURE_OPEN,
                           ERROR_SHARING_VIOLATION));
}

TEST_F(EngineBinding, BindingResetsTheActiveBufferSize) {
    const std::string path = MakeFile("data.bin", PatternBytes(10));
    Tresk file;
    ASSERT_EQ(file.Initialize(ZVX_MODE_RDWR_CLOSE, 16384), 0);
    // ReadBlock loads this many bytes by default, so a value carried over would shape the reads of
    // the next file.
    ASSERT_EQ(file.SetActiveBufferSize(100), 0);
    EXPECT_EQ(file.GetActiveBufferSize(), 100);
    ASSERT_EQ(file.Open(path.c_str(), 0, 0, 0), 0);
    EXPECT_EQ(file.GetActiveBufferSize(), 16384);
}

TEST_F(EngineBinding, EnableUnicodeNeedsAPlatformWithUnicodeCalls) {
    TreskProbe file;
    EXPECT_EQ(file.IsUnicodeEnabled(), 1);
    file.EnableUnicode(0);
    EXPECT_EQ(file.IsUnicodeEnabled(), 0);
    file.EnableUnicode(1);
    EXPECT_EQ(file.IsUnicodeEnabled(), 1);
    // Dropped while the switch is on, so the 0 below comes from the missing platform and not from
    // the stored setting.
    file.DropUnicodePlatform();
    EXPECT_EQ(file.IsUnicodeEnabled(), 0);
    // Without the platform the request is ignored and not reported as a failure.
    file.EnableUnicode(1);
    EXPECT_EQ(file.IsUnicodeEnabled(), 0);
}

TEST_F(EngineBinding, ANameLongerThanMaxPathIsLeftOutWhileTheFileIsBound) {
    const std::string path = MakeFile("data.bin", PatternBytes(10));
    const struct {
        std::size_t length;
        // The length that GetName reports. A name of MAX_PATH characters is kept whole, and one
        // character more drops it entirely instead of cutting it short.
        std::int32_t kept;
    } cases[] = {{winapi::MAX_PATH, winapi::MAX_PATH}, {winapi::MAX_PATH + 1, 0}, {1000, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.length);
        Tresk file;
        ASSERT_EQ(file.Initialize(ZVX_MODE_RDWR_CLOSE, 512), 0);
        const std::string narrow(c.length, 'a');
        // The missing name does not make Attach fail.
        ASSERT_EQ(file.Attach(HandleFromDescriptor(OpenDescriptor(path)), narrow.c_str()), 0);
        EXPECT_NE(file.GetFile(), INVALID_HANDLE_VALUE);
        // Larger than the longest case, so a result of 0 cannot come from lack of room.
        char name[1100];
        EXPECT_EQ(file.GetName(name, 1099), c.kept);
        EXPECT_EQ(std::string(name), narrow.substr(0, c.kept));

        // The limit is the same for wide names, which need no conversion.
        const std::u16string wide(c.length, u'b');
        ASSERT_EQ(file.Attach(HandleFromDescriptor(OpenDescriptor(path)), wide.c_str()), 0);
        char16_t wideName[1100];
        EXPECT_EQ(file.GetName(wideName, 1099), c.kept);
        EXPECT_EQ(std::u16string(wideName), wide.substr(0, c.kept));
    }
}

TEST_F(EngineBinding, TransferCountIsZeroFromBindingOn) {
    const std::string first = MakeFile("first.bin", PatternBytes(100));
    const std::string second = MakeFile("second.bin", PatternBytes(100));
    Tresk file;
    InitializeAndOpen(file, first);
    std::int32_t values[3];
    ASSERT_EQ(file.GetLong(values, 3, 0), 3);
    // The count is in bytes: three 4-byte values make 12, while GetLong returns 3 elements.
    ASSERT_EQ(file.GetTransfer(), 12);
    ASSERT_EQ(file.Open(second.c_str(), 0, 0, 0), 0);
    EXPECT_EQ(file.GetTransfer(), 0);
    EXPECT_EQ(file.GetReadTransfer(), 0);
    // Makes the count non-zero again, so that the copy has something for Attach to clear.
    ASSERT_EQ(file.GetLong(values, 3, 0), 3);
    Tresk copy(file);  // unbound, with the count of the read copied
    ASSERT_EQ(copy.Attach(HandleFromDescriptor(OpenDescriptor(first)), "first.bin"), 0);
    EXPECT_EQ(copy.GetTransfer(), 0);
}

TEST_F(EngineBinding, AHandleThatCannotBeBoundIsClosed) {
    const std::string path = MakeFile("data.bin", PatternBytes(10));
    Tresk file;
    ASSERT_EQ(file.Initialize(ZVX_MODE_RDWR, 512), 0);
    // No conversion works with this code page, so the narrow name fails after the file is opened,
    // when the object takes the name over.
    file.SetCodePage(kUnknownCodePage);
    {
        faultplan::Scope plan;
        EXPECT_TRUE(FailedWith(file, file.Open(path.c_str(), 0, 0, 0), ZVX_FAILURE_INTERNAL,
                               ERROR_INVALID_DATA));
        // One open matched by one close shows that the failed binding does not leak its handle.
        EXPECT_EQ(faultplan::Calls(Service::CreateFile), 1u);
        EXPECT_EQ(faultplan::Calls(Service::CloseHandle), 1u);
    }
    EXPECT_EQ(file.GetFile(), INVALID_HANDLE_VALUE);
    Tresk other;
    ASSERT_EQ(other.Initialize(ZVX_MODE_RDWR_CLOSE, 512), 0);
    EXPECT_EQ(other.Open(path.c_str(), 0, 0, 0), 0) << "no descriptor keeps the file locked";

    // Now the wide name needs the code page before the system can be called, which moves the
    // failure ahead of the open.
    file.EnableUnicode(0);
    const std::u16string wide(path.begin(), path.end());
    // A second plan, begun after the first has ended, so that the calls counted above are not
    // included.
    faultplan::Scope plan;
    EXPECT_TRUE(FailedWith(file, file.Open(wide.c_str(), 0, 0, 0), ZVX_FAILURE_INTERNAL,
                           ERROR_INVALID_DATA));
    EXPECT_EQ(faultplan::Calls(Service::CreateFile), 0u) << "the name fails before any open";
}

}  // namespace

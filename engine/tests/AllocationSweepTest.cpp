// The allocation-failure sweep over every operation that allocates: each allocation fails in turn
// until the operation goes through; each failed run returns a failure code, leaves nothing
// allocated and leaves an object that reads and writes on.
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <winapi/Owners.h>

#include "EngineTest.h"
#include "support/AllocationSweep.h"

namespace {

using Result = std::pair<std::int32_t, std::int32_t>;

// Supplies the file contents and the three steps that allochook::Sweep takes: prepare an object,
// run the operation, check that the object still works. SweepOpened joins them for operations on
// an open file, while tests with other needs pass their own steps. The sweep returns how many runs
// failed before one went through, and the tests compare that number with a fixed count.
class EngineAllocationSweep : public EngineTest {
protected:
    // Far smaller than the 300 text bytes, so reading the text takes several block loads.
    static constexpr std::int32_t kWindow = 64;

    // A file of 300 text units ('a' to 'z' over and over), a zero unit, then the 4-byte numbers
    // 7, 8, 9: the text spans several windows.
    std::string MakeData() {
        // The text fills offsets 0 to 299, the zero is at 300 and the numbers start at 301, 305
        // and 309, which makes 313 bytes. The cases below rely on offset 301.
        Bytes bytes;
        for (int i = 0; i < 300; ++i)
            bytes.push_back(static_cast<std::uint8_t>('a' + i % 26));
        bytes.push_back(0);
        for (const std::uint8_t number : {7, 8, 9})
            bytes.insert(bytes.end(), {number, 0, 0, 0});
        return MakeFile("data.bin", bytes);
    }

    // Opens a fresh copy of the data in the object (outside the hook's count).
    void Reopen(Tresk &file, std::int32_t mode = ZVX_MODE_RDWR_CLOSE) {
        // The previous run may have left a file bound with changes in its window. Closing first
        // writes them out before MakeData replaces the contents.
        ASSERT_EQ(file.Close(), 0);
        InitializeAndOpen(file, MakeData(), mode, kWindow);
    }

    // The object still reads and writes at a position of its choice.
    static void ExpectUsable(Tresk &file) {
        // This overwrites the first four bytes of the file, one reason why a run needs fresh data.
        const std::int32_t value = 12345;
        std::int32_t back = 0;
        EXPECT_EQ(file.PutLong(&value, 1, 0), 1);
        EXPECT_EQ(file.GetLong(&back, 1, 0), 1);
        EXPECT_EQ(back, value);
    }

    // Gives the sweep both the returned value and the failure that the object recorded.
    static Result Outcome(Tresk &file, std::int32_t result) { return {result, file.GetFailure()}; }

    // Sweeps `call` on an object opened afresh before every run.
    int SweepOpened(const std::function<std::int32_t(Tresk &)> &call,
                    std::int32_t mode = ZVX_MODE_RDWR_CLOSE) {
        // One object serves all runs, so damage left by a failed run would also show in the next
        // one.
        Tresk file;
        return allochook::Sweep([&] { Reopen(file, mode); },
                                [&] { return Outcome(file, call(file)); },
                                [&] { ExpectUsable(file); });
    }
};

TEST_F(EngineAllocationSweep, TransfersAndSearches) {
    const struct {
        const char *name;
        std::int32_t mode;
        std::function<std::int32_t(Tresk &)> call;
        int failures;  // allocations that a run makes before it goes through
    } cases[] = {
        {"8-bit terminated text over windows", ZVX_MODE_RDWR_CLOSE,
         [](Tresk &file) {
             char *text = nullptr;
             const std::int32_t read = file.GetTextAlloc(&text, -1, 0, ZVX_TEXT_NULLTERM);
             tresk_memory::Release(text);
             return read;
         },
         3},
        {"terminated text read as UTF-16", ZVX_MODE_RDWR_CLOSE,
         [](Tresk &file) {
             char16_t *text = nullptr;
             const std::int32_t read = file.GetTextAlloc(&text, -1, 0, ZVX_TEXT_NULLTERM);
             tresk_memory::Release(text);
             return read;
         },
         4},
        {"allocating element read", ZVX_MODE_RDWR_CLOSE | ZVX_MODE_BIGEND,
         [](Tresk &file) {
             std::int32_t *numbers = nullptr;
             const std::int32_t read = file.GetLongAlloc(&numbers, 3, 301);
             tresk_memory::Release(numbers);
             return read;
         },
         1},
        {"big-endian element write", ZVX_MODE_RDWR_CLOSE | ZVX_MODE_BIGEND,
         [](Tresk &file) {
             const std::int32_t numbers[3] = {1, 2, 3};
             return file.PutLong(numbers, 3, 301);
         },
         1},
        {"UTF-16 text written as 8-bit text", ZVX_MODE_RDWR_CLOSE,
         [](Tresk &file) { return file.PutText(u"written", -1, 0, ZVX_TEXT_NULLTERM); }, 2},
        {"UTF-16 text searched as 8-bit text", ZVX_MODE_RDWR_CLOSE,
         [](Tresk &file) { return file.FindTextA(u"XYZ", -1, 0, -1, ZVX_FIND_TEXT_STRING); }, 4},
        {"big-endian number searched", ZVX_MODE_RDWR_CLOSE | ZVX_MODE_BIGEND,
         [](Tresk &file) {
             const std::int32_t number = 0x08000000;
             return file.FindLong(&number, 1, 0, -1, 0);
         },
         2},
        {"prefixed text at an offset, in a loaded window", ZVX_MODE_RDWR_CLOSE,
         [](Tresk &file) {
             unsigned char first = 0;
             char *text = nullptr;
             std::int32_t read = file.GetByte(&first, 1, 300);
             if (read == 1) read = file.GetTextAlloc(&text, -1, 301, ZVX_TEXT_PREFIXED);
             tresk_memory::Release(text);
             return read;
         },
         1},
        {"gap inserted", ZVX_MODE_RDWR_CLOSE, [](Tresk &file) { return file.Expand(10, 100); }, 0},
        {"range removed", ZVX_MODE_RDWR_CLOSE, [](Tresk &file) { return file.Shrink(10, 100); }, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SweepOpened(c.call, c.mode), c.failures);
    }
}

TEST_F(EngineAllocationSweep, Variants) {
    const struct {
        const char *name;
        std::function<std::int32_t(Tresk &, VARIANT &)> call;
        int failures;
    } cases[] = {
        {"write", [](Tresk &file, VARIANT &v) { return file.PutVariant(&v, -1, 0); }, 1},
        {"read", [](Tresk &file, VARIANT &v) { return file.GetVariant(&v, -1, 0); }, 5},
        {"search", [](Tresk &file, VARIANT &v) { return file.FindVariant(&v, -1, 0, -1, 0); }, 6},
        {"one value at an offset",
         [](Tresk &file, VARIANT &v) {
             VariantClear(&v);
             return file.GetVariant(&v, 1, 4, ZVX_VARIANT_LONG);
         },
         3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Tresk file;
        std::unique_ptr<winapi::OwnedVariant> strings;
        const auto prepare = [&] {
            Reopen(file);
            std::int32_t units = 3;
            ASSERT_EQ(file.PutLong(&units, 1, 0), 1);
            ASSERT_EQ(file.PutUnicodeText(u"abc", -1, 4, ZVX_TEXT_STRING), 3);
            strings = std::make_unique<winapi::OwnedVariant>();
            strings->vt = VT_BSTR;
            strings->bstrVal = SysAllocString(u"abc");
        };
        const int failures = allochook::Sweep(
            prepare, [&] { return Outcome(file, c.call(file, *strings)); },
            [&] { ExpectUsable(file); });
        EXPECT_EQ(failures, c.failures);
    }
}

TEST_F(EngineAllocationSweep, ObjectAndBinding) {
    const std::string path = MakeData();
    const std::u16string widePath(path.begin(), path.end());
    std::unique_ptr<TreskProbe> file;
    const auto fresh = [&](std::int32_t bufferSize) {
        // A new object for each run, because one that already holds a buffer of the requested size
        // would not allocate again.
        file = std::make_unique<TreskProbe>();
        // Size 0 leaves the object uninitialised, for the sweeps in which the first buffer
        // allocation is the one to fail.
        if (bufferSize > 0) {
            ASSERT_EQ(file->Initialize(ZVX_MODE_RDWR_CLOSE, bufferSize), 0);
        }
        // Switches wide names to conversion through the code page, so that opening by a wide name
        // allocates.
        file->EnableUnicode(0);
    };
    const auto usable = [&] {
        // Initialize is repeated because a failed run may have left the object without mode or
        // buffer.
        ASSERT_EQ(file->Initialize(ZVX_MODE_RDWR_CLOSE, kWindow), 0);
        ASSERT_EQ(file->Open(path.c_str(), 0, 0, 0), 0);
        ExpectUsable(*file);
    };

    EXPECT_EQ(allochook::Sweep([&] { fresh(0); },
                               [&] {
                                   const std::int32_t result =
                                       file->Initialize(ZVX_MODE_RDWR_CLOSE, kWindow);
                                   return Outcome(*file, result);
                               },
                               usable),
              1);
    // The buffer exists before the sweep counts, which leaves the name conversion as the single
    // allocation.
    EXPECT_EQ(allochook::Sweep([&] { fresh(kWindow); },
                               [&] {
                                   const std::int32_t result =
                                       file->Open(widePath.c_str(), 0, 0, 0);
                                   return Outcome(*file, result);
                               },
                               usable),
              1);
    TreskProbe source;
    ASSERT_EQ(source.Initialize(ZVX_MODE_RDWR, 100), 0);
    EXPECT_EQ(allochook::Sweep([&] { fresh(0); },
                               [&] {
                                   *file = source;
                                   // Assignment has no return value, so the recorded failure
                                   // stands in for the result as well.
                                   return Outcome(*file, file->GetFailure());
                               },
                               usable),
              1);
}

TEST_F(EngineAllocationSweep, FileSystemServicesThroughTheCodePage) {
    const std::string path = MakeData();
    const std::u16string widePath(path.begin(), path.end());
    const std::string copy = PathOf("copy.bin");
    const std::u16string wideCopy(copy.begin(), copy.end());
    Tresk file;
    ASSERT_EQ(file.Initialize(ZVX_MODE_RDWR, kWindow), 0);
    // Forces the wide paths below through the code page, where the allocations happen.
    file.EnableUnicode(0);
    const auto usable = [&] {
        std::int32_t attributes = 0;
        // The narrow path names a file that exists, so a working object answers 1.
        EXPECT_EQ(file.CheckFile(path.c_str(), &attributes), 1);
    };
    const struct {
        const char *name;
        std::function<std::int32_t()> call;
        int failures;
    } cases[] = {
        {"check",
         [&] {
             std::int32_t attributes = 0;
             return file.CheckFile(widePath.c_str(), &attributes);
         },
         1},
        {"copy", [&] { return file.CopyFile_(widePath.c_str(), wideCopy.c_str(), 1); }, 4},
        {"folder",
         [&] {
             // A UTF-16 buffer, so the folder's name has to be converted on the way out.
             char16_t folder[300];
             return file.GetFolder(ZVX_FOLDER_TEMP, folder, 300);
         },
         2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The prepare step is empty because these calls take their paths as arguments and no file
        // is bound to the object.
        EXPECT_EQ(allochook::Sweep([] {}, [&] { return Outcome(file, c.call()); }, usable),
                  c.failures);
    }
}

}  // namespace

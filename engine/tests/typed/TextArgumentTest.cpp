// Arguments, access and binding of the text operations: each refusal is -1 with its reason, and
// nothing is read, written or allocated.
#include <functional>
#include <string>

#include "TypedTest.h"
#include "support/AllocationHook.h"

namespace {

using EngineTypedTextArguments = EngineTest;

// Holds the call back until the loop runs it, so that the allocation count can be reset directly
// before it and its failure checked directly after.
struct Call {
    const char *name;
    std::function<std::int32_t()> run;
};

// Runs all refusals on one open file, which also shows that a refused call does not get in the way
// of the next one.
TEST_F(EngineTypedTextArguments, MissingTextsAndZeroCountsAreInvalidParameters) {
    // 7 bytes long, so the position 8 used in the rows named "beyond the end" lies one past the
    // end itself.
    const Bytes original = {0x03, 0x00, 0x00, 0x00, 0x61, 0x62, 0x63};
    const std::string path = MakeFile("text.bin", original);
    Tresk file;
    // Opened for reading and writing, so that no row is refused for its access and the argument is
    // the reason left.
    InitializeAndOpen(file, path);
    char narrow[8] = {};
    char16_t wide[8] = {};
    // Shared by the allocating rows and null from the start; a row that stored a block would be
    // noticed by the checks in the loop.
    char *narrowOut = nullptr;
    char16_t *wideOut = nullptr;
    // The casts on nullptr choose between the 8-bit and UTF-16 overloads, which a bare nullptr
    // would leave ambiguous. The rows with count 0 pass usable buffers or texts, so the count is
    // what gets refused. A negative count, -1 or -5, is no width for ZVX_TEXT_STRING, though -1 is
    // accepted with other formats elsewhere in these tests.
    const Call calls[] = {
        {"GetText 8-bit null",
         [&] { return file.GetText(static_cast<char *>(nullptr), -1, 0, 0); }},
        {"GetText UTF-16 null",
         [&] { return file.GetText(static_cast<char16_t *>(nullptr), -1, 0, 0); }},
        {"GetUnicodeText 8-bit null",
         [&] { return file.GetUnicodeText(static_cast<char *>(nullptr), -1, 0, 0); }},
        {"GetUnicodeText UTF-16 null",
         [&] { return file.GetUnicodeText(static_cast<char16_t *>(nullptr), -1, 0, 0); }},
        {"GetTextAlloc 8-bit null address",
         [&] { return file.GetTextAlloc(static_cast<char **>(nullptr), -1, 0, 0); }},
        {"GetTextAlloc UTF-16 null address",
         [&] { return file.GetTextAlloc(static_cast<char16_t **>(nullptr), -1, 0, 0); }},
        {"GetUnicodeTextAlloc 8-bit null address",
         [&] { return file.GetUnicodeTextAlloc(static_cast<char **>(nullptr), -1, 0, 0); }},
        {"GetUnicodeTextAlloc UTF-16 null address",
         [&] { return file.GetUnicodeTextAlloc(static_cast<char16_t **>(nullptr), -1, 0, 0); }},
        {"GetText 8-bit count 0", [&] { return file.GetText(narrow, 0, 0, 0); }},
        {"GetText UTF-16 count 0", [&] { return file.GetText(wide, 0, 0, 0); }},
        {"GetUnicodeText 8-bit count 0", [&] { return file.GetUnicodeText(narrow, 0, 0, 0); }},
        {"GetUnicodeText UTF-16 count 0", [&] { return file.GetUnicodeText(wide, 0, 0, 0); }},
        {"GetTextAlloc 8-bit count 0", [&] { return file.GetTextAlloc(&narrowOut, 0, 0, 0); }},
        {"GetTextAlloc UTF-16 count 0", [&] { return file.GetTextAlloc(&wideOut, 0, 0, 0); }},
        {"GetUnicodeTextAlloc 8-bit count 0",
         [&] { return file.GetUnicodeTextAlloc(&narrowOut, 0, 0, 0); }},
        {"GetUnicodeTextAlloc UTF-16 count 0",
         [&] { return file.GetUnicodeTextAlloc(&wideOut, 0, 0, 0); }},
        {"fixed length text without a width",
         [&] { return file.GetText(narrow, -1, 0, ZVX_TEXT_STRING); }},
        {"fixed length converted text without a width",
         [&] { return file.GetTextAlloc(&wideOut, -1, 0, ZVX_TEXT_STRING); }},
        {"fixed length unicode text without a width",
         [&] { return file.GetUnicodeTextAlloc(&narrowOut, -5, 0, ZVX_TEXT_STRING); }},
        {"read beyond the end", [&] { return file.GetTextAlloc(&narrowOut, -1, 8, 0); }},
        {"PutText 8-bit null",
         [&] { return file.PutText(static_cast<char *>(nullptr), -1, 0, 0); }},
        {"PutText UTF-16 null",
         [&] { return file.PutText(static_cast<char16_t *>(nullptr), -1, 0, 0); }},
        {"PutUnicodeText 8-bit null",
         [&] { return file.PutUnicodeText(static_cast<char *>(nullptr), -1, 0, 0); }},
        {"PutUnicodeText UTF-16 null",
         [&] { return file.PutUnicodeText(static_cast<char16_t *>(nullptr), -1, 0, 0); }},
        {"PutText 8-bit count 0", [&] { return file.PutText("abc", 0, 0, 1); }},
        {"PutText UTF-16 count 0", [&] { return file.PutText(u"abc", 0, 0, 1); }},
        {"PutUnicodeText 8-bit count 0", [&] { return file.PutUnicodeText("abc", 0, 0, 1); }},
        {"PutUnicodeText UTF-16 count 0", [&] { return file.PutUnicodeText(u"abc", 0, 0, 1); }},
        {"write beyond the end", [&] { return file.PutText("abc", -1, 8, 1); }},
    };
    for (const Call &call : calls) {
        SCOPED_TRACE(call.name);
        // Sets the count back per call, so the 0 expected below speaks for this row and not for
        // the setup or the rows before it.
        allochook::Reset();
        EXPECT_TRUE(FailedWith(file, call.run(), ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER));
        EXPECT_EQ(allochook::Allocations(), 0u);
        EXPECT_EQ(narrowOut, nullptr);
        EXPECT_EQ(wideOut, nullptr);
        // The size is still 7, so the refused writes have not extended the file as the object sees
        // it.
        EXPECT_EQ(file.GetSize(), static_cast<std::int32_t>(original.size()));
    }
    // Closing first brings anything still buffered to disk, so the comparison would also catch a
    // write that had been held back.
    ASSERT_EQ(file.Close(), 0);
    EXPECT_EQ(ReadWholeFile(path), original);
}

// Covers refusals where the arguments are in order but the object is not: its mode lacks the
// access, or it has no file. The two reasons carry different errors.
TEST_F(EngineTypedTextArguments, TextsNeedTheirAccessAndAFile) {
    const std::string path = MakeFile("text.bin", {0x61, 0x62, 0x00});
    char text[8] = {};
    Tresk writer;
    InitializeAndOpen(writer, path, ZVX_MODE_WRITE | ZVX_MODE_CLOSE);
    Tresk unbound;
    // Initialized but never opened, so the mode allows both directions and the missing file is the
    // reason for the refusal.
    ASSERT_EQ(unbound.Initialize(ZVX_MODE_RDWR, 64), 0);
    const struct {
        const char *name;
        // A reference to the object that the call runs on, since the failure is looked up in that
        // same object afterwards.
        Tresk &file;
        std::function<std::int32_t()> run;
        std::int32_t error;
    } cases[] = {
        {"read on a write-only object", writer,
         [&] { return writer.GetText(text, -1, 0, ZVX_TEXT_NULLTERM); }, ERROR_INVALID_ACCESS},
        {"unicode read on a write-only object", writer,
         [&] { return writer.GetUnicodeText(text, -1, 0, ZVX_TEXT_PREFIXED); },
         ERROR_INVALID_ACCESS},
        {"read with no file", unbound, [&] { return unbound.GetText(text, -1, -1, 1); },
         ERROR_INVALID_HANDLE},
        {"write with no file", unbound, [&] { return unbound.PutText(u"ab", -1, -1, 1); },
         ERROR_INVALID_HANDLE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(FailedWith(c.file, c.run(), ZVX_FAILURE_INTERNAL, c.error));
    }
    // The writer is closed before the same path is opened again for reading.
    ASSERT_EQ(writer.Close(), 0);

    Tresk reader;
    InitializeAndOpen(reader, path, ZVX_MODE_READ | ZVX_MODE_CLOSE);
    // Two formats are tried because they frame a text differently, one ahead of it and one behind
    // it; without write access both must be refused.
    for (const std::int32_t format : {ZVX_TEXT_PREFIXED, ZVX_TEXT_NULLTERM}) {
        SCOPED_TRACE(format);
        EXPECT_TRUE(FailedWith(reader, reader.PutUnicodeText("ab", -1, 0, format),
                               ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS));
    }
    ASSERT_EQ(reader.Close(), 0);
    // Compared after both objects are closed, so it covers the writer as well as the refused
    // writes of the reader.
    EXPECT_EQ(ReadWholeFile(path), Bytes({0x61, 0x62, 0x00}));
}

}  // namespace

/*
 * Checks the system message texts, their shape, the numbers that have one, and the rules for
 * caller-owned and allocated buffers. Two small helpers fetch a text by number, and most tests
 * compare their results with each other or with a direct call, so no wording is fixed here. The
 * number tables drive the broad checks; a number added to them must have a text in both forms.
 * Failures are told by a result of 0 together with the last error.
 */
#include <cctype>
#include <string>

#include <gtest/gtest.h>

#include <winapi/Kernel32.h>

using namespace winapi;

namespace {

constexpr DWORD kFromSystem = FORMAT_MESSAGE_FROM_SYSTEM;
// With the allocate flag the buffer argument is the address of a pointer that receives the text,
// and the caller releases it with LocalFree.
constexpr DWORD kAllocate = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER;

// Every number the engine and the automation layer can record.
constexpr DWORD kWin32Numbers[] = {0,  2,  3,  4,   5,   6,   8,   12,  13,  14,  17,   19,   31,
                                   32, 80, 87, 112, 122, 131, 145, 170, 206, 223, 1004, 1113, 1117};
constexpr DWORD kHresults[] = {
    0x8000FFFF, 0x80004001, 0x8007000E, 0x80070057, 0x80004002, 0x80004003, 0x80004005,
    0x80070005, 0x80040110, 0x80040111, 0x80040154, 0x80020001, 0x80020003, 0x80020004,
    0x80020005, 0x80020006, 0x80020007, 0x80020008, 0x80020009, 0x8002000A, 0x8002000B,
    0x8002000D, 0x8002000E, 0x8002000F, 0x80020011, 0x8002802B, 0x8002801D, 0x80029C4A,
};

std::string Narrow(DWORD id) {
    char buffer[512];
    const DWORD length =
        FormatMessageA(kFromSystem, nullptr, id, 0, buffer, sizeof buffer, nullptr);
    // Built from the returned length, so a failed call gives an empty string and the unset buffer
    // is not read.
    return std::string(buffer, length);
}

std::u16string Wide(DWORD id) {
    char16_t buffer[512];
    // The size counts units, not bytes: sizeof would claim 1024 places where there are 512.
    const DWORD length = FormatMessageW(kFromSystem, nullptr, id, 0, buffer, 512, nullptr);
    return std::u16string(buffer, length);
}

// One sentence: a capital start, a full stop, then CR LF and nothing else.
void ExpectOneSentence(const std::string &text) {
    // The shortest text that passes is a letter, a full stop, CR and LF. Stopping here also keeps
    // the substr start below from wrapping around.
    ASSERT_GE(text.size(), 4u);
    EXPECT_TRUE(std::isupper(static_cast<unsigned char>(text.front()))) << text;
    EXPECT_EQ(text.substr(text.size() - 3), ".\r\n") << text;
    // For "Ok.\r\n", of size 5, the first line break must be at 3 and the first full stop at 2. A
    // stop or break inside the sentence would be found earlier and fail.
    EXPECT_EQ(text.find_first_of("\r\n"), text.size() - 2) << text;
    EXPECT_EQ(text.find('.'), text.size() - 3) << text;
}

TEST(PlatformFormatMessage, EveryRecordableNumberHasOneSentence) {
    // The wide text must equal the narrow one widened byte by byte, which suits ASCII texts.
    auto check = [](DWORD id) {
        SCOPED_TRACE(::testing::Message() << std::hex << id);
        const std::string narrow = Narrow(id);
        ExpectOneSentence(narrow);
        EXPECT_EQ(Wide(id), std::u16string(narrow.begin(), narrow.end()));
    };
    for (const DWORD id : kWin32Numbers) {
        check(id);
    }
    for (const DWORD id : kHresults) {
        check(id);
    }
}

// Two numbers without a text would both come back empty and compare equal, so this fails for
// missing texts as well as for shared ones.
TEST(PlatformFormatMessage, TextsTellNumbersApart) {
    EXPECT_NE(Narrow(2), Narrow(3));
    EXPECT_NE(Narrow(5), Narrow(32));
    EXPECT_NE(Narrow(0x80020005), Narrow(0x80004002));
}

TEST(PlatformFormatMessage, WrappedWin32NumbersShareTheirText) {
    for (const DWORD id : kWin32Numbers) {
        // Number 0 has a text of its own, but its wrapped form 0x80070000 must have none, as the
        // test of unknown numbers expects.
        if (id == 0) continue;
        SCOPED_TRACE(id);
        // The Win32 number sits in the low 16 bits: 2 becomes 0x80070002, and 0x8007000E carries
        // 14.
        EXPECT_EQ(Narrow(0x80070000 | id), Narrow(id));
    }
    EXPECT_EQ(Narrow(0x8007000E), Narrow(ERROR_OUTOFMEMORY));
    EXPECT_EQ(Narrow(0x80070057), Narrow(ERROR_INVALID_PARAMETER));
}

TEST(PlatformFormatMessage, AllocatedBufferHoldsTheTextForLocalFree) {
    const std::string expected = Narrow(ERROR_SHARING_VIOLATION);
    char *narrow = nullptr;
    // The size does not limit an allocated text: 0 here and 1000 in the wide call must both give
    // the whole sentence.
    const DWORD narrowLength =
        FormatMessageA(kAllocate | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ERROR_SHARING_VIOLATION,
                       0, reinterpret_cast<char *>(&narrow), 0, nullptr);
    ASSERT_NE(narrow, nullptr);
    EXPECT_EQ(narrowLength, expected.size());
    EXPECT_EQ(std::string(narrow), expected);
    // LocalFree answers null when it has released the block, and a null pointer is accepted too.
    EXPECT_EQ(LocalFree(narrow), nullptr);

    char16_t *wide = nullptr;
    const DWORD wideLength = FormatMessageW(kAllocate, nullptr, ERROR_SHARING_VIOLATION, 0,
                                            reinterpret_cast<char16_t *>(&wide), 1000, nullptr);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wideLength, expected.size());
    EXPECT_EQ(std::u16string(wide), std::u16string(expected.begin(), expected.end()));
    EXPECT_EQ(LocalFree(wide), nullptr);
    EXPECT_EQ(LocalFree(nullptr), nullptr);
}

TEST(PlatformFormatMessage, CallerBufferMustHoldTextAndTerminator) {
    const std::string expected = Narrow(ERROR_ACCESS_DENIED);
    const auto length = static_cast<DWORD>(expected.size());
    std::string narrow(length + 1, '#');
    // A size of exactly length leaves no place for the terminator. Unlike the folder queries, this
    // call then returns 0 and not the room needed.
    EXPECT_EQ(FormatMessageA(kFromSystem, nullptr, 5, 0, narrow.data(), length, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(FormatMessageA(kFromSystem, nullptr, 5, 0, narrow.data(), length + 1, nullptr),
              length);
    EXPECT_EQ(narrow, expected + '\0');

    std::u16string wide(length + 1, u'#');
    EXPECT_EQ(FormatMessageW(kFromSystem, nullptr, 5, 0, wide.data(), length, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(FormatMessageW(kFromSystem, nullptr, 5, 0, wide.data(), length + 1, nullptr), length);
}

TEST(PlatformFormatMessage, UnknownNumberHasNoText) {
    // 0x80071234 wraps a Win32 number that is not in the table, and 0x80020002 falls in a gap
    // between two listed values.
    for (const DWORD id :
         {DWORD{1}, DWORD{9999}, DWORD{0x80070000}, DWORD{0x80071234}, DWORD{0x80020002}}) {
        SCOPED_TRACE(id);
        char buffer[256];
        EXPECT_EQ(FormatMessageA(kFromSystem, nullptr, id, 0, buffer, 256, nullptr), 0u);
        EXPECT_EQ(GetLastError(), ERROR_MR_MID_NOT_FOUND);
        // Starts as a non-null value so that the reset to null can be seen; a caller may then pass
        // the pointer to LocalFree even after a failure.
        char16_t *allocated = reinterpret_cast<char16_t *>(1);
        EXPECT_EQ(FormatMessageW(kAllocate, nullptr, id, 0,
                                 reinterpret_cast<char16_t *>(&allocated), 0, nullptr),
                  0u);
        EXPECT_EQ(GetLastError(), ERROR_MR_MID_NOT_FOUND);
        EXPECT_EQ(allocated, nullptr);
    }
}

TEST(PlatformFormatMessage, OnlySystemTextsInTheDefaultLanguage) {
    char buffer[256];
    struct Case {
        DWORD flags;
        DWORD language;
        char *buffer;
    };
    const Case cases[] = {
        {0, 0, buffer},                              // no source
        {FORMAT_MESSAGE_IGNORE_INSERTS, 0, buffer},  // no source
        {kFromSystem | 0x00000400, 0, buffer},       // from a string as well
        {kFromSystem | 0x000000FF, 0, buffer},       // line width
        {kFromSystem, 0x0407, buffer},               // another language
        {kFromSystem, 0, nullptr},                   // no buffer
        {kAllocate, 0, nullptr},                     // nowhere to put the text
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.flags << " " << c.language);
        // Number 2 has a text, so the refusal must come from the flags, the language or the
        // buffer.
        EXPECT_EQ(FormatMessageA(c.flags, nullptr, 2, c.language, c.buffer, 256, nullptr), 0u);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    // The language 0x0409 is accepted as well as 0, while 0x0407 above is refused.
    EXPECT_GT(FormatMessageA(kFromSystem, nullptr, 2, 0x0409, buffer, 256, nullptr), 0u);
}

}  // namespace

// The failure state: when it is cleared, what leaves it alone, and its descriptions.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>

#include "EngineTest.h"

namespace {

// The tests plant this pair through MapError and then look for it. Finding both numbers again
// means that the call in between neither cleared the state nor recorded a failure of its own.
constexpr std::int32_t kPlantedFailure = ZVX_FAILURE_READ;
constexpr std::int32_t kPlantedError = ERROR_IO_DEVICE;
// The fallback test rests on the system having no message text for this number. With a text for
// it, GetErrorDescription would succeed and the expected -1 would not come.
constexpr std::int32_t kNumberWithoutText = 54321;
// 39 characters long, so a Size of 10 cuts it and a Size of 60 leaves room for padding;
// ExpectFallback is run with both.
constexpr char kFallback[] = "Unable to obtain Windows error message.";

struct Operation {
    const char *name;
    // The signature has a result, so a lambda around a method without one returns 0 itself.
    std::function<std::int32_t(TreskProbe &)> call;
};

class EngineErrorState : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        m_path = MakeFile("data.bin", PatternBytes(100));
    }

    // A bound object whose state holds a failure planted by the test.
    void Prepare(TreskProbe &file) {
        // Opening comes first because a successful Open clears the state. Planted any earlier, the
        // failure would be gone before the operation under test ran.
        InitializeAndOpen(file, m_path);
        file.MapError(kPlantedFailure, kPlantedError);
    }

    std::string m_path;
};

// Every operation in the table gets an object of its own, since some of them, such as Detach and
// Close, leave it without a file. The entries therefore do not depend on their order.
TEST_F(EngineErrorState, SuccessfulOperationsClearThePreviousFailure) {
    const std::vector<Operation> operations = {
        {"Open", [&](TreskProbe &f) { return f.Open(m_path.c_str(), 0, 0, 0); }},
        {"Attach",
         [&](TreskProbe &f) {
             // Attach takes a handle that was opened outside the engine, so the descriptor is made
             // here and wrapped. The object already has a file bound by Prepare at this point.
             const int fd = open(m_path.c_str(), O_RDWR | O_CLOEXEC);
             return f.Attach(HandleFromDescriptor(fd), "data.bin");
         }},
        {"Detach", [](TreskProbe &f) { return f.Detach(); }},
        {"Close", [](TreskProbe &f) { return f.Close(); }},
        {"Initialize", [](TreskProbe &f) { return f.Initialize(ZVX_MODE_RDWR, 512); }},
        {"Flush", [](TreskProbe &f) { return f.Flush(); }},
        {"GetPosition", [](TreskProbe &f) { return f.GetPosition(); }},
        {"SetPosition", [](TreskProbe &f) { return f.SetPosition(10); }},
        {"Skip", [](TreskProbe &f) { return f.Skip(5); }},
        {"GetSize", [](TreskProbe &f) { return f.GetSize(); }},
        {"SetSize", [](TreskProbe &f) { return f.SetSize(50); }},
        {"GetBlock",
         [](TreskProbe &f) {
             unsigned char *block = nullptr;
             return f.GetBlock(&block, 4);
         }},
        {"GetBufferSize", [](TreskProbe &f) { return f.GetBufferSize(); }},
        {"GetActiveBufferSize", [](TreskProbe &f) { return f.GetActiveBufferSize(); }},
        {"SetActiveBufferSize", [](TreskProbe &f) { return f.SetActiveBufferSize(100); }},
        {"GetLong",
         [](TreskProbe &f) {
             std::int32_t value = 0;
             return f.GetLong(&value, 1, 0);
         }},
        {"PutLong",
         [](TreskProbe &f) {
             const std::int32_t value = 7;
             return f.PutLong(&value, 1, 0);
         }},
        {"UnGet",
         [](TreskProbe &f) {
             std::int32_t value = 0;
             // UnGet gives back what the last get took, so there has to be a get first.
             f.GetLong(&value, 1, 0);
             // The successful GetLong has just cleared the state. Without planting the failure
             // again, a clean state after UnGet would prove nothing about UnGet.
             f.MapError(kPlantedFailure, kPlantedError);
             return f.UnGet(-1);
         }},
    };
    for (const Operation &operation : operations) {
        SCOPED_TRACE(operation.name);
        TreskProbe file;
        Prepare(file);
        // The results mean different things (a count, a position, a size or plain 0), so the
        // common test of success is that they are not negative.
        EXPECT_GE(operation.call(file), 0);
        EXPECT_TRUE(Clean(file));
    }
}

TEST_F(EngineErrorState, AccessorsLeaveTheStateAlone) {
    const std::vector<Operation> accessors = {
        {"GetError", [](TreskProbe &f) { return f.GetError(); }},
        {"GetFailure", [](TreskProbe &f) { return f.GetFailure(); }},
        {"GetErrorDescription 8-bit",
         [](TreskProbe &f) {
             // One element more than the size passed in, because the terminator may land at
             // text[255], the element with the index Size.
             char text[256];
             return f.GetErrorDescription(text, 255);
         }},
        {"GetErrorDescription UTF-16",
         [](TreskProbe &f) {
             char16_t text[256];
             return f.GetErrorDescription(text, 255);
         }},
        {"GetName 8-bit",
         [](TreskProbe &f) {
             char name[512];
             return f.GetName(name, 511);
         }},
        {"GetName UTF-16",
         [](TreskProbe &f) {
             char16_t name[512];
             return f.GetName(name, 511);
         }},
        {"GetFile", [](TreskProbe &f) { return f.GetFile() == INVALID_HANDLE_VALUE ? -1 : 0; }},
        {"GetMode", [](TreskProbe &f) { return f.GetMode(); }},
        {"GetBlockSize", [](TreskProbe &f) { return f.GetBlockSize(); }},
        {"GetTransfer", [](TreskProbe &f) { return f.GetTransfer(); }},
        {"GetReadTransfer", [](TreskProbe &f) { return f.GetReadTransfer(); }},
        {"GetWriteTransfer", [](TreskProbe &f) { return f.GetWriteTransfer(); }},
        {"ClearReadTransfer",
         [](TreskProbe &f) {
             f.ClearReadTransfer();
             return 0;
         }},
        {"ClearWriteTransfer",
         [](TreskProbe &f) {
             f.ClearWriteTransfer();
             return 0;
         }},
        {"GetCodePage", [](TreskProbe &f) { return f.GetCodePage(); }},
        {"SetCodePage",
         [](TreskProbe &f) {
             f.SetCodePage(65001);
             return 0;
         }},
        {"EnableUnicode",
         [](TreskProbe &f) {
             f.EnableUnicode(0);
             return 0;
         }},
        {"IsUnicodeEnabled", [](TreskProbe &f) { return f.IsUnicodeEnabled(); }},
    };
    for (const Operation &accessor : accessors) {
        SCOPED_TRACE(accessor.name);
        TreskProbe file;
        Prepare(file);
        // The result is dropped on purpose: several accessors return numbers that say nothing
        // about success, and GetError returns the planted error itself. The two checks below
        // decide.
        accessor.call(file);
        EXPECT_EQ(file.GetFailure(), kPlantedFailure);
        EXPECT_EQ(file.GetError(), kPlantedError);
    }
}

// GetName leaves a planted failure alone when it succeeds, but a buffer that is too short or has
// size 0 replaces it with an internal failure and ERROR_INVALID_PARAMETER.
TEST_F(EngineErrorState, GetNameRecordsItsFailureOnly) {
    TreskProbe file;
    Prepare(file);
    char name[4];
    EXPECT_TRUE(
        FailedWith(file, file.GetName(name, 3), ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER));
    char16_t wide[4];
    // The first GetName has already left the very pair expected next. Planting a different one
    // shows that the second call records its failure itself.
    file.MapError(kPlantedFailure, kPlantedError);
    EXPECT_TRUE(
        FailedWith(file, file.GetName(wide, 0), ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER));
}

// Initialize succeeds without a file; the first operation that needs one then reports the missing
// binding as an invalid handle.
TEST_F(EngineErrorState, NoFileBoundIsInvalidHandle) {
    Tresk file;
    ASSERT_EQ(file.Initialize(ZVX_MODE_RDWR, 100), 0);
    EXPECT_TRUE(FailedWith(file, file.GetPosition(), ZVX_FAILURE_INTERNAL, ERROR_INVALID_HANDLE));
}

// The object is neither initialized nor opened: a description depends on the recorded error number
// and the text settings, not on a bound file.
class EngineErrorDescription : public ::testing::Test {
protected:
    TreskProbe m_file;
};

TEST_F(EngineErrorDescription, UnusableBufferGivesMinusOneAndLeavesTheState) {
    m_file.MapError(kPlantedFailure, kPlantedError);
    // Seven marks and a terminator, so that the string comparisons at the end show any write into
    // the buffers.
    char text[8] = "xxxxxxx";
    char16_t wide[8] = u"xxxxxxx";
    for (const std::int32_t size : {0, -1}) {
        EXPECT_EQ(m_file.GetErrorDescription(text, size), -1);
        EXPECT_EQ(m_file.GetErrorDescription(wide, size), -1);
    }
    // The size is usable here, which leaves the null pointer as the one reason to fail. The casts
    // choose between the 8-bit and the UTF-16 overload.
    EXPECT_EQ(m_file.GetErrorDescription(static_cast<char *>(nullptr), 7), -1);
    EXPECT_EQ(m_file.GetErrorDescription(static_cast<char16_t *>(nullptr), 7), -1);
    EXPECT_STREQ(text, "xxxxxxx");
    EXPECT_EQ(std::u16string(wide), u"xxxxxxx");
    EXPECT_EQ(m_file.GetFailure(), kPlantedFailure);
    EXPECT_EQ(m_file.GetError(), kPlantedError);
}

// Nothing is planted, so the object still has error 0, and the expected text is the system's
// message for number 0, fetched with the same limit of 255.
TEST_F(EngineErrorDescription, SuccessGivesTheSystemTextAndItsCount) {
    char expected[256] = {};
    const DWORD count = winapi::FormatMessageA(winapi::FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0, 0,
                                               expected, 255, nullptr);
    // The substr below starts at count - 2. The type is unsigned, so a count of 1 would wrap to a
    // huge offset instead of going negative.
    ASSERT_GT(count, 2u);
    char text[256];
    // With marks in every element, the zero found at text[255] can only have been written by the
    // call.
    std::fill(std::begin(text), std::end(text), 'x');
    EXPECT_EQ(m_file.GetErrorDescription(text, 255), static_cast<std::int32_t>(count));
    EXPECT_STREQ(text, expected);
    EXPECT_EQ(text[255], '\0') << "Description[Size] is always terminated";
    EXPECT_EQ(std::string(text).substr(count - 2), "\r\n") << "the text comes untrimmed";

    char16_t wideExpected[256] = {};
    const DWORD wideCount = winapi::FormatMessageW(winapi::FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0,
                                                   0, wideExpected, 255, nullptr);
    char16_t wide[256];
    std::fill(std::begin(wide), std::end(wide), u'x');
    // Unicode calls are on by default. The comparison with FormatMessageW depends on it, since the
    // other path converts the 8-bit text instead.
    ASSERT_EQ(m_file.IsUnicodeEnabled(), 1);
    EXPECT_EQ(m_file.GetErrorDescription(wide, 255), static_cast<std::int32_t>(wideCount));
    EXPECT_EQ(std::u16string(wide), std::u16string(wideExpected));
    EXPECT_EQ(wide[255], u'\0');
}

// Fills a buffer with marks, asks for the description of a number without text and checks the
// fallback text, cut at Size, padded with zeros up to and including Description[Size].
template <typename Char>
void ExpectFallback(Tresk &file, std::int32_t size) {
    SCOPED_TRACE(::testing::Message() << "Size " << size << ", width " << sizeof(Char));
    // The largest Size used is 60, and the checks reach text[61], so 62 elements would do; 80
    // leaves some to spare.
    std::vector<Char> text(80, Char('x'));
    // The result is -1 as for an unusable buffer, but here the buffer is filled all the same.
    EXPECT_EQ(file.GetErrorDescription(text.data(), size), -1);
    // Size 10 shows the first 10 characters, "Unable to "; Size 60 shows all 39.
    const auto shown = std::min<std::size_t>(size, std::strlen(kFallback));
    for (std::size_t i = 0; i < shown; ++i)
        ASSERT_EQ(text[i], Char(kFallback[i])) << i;
    // For Size 10 this checks the single zero at index 10, for Size 60 the 22 zeros from index 39
    // to 60.
    for (std::size_t i = shown; i <= static_cast<std::size_t>(size); ++i) {
        ASSERT_EQ(text[i], Char(0)) << i;
    }
    EXPECT_EQ(text[size + 1], Char('x')) << "nothing is written beyond Description[Size]";
}

TEST_F(EngineErrorDescription, NumberWithoutTextGivesTheFallbackText) {
    m_file.MapError(kPlantedFailure, kNumberWithoutText);
    for (const std::int32_t size : {10, 60}) {
        ExpectFallback<char>(m_file, size);
        ExpectFallback<char16_t>(m_file, size);
        // The fallback has to come out the same when the wide text is made without Unicode calls.
        m_file.EnableUnicode(0);
        ExpectFallback<char16_t>(m_file, size);
        m_file.EnableUnicode(1);
    }
    // Failing to find a text must not record an error of its own, or the later rounds would be
    // asking about another number.
    EXPECT_EQ(m_file.GetError(), kNumberWithoutText);
}

TEST_F(EngineErrorDescription, WideTextWithoutUnicodeCallsGoesThroughTheCodePage) {
    char narrow[256] = {};
    const DWORD count = winapi::FormatMessageA(winapi::FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0, 0,
                                               narrow, 255, nullptr);
    ASSERT_GT(count, 0u);
    m_file.SetCodePage(winapi::CP_SYMBOL);  // byte b becomes U+F000 + b

    char16_t wide[256];
    ASSERT_GT(m_file.GetErrorDescription(wide, 255), 0);
    EXPECT_EQ(wide[0], char16_t(narrow[0])) << "Unicode calls ignore the code page";

    m_file.EnableUnicode(0);
    ASSERT_EQ(m_file.GetErrorDescription(wide, 255), static_cast<std::int32_t>(count));
    for (DWORD i = 0; i < count; ++i) {
        ASSERT_EQ(wide[i], char16_t(0xF000 + static_cast<unsigned char>(narrow[i]))) << i;
    }
    EXPECT_EQ(wide[count], u'\0');
}

// What one path wrote: its result and the buffer's first Size + 2 characters, widened.
struct Answer {
    std::int32_t result;
    std::u16string written;
    bool operator==(const Answer &) const = default;
};

void PrintTo(const Answer &answer, std::ostream *out) {
    *out << answer.result << " \"";
    for (const char16_t unit : answer.written) *out << static_cast<char>(unit);
    *out << '"';
}

template <typename Char>
Answer Describe(Tresk &file, std::int32_t size) {
    std::vector<Char> text(300, Char('x'));
    const std::int32_t result = file.GetErrorDescription(text.data(), size);
    return {result, std::u16string(text.begin(), text.begin() + size + 2)};
}

// The 8-bit and the UTF-16 buffer, with Unicode calls on and off: each text that fits comes with
// its count, each that does not (its terminator included) gives -1 and the fallback text.
TEST_F(EngineErrorDescription, EveryPathAnswersAlike) {
    char narrow[256] = {};
    const auto length = static_cast<std::int32_t>(winapi::FormatMessageA(
        winapi::FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0, 0, narrow, 255, nullptr));
    ASSERT_GT(length, 2);
    for (const std::int32_t size : {length - 1, length, length + 1, 255}) {
        SCOPED_TRACE(::testing::Message() << "text of " << length << ", Size " << size);
        m_file.EnableUnicode(1);
        const Answer expected = Describe<char>(m_file, size);
        EXPECT_EQ(expected.result, size > length ? length : -1);
        EXPECT_EQ(expected.written[size], u'\0');
        EXPECT_EQ(expected.written[size + 1], u'x');
        EXPECT_EQ(Describe<char16_t>(m_file, size), expected) << "UTF-16, Unicode calls";
        m_file.EnableUnicode(0);
        EXPECT_EQ(Describe<char>(m_file, size), expected) << "8-bit, no Unicode calls";
        EXPECT_EQ(Describe<char16_t>(m_file, size), expected) << "UTF-16, no Unicode calls";
    }
}

}  // namespace

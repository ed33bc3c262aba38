// The 32-bit view of a file of 5 GiB: every operation that needs the size fails -9 / 223 and
// changes nothing, GetPosition fails -7 / 223 from 2^31 on, and every transfer at the current
// position works there.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <testkit/Variant.h>

#include "LargeFileTest.h"

namespace {

using LargeNarrowView = LargeFileTest;

// Cut to 32 bits this size would be 1 GiB + 64, a positive and plausible number, so an operation
// that lost the high bits would seem to succeed instead of failing. The 64 bytes past kAt let the
// eight-byte transfers there stay inside the file.
constexpr std::int64_t kSize = 5 * kGiB + 64;
// Cut to 32 bits this offset would be 1 GiB, which lies in the hole and reads as zeros, so a
// transfer that landed there would not find or leave the expected bytes.
constexpr std::int64_t kAt = 5 * kGiB;  // where the transfers at the current position stand

using Call = std::function<std::int32_t(Tresk &)>;

// The calls that need the size, each at explicit position 0 where it takes one.
std::vector<std::pair<const char *, Call>> CallsThatNeedTheSize() {
    // The calls run after this function has returned, so their operands are static, and the
    // lambdas that use them need no capture.
    static unsigned char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    static std::int16_t shorts[2] = {1, 2};
    static std::int32_t longs[2] = {1, 2};
    static float floats[2] = {1, 2};
    static double doubles[2] = {1, 2};
    // The texts serve both as input for the puts and finds and as room for the gets, hence the
    // spare elements after the terminator.
    static char text[8] = "abc";
    static char16_t wideText[8] = u"abc";
    const auto freed = [](std::int32_t result, void *allocated) {
        ::operator delete(allocated);
        return result;
    };
    // Position 0 and the small counts are valid in themselves, so a failure points to the size of
    // the file and not to the arguments.
    return {
        {"GetSize", [](Tresk &f) { return f.GetSize(); }},
        {"SetPosition", [](Tresk &f) { return f.SetPosition(0); }},
        {"SetPosition to the end", [](Tresk &f) { return f.SetPosition(-1); }},
        {"Skip", [](Tresk &f) { return f.Skip(1); }},
        {"SetSize", [](Tresk &f) { return f.SetSize(8); }},
        {"GetByte", [](Tresk &f) { return f.GetByte(bytes, 1, 0); }},
        {"GetShort", [](Tresk &f) { return f.GetShort(shorts, 1, 0); }},
        {"GetLong", [](Tresk &f) { return f.GetLong(longs, 1, 0); }},
        {"GetFloat", [](Tresk &f) { return f.GetFloat(floats, 1, 0); }},
        {"GetDouble", [](Tresk &f) { return f.GetDouble(doubles, 1, 0); }},
        {"GetBinary", [](Tresk &f) { return f.GetBinary(bytes, 2, 3, 0); }},
        {"GetByteAlloc",
         [=](Tresk &f) {
             // The pointer starts as null, which operator delete accepts, so a failing call that
             // allocates nothing needs no case of its own.
             unsigned char *out = nullptr;
             return freed(f.GetByteAlloc(&out, 1, 0), out);
         }},
        {"GetShortAlloc",
         [=](Tresk &f) {
             std::int16_t *out = nullptr;
             return freed(f.GetShortAlloc(&out, 1, 0), out);
         }},
        {"GetLongAlloc",
         [=](Tresk &f) {
             std::int32_t *out = nullptr;
             return freed(f.GetLongAlloc(&out, 1, 0), out);
         }},
        {"GetFloatAlloc",
         [=](Tresk &f) {
             float *out = nullptr;
             return freed(f.GetFloatAlloc(&out, 1, 0), out);
         }},
        {"GetDoubleAlloc",
         [=](Tresk &f) {
             double *out = nullptr;
             return freed(f.GetDoubleAlloc(&out, 1, 0), out);
         }},
        {"GetBinaryAlloc",
         [=](Tresk &f) {
             void *out = nullptr;
             return freed(f.GetBinaryAlloc(&out, 2, 3, 0), out);
         }},
        {"PutByte", [](Tresk &f) { return f.PutByte(bytes, 1, 0); }},
        {"PutShort", [](Tresk &f) { return f.PutShort(shorts, 1, 0); }},
        {"PutLong", [](Tresk &f) { return f.PutLong(longs, 1, 0); }},
        {"PutFloat", [](Tresk &f) { return f.PutFloat(floats, 1, 0); }},
        {"PutDouble", [](Tresk &f) { return f.PutDouble(doubles, 1, 0); }},
        {"PutBinary", [](Tresk &f) { return f.PutBinary(bytes, 2, 3, 0); }},
        {"GetBit", [](Tresk &f) { return f.GetBit(bytes, 3, 0); }},
        {"PutBit", [](Tresk &f) { return f.PutBit(0x5, 3, 0); }},
        {"GetText", [](Tresk &f) { return f.GetText(text, -1, 0, ZVX_TEXT_PREFIXED); }},
        {"GetText to UTF-16",
         [](Tresk &f) { return f.GetText(wideText, -1, 0, ZVX_TEXT_PREFIXED); }},
        {"GetTextAlloc",
         [=](Tresk &f) {
             char *out = nullptr;
             return freed(f.GetTextAlloc(&out, -1, 0, ZVX_TEXT_PREFIXED), out);
         }},
        {"GetTextAlloc to UTF-16",
         [=](Tresk &f) {
             char16_t *out = nullptr;
             return freed(f.GetTextAlloc(&out, -1, 0, ZVX_TEXT_PREFIXED), out);
         }},
        {"GetUnicodeText",
         [](Tresk &f) { return f.GetUnicodeText(wideText, -1, 0, ZVX_TEXT_PREFIXED); }},
        {"GetUnicodeText to 8-bit",
         [](Tresk &f) { return f.GetUnicodeText(text, -1, 0, ZVX_TEXT_PREFIXED); }},
        {"GetUnicodeTextAlloc",
         [=](Tresk &f) {
             char16_t *out = nullptr;
             return freed(f.GetUnicodeTextAlloc(&out, -1, 0, ZVX_TEXT_PREFIXED), out);
         }},
        {"GetUnicodeTextAlloc to 8-bit",
         [=](Tresk &f) {
             char *out = nullptr;
             return freed(f.GetUnicodeTextAlloc(&out, -1, 0, ZVX_TEXT_PREFIXED), out);
         }},
        {"PutText", [](Tresk &f) { return f.PutText(text, -1, 0, ZVX_TEXT_PREFIXED); }},
        {"PutText from UTF-16",
         [](Tresk &f) { return f.PutText(wideText, -1, 0, ZVX_TEXT_PREFIXED); }},
        {"PutUnicodeText",
         [](Tresk &f) { return f.PutUnicodeText(wideText, -1, 0, ZVX_TEXT_PREFIXED); }},
        {"PutUnicodeText from 8-bit",
         [](Tresk &f) { return f.PutUnicodeText(text, -1, 0, ZVX_TEXT_PREFIXED); }},
        {"GetVariant",
         [](Tresk &f) {
             Variant value;
             return f.GetVariant(&value, 1, 0, ZVX_VARIANT_LONG);
         }},
        {"PutVariant",
         [](Tresk &f) {
             const Variant value(LONG{7});
             return f.PutVariant(&value, 1, 0);
         }},
        {"FindByte", [](Tresk &f) { return f.FindByte(bytes, 1, 0, -1, 0); }},
        {"FindShort", [](Tresk &f) { return f.FindShort(shorts, 1, 0, -1, 0); }},
        {"FindLong", [](Tresk &f) { return f.FindLong(longs, 1, 0, -1, 0); }},
        {"FindFloat", [](Tresk &f) { return f.FindFloat(floats, 1, 0, -1, 0); }},
        {"FindDouble", [](Tresk &f) { return f.FindDouble(doubles, 1, 0, -1, 0); }},
        {"FindBinary", [](Tresk &f) { return f.FindBinary(bytes, 2, 3, 0, -1, 0); }},
        {"FindTextA", [](Tresk &f) { return f.FindTextA(text, -1, 0, -1, 0); }},
        {"FindTextA of UTF-16", [](Tresk &f) { return f.FindTextA(wideText, -1, 0, -1, 0); }},
        {"FindUnicodeText",
         [](Tresk &f) { return f.FindUnicodeText(wideText, -1, 0, -1, 0); }},
        {"FindUnicodeText of 8-bit",
         [](Tresk &f) { return f.FindUnicodeText(text, -1, 0, -1, 0); }},
        {"FindVariant",
         [](Tresk &f) {
             const Variant value(LONG{7});
             return f.FindVariant(&value, 1, 0, -1, 0);
         }},
        {"Expand", [](Tresk &f) { return f.Expand(0, 4); }},
        {"Shrink", [](Tresk &f) { return f.Shrink(0, 4); }},
        {"Copy within the file", [](Tresk &f) { return f.Copy(nullptr, 0, 4, 8, 0); }},
    };
}

TEST_P(LargeNarrowView, OperationsThatNeedTheSizeFailAndChangeNothing) {
    // One file serves all the cases, since each call must leave it as it was. The object is new
    // for each case, so no position or failure carries over.
    const auto big = MakeFile(kSize);
    ASSERT_TRUE(big);
    const Bytes start = PatternBytes(16);
    // Known bytes lie at the start, where the calls given position 0 would work, so that a change
    // there can be seen.
    ASSERT_TRUE(big->Write(0, start));
    for (const auto &[name, call] : CallsThatNeedTheSize()) {
        SCOPED_TRACE(name);
        Tresk file;
        ASSERT_NO_FATAL_FAILURE(Bind(file, *big));
        EXPECT_TRUE(FailedWith(file, call(file), ZVX_FAILURE_GETSIZE, ERROR_FILE_TOO_LARGE));
        EXPECT_EQ(file.GetPosition64(), 0);
        // Closing comes before the checks of the file because bytes put into the window may reach
        // it only then.
        ASSERT_EQ(file.Close(), 0);
        EXPECT_EQ(big->Size(), kSize);
        EXPECT_EQ(big->Read(0, start.size()), start);
    }
}

// The same where the file's system size is still below 2^31 and only the bytes put into the
// window take it past: the object's logical size counts.
TEST_P(LargeNarrowView, OperationsThatNeedTheSizeFailWhileTheGrowthIsInTheWindow) {
    // The size is 2147483642. The sixteen bytes of growth bring it to 2147483658, past the
    // 2147483647 that a signed 32-bit result can hold.
    constexpr std::int64_t kSystemSize = k2To31 - 6;
    const Bytes start = PatternBytes(16);
    const Bytes growth = PatternBytes(16);
    for (const auto &[name, call] : CallsThatNeedTheSize()) {
        SCOPED_TRACE(name);
        // Each case needs a new file, because Close writes the growth out and leaves the file
        // larger than 2^31.
        const auto file = MakeFile(kSystemSize);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->Write(0, start));
        Tresk object;
        ASSERT_NO_FATAL_FAILURE(Bind(object, *file));
        // The 32-bit move to the end still works at this point. It has to come before the put,
        // which takes the size out of its range.
        ASSERT_EQ(object.SetPosition(-1), 0);
        // Sixteen bytes fit in the 16384-byte buffer that Bind gives by default, so they can wait
        // there.
        ASSERT_EQ(object.PutByte(growth.data(), 16, -1), 16);
        ASSERT_EQ(file->Size(), kSystemSize) << "the growth is in the window";
        EXPECT_TRUE(FailedWith(object, call(object), ZVX_FAILURE_GETSIZE, ERROR_FILE_TOO_LARGE));
        // The position stays behind the pending bytes, whichever call has failed.
        EXPECT_EQ(object.GetPosition64(), kSystemSize + 16);
        ASSERT_EQ(object.Close(), 0);
        // The failed call must not have dropped the pending bytes: Close still writes them, and
        // the file grows by sixteen.
        EXPECT_EQ(file->Size(), kSystemSize + 16);
        EXPECT_EQ(file->Read(0, start.size()), start);
        EXPECT_EQ(file->Read(kSystemSize, 16), growth);
    }
}

// Copy between a small file and the large one fails on the large one's size, whichever object
// it is called on and whichever way it copies.
TEST_P(LargeNarrowView, CopyWithTheLargeFileFailsOnItsSize) {
    const auto big = MakeFile(kSize);
    const auto small = MakeFile(64);
    ASSERT_TRUE(big && small);
    const Bytes start = PatternBytes(64);
    ASSERT_TRUE(small->Write(0, start));
    // With inbound 0 the bytes go from the called object to the argument, with 1 the other way.
    // The third case is thus called on the small file and copies from the large one into it.
    const struct {
        const char *what;
        bool onTheLarge;
        int inbound;
    } copies[] = {
        {"from the large one, called on it", true, 0},
        {"into the large one, called on it", true, 1},
        {"from the large one, called on the small one", false, 1},
        {"into the large one, called on the small one", false, 0},
    };
    for (const auto &c : copies) {
        SCOPED_TRACE(c.what);
        Tresk large;
        Tresk other;
        ASSERT_NO_FATAL_FAILURE(Bind(large, *big));
        ASSERT_NO_FATAL_FAILURE(Bind(other, *small));
        Tresk &called = c.onTheLarge ? large : other;
        Tresk &argument = c.onTheLarge ? other : large;
        // Sixteen bytes from position 0 to position 0 would fit in both files, so the range gives
        // no reason to fail. The failure is recorded in the called object, even when the large
        // file is the argument.
        EXPECT_TRUE(FailedWith(called, called.Copy(&argument, 0, 16, 0, c.inbound),
                               ZVX_FAILURE_GETSIZE, ERROR_FILE_TOO_LARGE));
        ASSERT_EQ(large.Close(), 0);
        ASSERT_EQ(other.Close(), 0);
        EXPECT_EQ(big->Size(), kSize);
        // The small file is the target in two of the cases and must keep its content there too.
        EXPECT_EQ(small->Read(0, 64), start);
    }
}

TEST_P(LargeNarrowView, GetPositionFailsFromTwoTo31On) {
    const auto big = MakeFile(kSize);
    ASSERT_TRUE(big);
    // The largest position that fits is 2147483647. Cut to 32 bits, 2^31 would turn negative and
    // 2^32 would become 0, which looks like a valid position, so both are tried.
    const struct {
        std::int64_t at;
        std::int32_t result;
    } positions[] = {
        {0, 0},
        {k2To31 - 1, INT32_MAX},
        {k2To31, ZVX_FAILURE_GETPOS},
        {k2To32, ZVX_FAILURE_GETPOS},
        {kAt, ZVX_FAILURE_GETPOS},
    };
    Tresk file;
    ASSERT_NO_FATAL_FAILURE(Bind(file, *big));
    for (const auto &p : positions) {
        SCOPED_TRACE(p.at);
        // The 64-bit move reaches each of these offsets, also when the GetPosition before it has
        // failed.
        ASSERT_EQ(file.SetPosition64(p.at), 0);
        const std::int32_t result = file.GetPosition();
        if (p.result >= 0) {
            EXPECT_EQ(result, p.result);
            EXPECT_TRUE(Clean(file));
        } else {
            EXPECT_TRUE(FailedWith(file, result, ZVX_FAILURE_GETPOS, ERROR_FILE_TOO_LARGE));
        }
        EXPECT_EQ(file.GetPosition64(), p.at) << "the position stays";
    }
}

// Bytes that stand at 5 GiB before a call at the current position there.
const Bytes kPrefixedText = {3, 0, 0, 0, 'a', 'b', 'c', 0xEE};
// The count in front is four bytes long and counts UTF-16 units, not bytes: 2 for "ab", which
// takes four bytes. The whole text is eight bytes long.
const Bytes kPrefixedUnicodeText = {2, 0, 0, 0, 'a', 0, 'b', 0};
// The eight bytes differ from one another and none is zero, so a wrong order or a byte left out
// shows. Read as 32-bit values, low byte first, they are 0x11223344 and 0x55667788.
const Bytes kEight = {0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55};

// The result and the distance are kept apart because they count different things: GetShort returns
// 4 elements and moves 8 bytes.
struct CurrentPositionCase {
    const char *name;
    Bytes before;  // at 5 GiB
    Call call;     // at 5 GiB; checks what it read
    std::int32_t result;
    std::int64_t moved;  // how far the position has moved afterwards
    Bytes after;         // at 5 GiB once the object is closed
};

// Reads the elements at the cursor and checks that they hold the eight bytes kEight.
template <typename Element>
Call ReadsTheEightBytes(std::int32_t (Tresk::*get)(Element *, std::int32_t, std::int32_t)) {
    // The member pointer is captured by value, so the call can run after this function has
    // returned. Element is deduced from the method's signature.
    return [get](Tresk &file) {
        // This gives 8 bytes, 4 shorts, 2 longs or floats, or 1 double, which are the results the
        // table expects.
        constexpr std::int32_t kCount = 8 / sizeof(Element);
        Element elements[kCount] = {};
        const std::int32_t result = (file.*get)(elements, kCount, -1);
        // The comparison is by bytes, so floating-point elements are checked bit for bit.
        EXPECT_EQ(std::memcmp(elements, kEight.data(), 8), 0);
        return result;
    };
}

// Writes the eight bytes kEight as elements at the cursor.
template <typename Element>
Call WritesTheEightBytes(
    std::int32_t (Tresk::*put)(const Element *, std::int32_t, std::int32_t)) {
    return [put](Tresk &file) {
        constexpr std::int32_t kCount = 8 / sizeof(Element);
        Element elements[kCount];
        // Copying puts the bytes into properly aligned elements, where a cast of the byte array's
        // pointer would not guarantee that.
        std::memcpy(elements, kEight.data(), 8);
        return (file.*put)(elements, kCount, -1);
    };
}

std::vector<CurrentPositionCase> CallsAtTheCurrentPosition() {
    // The puts of kEight start from zeros. As kEight has no zero byte, each of the eight must be
    // written for the result to match.
    const Bytes zeros(8, 0);
    return {
        {"GetByte", kEight, ReadsTheEightBytes(&Tresk::GetByte), 8, 8, kEight},
        {"GetShort", kEight, ReadsTheEightBytes(&Tresk::GetShort), 4, 8, kEight},
        {"GetLong", kEight, ReadsTheEightBytes(&Tresk::GetLong), 2, 8, kEight},
        {"GetFloat", kEight, ReadsTheEightBytes(&Tresk::GetFloat), 2, 8, kEight},
        {"GetDouble", kEight, ReadsTheEightBytes(&Tresk::GetDouble), 1, 8, kEight},
        {"GetBinary", kEight,
         [](Tresk &f) {
             unsigned char out[8] = {};
             // Two items of four bytes are read: the result counts the items, the position moves
             // by all eight bytes.
             const std::int32_t result = f.GetBinary(out, 2, 4, -1);
             EXPECT_EQ(Bytes(out, out + 8), kEight);
             return result;
         },
         2, 8, kEight},
        {"GetLongAlloc", kEight,
         [](Tresk &f) {
             std::int32_t *out = nullptr;
             const std::int32_t result = f.GetLongAlloc(&out, 2, -1);
             // The values are compared before the memory is released, and the result was saved
             // earlier so that it can still be returned.
             EXPECT_TRUE(out != nullptr && std::memcmp(out, kEight.data(), 8) == 0);
             ::operator delete(out);
             return result;
         },
         2, 8, kEight},
        {"PutByte", zeros, WritesTheEightBytes(&Tresk::PutByte), 8, 8, kEight},
        {"PutShort", zeros, WritesTheEightBytes(&Tresk::PutShort), 4, 8, kEight},
        {"PutLong", zeros, WritesTheEightBytes(&Tresk::PutLong), 2, 8, kEight},
        {"PutFloat", zeros, WritesTheEightBytes(&Tresk::PutFloat), 2, 8, kEight},
        {"PutDouble", zeros, WritesTheEightBytes(&Tresk::PutDouble), 1, 8, kEight},
        {"PutBinary", zeros,
         [](Tresk &f) { return f.PutBinary(kEight.data(), 2, 4, -1); }, 2, 8, kEight},
        {"GetBit", kEight,
         [](Tresk &f) {
             unsigned char bits = 0;
             const std::int32_t result = f.GetBit(&bits, 3, -1);
             // The three low bits of 0x44 are 100 in binary, so 4 is expected. The read uses up a
             // whole byte. PutBit in the next case does not move, and it leaves 0x05 and not 0x45:
             // the upper bits of 0x44 are not kept.
             EXPECT_EQ(bits, 0x44 & 0x7);
             return result;
         },
         3, 1, kEight},
        {"PutBit", kEight, [](Tresk &f) { return f.PutBit(0x5, 3, -1); }, 3, 0,
         {0x05, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55}},
        {"GetText", kPrefixedText,
         [](Tresk &f) {
             char text[8] = {};
             // The result is 4 because it counts the terminator added in memory. The position
             // moves 7 bytes, four of count and three of text, and stops before the 0xEE.
             const std::int32_t result = f.GetText(text, -1, -1, ZVX_TEXT_PREFIXED);
             EXPECT_STREQ(text, "abc");
             return result;
         },
         4, 7, kPrefixedText},
        {"GetUnicodeText", kPrefixedUnicodeText,
         [](Tresk &f) {
             char16_t text[8] = {};
             // Two units and the terminator make the result 3, while the file gives up 4 + 2 * 2 =
             // 8 bytes. The puts of the same texts return the length without a terminator, 3 and
             // 2.
             const std::int32_t result = f.GetUnicodeText(text, -1, -1, ZVX_TEXT_PREFIXED);
             EXPECT_EQ(std::u16string(text), u"ab");
             return result;
         },
         3, 8, kPrefixedUnicodeText},
        {"PutText", zeros, [](Tresk &f) { return f.PutText("abc", -1, -1, ZVX_TEXT_PREFIXED); },
         3, 7, {3, 0, 0, 0, 'a', 'b', 'c', 0}},
        {"PutUnicodeText", zeros,
         [](Tresk &f) { return f.PutUnicodeText(u"ab", -1, -1, ZVX_TEXT_PREFIXED); }, 2, 8,
         kPrefixedUnicodeText},
        {"GetVariant", kEight,
         [](Tresk &f) {
             Variant value;
             const std::int32_t result = f.GetVariant(&value, 1, -1, ZVX_VARIANT_LONG);
             // The bytes in the file carry no type, so VT_I4 follows from the type asked for in
             // the call.
             EXPECT_EQ(value.vt, VT_I4);
             EXPECT_EQ(value.lVal, 0x11223344);
             return result;
         },
         1, 4, kEight},
        {"PutVariant", kEight,
         [](Tresk &f) {
             // The value is stored low byte first as 04 03 02 01. The four bytes behind it keep
             // what kEight had there, which shows that nothing more was written.
             const Variant value(LONG{0x01020304});
             return f.PutVariant(&value, 1, -1);
         },
         1, 4, {0x04, 0x03, 0x02, 0x01, 0x88, 0x77, 0x66, 0x55}},
        {"GetBlock", kEight,
         [](Tresk &f) {
             unsigned char *block = nullptr;
             // GetBlock hands out a pointer instead of filling a buffer, so the bytes are compared
             // at once, before another call on the object.
             const std::int32_t result = f.GetBlock(&block, 8);
             EXPECT_TRUE(block != nullptr && std::memcmp(block, kEight.data(), 8) == 0);
             return result;
         },
         8, 8, kEight},
        {"UnGet after a read", kEight,
         [](Tresk &f) {
             std::int32_t values[2] = {};
             EXPECT_EQ(f.GetLong(values, 2, -1), 2);
             // With -1 the whole of the last read is given back: two longs, so the result is 8
             // bytes and the position returns to 5 GiB.
             return f.UnGet(-1);
         },
         8, 0, kEight},
        {"Flush after a put", zeros,
         [](Tresk &f) {
             EXPECT_EQ(f.PutByte(kEight.data(), 8, -1), 8);
             // Flush reports 0 and leaves the position behind the eight bytes just put, hence a
             // distance of 8.
             return f.Flush();
         },
         0, 8, kEight},
    };
}

TEST_P(LargeNarrowView, TransfersAtTheCurrentPositionWorkAtFiveGiB) {
    for (const CurrentPositionCase &c : CallsAtTheCurrentPosition()) {
        SCOPED_TRACE(c.name);
        // The cases leave different bytes at 5 GiB, so each gets a file of its own.
        const auto big = MakeFile(kSize);
        ASSERT_TRUE(big);
        ASSERT_TRUE(big->Write(kAt, c.before));
        Tresk file;
        ASSERT_NO_FATAL_FAILURE(Bind(file, *big));
        ASSERT_EQ(file.SetPosition64(kAt), 0);
        EXPECT_EQ(c.call(file), c.result);
        EXPECT_TRUE(Clean(file));
        EXPECT_EQ(file.GetPosition64(), kAt + c.moved);
        // The object is closed first, so that what the file holds afterwards includes bytes that
        // were still in the window.
        ASSERT_EQ(file.Close(), 0);
        EXPECT_EQ(big->Read(kAt, c.after.size()), c.after);
        // All the transfers end before kAt + 64, so even the puts leave the size as it was.
        EXPECT_EQ(big->Size(), kSize);
    }
}

// The tests above are parameterized and run only through an instantiation; this one runs each of
// them once on disk and once in memory.
INSTANTIATE_ON_BOTH_BACKINGS(LargeNarrowView);

}  // namespace

// Expand64, Shrink64 and Copy64 across 2^32, within one file and between two objects, compared
// with the same moves on a copy of the files' last bytes. The moves stay near the end of the
// files, so that they stay small.
#include <algorithm>
#include <functional>

#include "LargeFileTest.h"

namespace {

using LargeRestructure = LargeFileTest;

// That is 64 KiB on either side of 2^32. The moves in kMoves reach from 2^32 - 5000 to 2^32 +
// 40001 or act at the end, so the model needs no byte below the tail.
constexpr std::int64_t kTailSize = 128 * kKiB;
constexpr std::int64_t kSize = k2To32 + kTailSize / 2;  // the tail runs across 2^32
constexpr std::int64_t kTailAt = kSize - kTailSize;
constexpr std::int32_t kPut = 0x5A6B7C8D;  // what each object puts before a move

// The last bytes of a file, from `base` to its end; the file holds only holes below them.
struct Tail {
    // Stays fixed through a move: the moves change only bytes at or above it, and the file's size
    // follows from the length of `bytes`.
    std::int64_t base;
    Bytes bytes;

    std::int64_t Size() const { return base + static_cast<std::int64_t>(bytes.size()); }
    // Takes a file offset from base up to and including Size(), which yields the end iterator. An
    // insert, erase or resize of `bytes` may invalidate the result, so the moves below call it
    // afresh for each step.
    auto At(std::int64_t offset) { return bytes.begin() + (offset - base); }
};

// The moves on tails, as the operations make them on files.
std::int64_t Expanded(Tail &tail, std::int64_t at, std::int64_t count) {
    // A negative offset stands for the end, where there is nothing to repeat and the gap is all
    // zeros.
    if (at < 0) at = tail.Size();
    // The gap repeats the bytes that stood at `at`: opening 200 bytes at 2^32 - 100 leaves the
    // same 200 bytes there and again at 2^32 + 100. They are copied out first, because a vector
    // may not insert a range of itself.
    const Bytes gap(tail.At(at), tail.At(std::min(at + count, tail.Size())));
    tail.bytes.insert(tail.At(at), gap.begin(), gap.end());
    // When fewer than count bytes follow `at`, zeros fill the rest of the gap, so the file still
    // grows by exactly count. At the end with count 50, the copied part is empty and 50 zeros are
    // added.
    tail.bytes.insert(tail.At(at + static_cast<std::int64_t>(gap.size())),
                      static_cast<std::size_t>(count) - gap.size(), 0);
    return tail.Size();
}

std::int64_t Shrunk(Tail &tail, std::int64_t at, std::int64_t count) {
    // A negative offset takes the last count bytes; it needs count to be no larger than the tail,
    // or the offset falls below base.
    if (at < 0) at = tail.Size() - count;
    // The upper limit is cut to the end, so a count that reaches too far removes just what is
    // there.
    tail.bytes.erase(tail.At(at), tail.At(std::min(at + count, tail.Size())));
    return tail.Size();
}

std::int64_t Copied(const Tail &source, std::int64_t from, std::int64_t count, Tail &destination,
                    std::int64_t to) {
    // A negative count, or one that passes the end of the source, means everything from `from` on:
    // kSize - 500 with -1 gives 500 bytes. The sum is taken as it stands, so extreme counts must
    // not be passed in.
    if (count < 0 || from + count > source.Size()) count = source.Size() - from;
    // Resolved before the resize below, which would otherwise move the end that a negative `to`
    // refers to.
    if (to < 0) to = destination.Size();
    const auto begin = source.bytes.begin() + (from - source.base);
    // Source and destination may be the same tail, and the resize may then move its storage and
    // leave `begin` dangling. The separate copy also makes overlapping ranges harmless.
    const Bytes moved(begin, begin + count);
    if (to + count > destination.Size()) {
        destination.bytes.resize(static_cast<std::size_t>(to + count - destination.base));
    }
    std::copy(moved.begin(), moved.end(), destination.At(to));
    // Unlike the other two moves this returns the bytes copied after the cut, not a file size.
    return count;
}

// One operation in two forms. Both lambdas must describe the same move with the same arguments,
// since their return values are compared as well as the resulting bytes.
struct Move {
    const char *what;
    std::function<std::int64_t(Tresk &file, Tresk &other)> call;
    std::function<std::int64_t(Tail &file, Tail &other)> model;
};

// A null object keeps the copy within one file. With another object, the last argument of Copy64
// gives the direction: the rows with 0 are modelled from f to o, those with 1 from o to f.
const Move kMoves[] = {
    {"Expand64 across 2^32", [](Tresk &f, Tresk &) { return f.Expand64(k2To32 - 100, 200); },
     [](Tail &f, Tail &) { return Expanded(f, k2To32 - 100, 200); }},
    {"Expand64 above 2^32", [](Tresk &f, Tresk &) { return f.Expand64(k2To32 + 10, 300); },
     [](Tail &f, Tail &) { return Expanded(f, k2To32 + 10, 300); }},
    {"Expand64 at the end", [](Tresk &f, Tresk &) { return f.Expand64(-1, 50); },
     [](Tail &f, Tail &) { return Expanded(f, -1, 50); }},
    {"Shrink64 across 2^32", [](Tresk &f, Tresk &) { return f.Shrink64(k2To32 - 100, 200); },
     [](Tail &f, Tail &) { return Shrunk(f, k2To32 - 100, 200); }},
    {"Shrink64 above 2^32", [](Tresk &f, Tresk &) { return f.Shrink64(k2To32 + 10, 300); },
     [](Tail &f, Tail &) { return Shrunk(f, k2To32 + 10, 300); }},
    {"Shrink64 of the last bytes", [](Tresk &f, Tresk &) { return f.Shrink64(-1, 1000); },
     [](Tail &f, Tail &) { return Shrunk(f, -1, 1000); }},
    {"Copy64 upwards across 2^32",
     [](Tresk &f, Tresk &) { return f.Copy64(nullptr, k2To32 - 5000, 3000, k2To32 + 1000, 0); },
     [](Tail &f, Tail &) { return Copied(f, k2To32 - 5000, 3000, f, k2To32 + 1000); }},
    {"Copy64 downwards across 2^32",
     [](Tresk &f, Tresk &) { return f.Copy64(nullptr, k2To32 + 2000, 4000, k2To32 - 3000, 0); },
     [](Tail &f, Tail &) { return Copied(f, k2To32 + 2000, 4000, f, k2To32 - 3000); }},
    {"Copy64 past the end",
     [](Tresk &f, Tresk &) { return f.Copy64(nullptr, k2To32 - 10, 20, -1, 0); },
     [](Tail &f, Tail &) { return Copied(f, k2To32 - 10, 20, f, -1); }},
    {"Copy64 of the rest",
     [](Tresk &f, Tresk &) { return f.Copy64(nullptr, kSize - 500, -1, k2To32 - 250, 0); },
     [](Tail &f, Tail &) { return Copied(f, kSize - 500, -1, f, k2To32 - 250); }},
    {"Copy64 out of this object",
     [](Tresk &f, Tresk &o) { return f.Copy64(&o, k2To32 - 8, 16, k2To32 + 100, 0); },
     [](Tail &f, Tail &o) { return Copied(f, k2To32 - 8, 16, o, k2To32 + 100); }},
    {"Copy64 into this object",
     [](Tresk &f, Tresk &o) { return f.Copy64(&o, k2To32 - 8, 16, k2To32 - 4, 1); },
     [](Tail &f, Tail &o) { return Copied(o, k2To32 - 8, 16, f, k2To32 - 4); }},
    {"Copy64 onto the end of the other object",
     [](Tresk &f, Tresk &o) { return f.Copy64(&o, k2To32 + 1, 40000, -1, 0); },
     [](Tail &f, Tail &o) { return Copied(f, k2To32 + 1, 40000, o, -1); }},
    {"Copy64 of the rest of the other object",
     [](Tresk &f, Tresk &o) { return f.Copy64(&o, kSize - 64, -1, k2To32, 1); },
     [](Tail &f, Tail &o) { return Copied(o, kSize - 64, -1, f, k2To32); }},
};

// Each object has put a value at the cursor before the move, which has to write it back first.
TEST_P(LargeRestructure, MovesAcrossTwoTo32MatchTheModel) {
    // The put covers 2^32 + 7 to 2^32 + 10, so several moves cut through or carry it. Expand64 at
    // 2^32 + 10, for one, begins at its last byte, and would repeat the old byte if the put were
    // still pending.
    constexpr std::int64_t kFileAt = k2To32 + 7;  // where the objects stand during a move
    constexpr std::int64_t kOtherAt = k2To32 + 9;
    const auto putInto = [](Tail &tail, std::int64_t at) {
        const Bytes bytes = BytesOf(kPut);
        std::copy(bytes.begin(), bytes.end(), tail.At(at));
    };
    const Bytes pattern = PatternBytes(kTailSize);
    for (const Move &move : kMoves) {
        SCOPED_TRACE(move.what);
        Tail tail{kTailAt, pattern};
        // The reversed pattern lets bytes taken from the wrong object show up in the comparison.
        Tail otherTail{kTailAt, Bytes(pattern.rbegin(), pattern.rend())};
        // Both files are made anew for each move, so that a wrong result does not carry into the
        // next one.
        const auto big = MakeFile(kSize);
        const auto other = MakeFile(kSize);
        ASSERT_TRUE(big && other);
        ASSERT_TRUE(big->Write(tail.base, tail.bytes));
        ASSERT_TRUE(other->Write(otherTail.base, otherTail.bytes));
        Tresk file;
        Tresk otherFile;
        ASSERT_NO_FATAL_FAILURE(Bind(file, *big));
        ASSERT_NO_FATAL_FAILURE(Bind(otherFile, *other));
        ASSERT_EQ(file.SetPosition64(kFileAt), 0);
        ASSERT_EQ(otherFile.SetPosition64(kOtherAt), 0);
        ASSERT_EQ(file.PutLong(&kPut, 1, -1), 1);
        ASSERT_EQ(otherFile.PutLong(&kPut, 1, -1), 1);
        // The model must receive the same puts before its move runs; otherwise it would move the
        // old pattern bytes.
        putInto(tail, kFileAt);
        putInto(otherTail, kOtherAt);

        // The two sides share no state, so it does not matter which of them is evaluated first.
        EXPECT_EQ(move.call(file, otherFile), move.model(tail, otherTail));
        EXPECT_TRUE(Clean(file));
        // The position is the one the put left, 2^32 + 11, even where the move removed or shifted
        // the bytes around it.
        EXPECT_EQ(file.GetPosition64(), kFileAt + 4);
        EXPECT_EQ(otherFile.GetPosition64(), kOtherAt + 4);
        // Both objects are closed before the files are compared, so the checks below see the files
        // as the objects finally leave them.
        ASSERT_EQ(file.Close(), 0);
        ASSERT_EQ(otherFile.Close(), 0);
        EXPECT_EQ(big->Size(), tail.Size());
        EXPECT_EQ(other->Size(), otherTail.Size());
        EXPECT_TRUE(big->Read(tail.base, tail.bytes.size()) == tail.bytes);
        EXPECT_TRUE(other->Read(otherTail.base, otherTail.bytes.size()) == otherTail.bytes);
    }
}

// Sizes and offsets at the far end of the 64-bit range are refused -1 / 87 as the namesakes
// refuse theirs, without a sum that overflows, and the file stays as it was. Within one file a
// block as given that reaches the other range overlaps it.
TEST_P(LargeRestructure, ExtremeSizesAreRefusedAndChangeNothing) {
    // From here a size of INT64_MAX cannot be added to an offset: kEnd - 1 plus 2^63 - 1 is beyond
    // the 64-bit range.
    constexpr std::int64_t kEnd = 5 * kGiB + 100;
    const struct {
        const char *what;
        std::function<std::int64_t(Tresk &)> call;
    } calls[] = {
        {"Expand64 by the largest size", [](Tresk &f) { return f.Expand64(k2To32, INT64_MAX); }},
        {"Expand64 of the end by the largest size",
         [](Tresk &f) { return f.Expand64(-1, INT64_MAX); }},
        {"Copy64 to the largest offset",
         [](Tresk &f) { return f.Copy64(nullptr, 0, 16, INT64_MAX, 0); }},
        {"Copy64 from the largest offset",
         [](Tresk &f) { return f.Copy64(nullptr, INT64_MAX, 16, 0, 0); }},
        {"Copy64 of the largest size onto the end",
         [](Tresk &f) { return f.Copy64(nullptr, kEnd - 1, INT64_MAX, -1, 0); }},
        {"Copy64 of the largest size to a lower offset",
         [](Tresk &f) { return f.Copy64(nullptr, kEnd - 50, INT64_MAX, k2To32, 0); }},
    };
    const Bytes tail = PatternBytes(100);
    for (const auto &c : calls) {
        SCOPED_TRACE(c.what);
        const auto big = MakeFile(kEnd);
        ASSERT_TRUE(big);
        ASSERT_TRUE(big->Write(kEnd - 100, tail));
        Tresk file;
        ASSERT_NO_FATAL_FAILURE(Bind(file, *big));
        // The result is kept first, so that GetFailure and GetError are asked about this call
        // alone.
        const std::int64_t result = c.call(file);
        EXPECT_EQ(result, ZVX_FAILURE_INTERNAL);
        EXPECT_EQ(file.GetFailure(), ZVX_FAILURE_INTERNAL);
        EXPECT_EQ(file.GetError(), static_cast<std::int32_t>(ERROR_INVALID_PARAMETER));
        ASSERT_EQ(file.Close(), 0);
        EXPECT_EQ(big->Size(), kEnd);
        EXPECT_EQ(big->Read(kEnd - 100, 100), tail);
    }
}

// A TEST_P runs only through an instantiation of its suite, so the tests above depend on this
// line.
INSTANTIATE_ON_BOTH_BACKINGS(LargeRestructure);

}  // namespace

// The failures of PutVariant and GetVariant: what cannot be stored or read, the failures of the
// reads and writes underneath, and of OLE Automation. A failure writes nothing, and a failed read
// leaves the position where the read began.
#include <functional>
#include <string>

#include "VariantTest.h"

namespace {

using EngineVariantFailure = VariantTest;

// Feeds PutVariant, PutVar and GetVariant with arguments, files and system calls that must fail,
// and checks the exact failure class and error code through FailedWith. Most tests walk a table
// whose functions build a fresh VARIANT for each case, then check what the failure left behind:
// the file's bytes, the position and the caller's VARIANT. A refused or failed read normally
// leaves the position where it began; a cut string record is the exception and leaves it at the
// end of the file. Faults in system calls are planned only after the file is open, so that they
// hit the call under test.
struct RefusedCase {
    const char *name;
    // Called again when a test needs a second, equal VARIANT to compare with. The box gives cases
    // that are references something to point at.
    std::function<VARIANT(VariantBox &)> make;
    // -1 asks for all values the VARIANT describes.
    std::int32_t count;
    // VT_VARIANT takes the type from the VARIANT itself. Only the read tests use this field; the
    // write test ignores it.
    std::int32_t dataType = VT_VARIANT;
};

// The VARIANT is passed by value, but parray still points to the same descriptor, so the flag
// reaches the caller's array. parray must not be null.
VARIANT FixedSize(VARIANT v) {
    v.parray->fFeatures |= FADF_FIXEDSIZE;
    return v;
}

// Each case must be refused before the first byte is stored, even when its leading values could be
// written.
TEST_F(EngineVariantFailure, PutVariantRefusesWhatCannotBeStored) {
    const RefusedCase cases[] = {
        {"VT_EMPTY", [](VariantBox &) { return Value(VT_EMPTY, 0); }, -1},
        {"VT_NULL", [](VariantBox &) { return Value(VT_NULL, 0); }, -1},
        {"VT_DISPATCH", [](VariantBox &) { return Value(VT_DISPATCH, 0); }, -1},
        {"VT_ERROR", [](VariantBox &) { return Value(VT_ERROR, 0); }, -1},
        {"VT_UNKNOWN", [](VariantBox &) { return Value(VT_UNKNOWN, 0); }, -1},
        {"VT_I8", [](VariantBox &) { return Value(VT_I8, 0); }, -1},
        {"VT_UI8", [](VariantBox &) { return Value(VT_UI8, 0); }, -1},
        {"type 24", [](VariantBox &) { return Value(VT_VOID, 0); }, -1},
        {"VARIANT by reference",
         [](VariantBox &box) {
             // The pointer is set to a real VARIANT, so the refusal is due to the type and not to
             // a missing target.
             VARIANT v = ReferenceToNothing(VT_VARIANT);
             v.pvarVal = &box.Root();
             return v;
         },
         -1},
        {"VT_I8 array", [](VariantBox &) { return Array(VT_I8, {1}); }, -1},
        {"two dimensions", [](VariantBox &) { return TwoDimensional(VT_I4); }, -1},
        {"VARIANTs with two dimensions",
         [](VariantBox &) {
             // The leading VT_I4 is storable by itself. The empty file afterwards shows that the
             // whole array is checked before its 4 bytes are written.
             return Variants({Value(VT_I4, 1), TwoDimensional(VT_I2)});
         },
         -1},
        {"VARIANTs with a VT_I8", [](VariantBox &) { return Variants({Value(VT_I8, 1)}); }, -1},
        {"count 0", [](VariantBox &) { return Value(VT_I4, 1); }, 0},
        {"two values of a scalar", [](VariantBox &) { return Value(VT_I4, 1); }, 2},
        {"four of three shorts",
         [](VariantBox &) {
             // A count may not exceed the elements: 4 of 3 fails outright instead of storing the
             // three that exist.
             return Array(VT_I2, {1, 2, 3});
         },
         4},
        {"three of two VARIANTs",
         [](VariantBox &) {
             // The same limit holds for an array of VARIANTs, although both of its values could be
             // stored.
             return Variants({Value(VT_UI1, 5), String(u"ab")});
         },
         3},
        {"missing array", [](VariantBox &) { return NullArray(VT_I4); }, -1},
        {"three of a missing array", [](VariantBox &) { return NullArray(VT_I4); }, 3},
        {"missing VARIANTs", [](VariantBox &) { return NullArray(VT_VARIANT); }, 2},
        {"array without elements", [](VariantBox &) { return EmptyArray(VT_I2); }, -1},
        {"VARIANTs holding arrays without elements",
         [](VariantBox &) {
             // Neither inner array has an element, so the total is zero values, which is refused
             // just as a count of 0 is.
             return Variants({NullArray(VT_I2), EmptyArray(VT_BSTR)});
         },
         -1},
        {"array by reference to nothing",
         [](VariantBox &) { return ReferenceToNothing(VT_ARRAY | VT_I2); }, -1},
        {"VT_I4 by reference to nothing", [](VariantBox &) { return ReferenceToNothing(VT_I4); },
         -1},
        {"VT_DECIMAL by reference to nothing",
         [](VariantBox &) { return ReferenceToNothing(VT_DECIMAL); }, -1},
    };
    for (const RefusedCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = MakeFile("refused.bin", {});
        Tresk file;
        InitializeAndOpen(file, path);
        VariantBox box;
        // Kept outside the box while the call runs, because the VARIANT may point at the box's own
        // root.
        const VARIANT v = c.make(box);
        EXPECT_TRUE(FailedWith(file, file.PutVariant(&v, c.count, 0), ZVX_FAILURE_INTERNAL,
                               ERROR_INVALID_PARAMETER));
        EXPECT_EQ(file.GetTransfer(), 0);
        ASSERT_EQ(file.Close(), 0);
        // Measured after Close, so bytes still waiting in the buffer would show up here too.
        EXPECT_EQ(SizeOnDisk(path), 0);
        // The box takes over the arrays and strings made for the case. A reference owns nothing,
        // and storing the VARIANT by reference would make the root point at itself.
        if (!(v.vt & VT_BYREF)) box.Set(v);
    }
    Tresk file;
    InitializeAndOpen(file, MakeFile("refused.bin", {}));
    EXPECT_TRUE(FailedWith(file, file.PutVariant(nullptr, -1, 0), ZVX_FAILURE_INTERNAL,
                           ERROR_INVALID_PARAMETER));
}

// The data type must agree with the VARIANT's type in kind, not only in width. The last argument
// of PutVar selects the byte order, 1 for big-endian.
TEST_F(EngineVariantFailure, PutVarTakesOnlyCompatibleDataTypes) {
    const std::string path = MakeFile("typed.bin", {});
    VariantProbe file;
    InitializeAndOpen(file, path);
    VariantBox i4(Value(VT_I4, 1));
    // The bits of 1.0f. A VT_R4 is 4 bytes wide like a VT_I4, so a check of the width alone would
    // let it through.
    VariantBox r4(Value(VT_R4, 0x3F800000));
    VariantBox longs(Array(VT_I4, {2, 3}));
    EXPECT_EQ(file.PutVar(0, &i4.Root(), -1, VT_UI4, 0), 1);
    // Position -1 goes on behind the first long, and the result counts the two elements, not their
    // 8 bytes.
    EXPECT_EQ(file.PutVar(-1, &longs.Root(), -1, VT_INT, 1), 2);
    EXPECT_TRUE(FailedWith(file, file.PutVar(-1, &r4.Root(), -1, VT_I4, 0), ZVX_FAILURE_INTERNAL,
                           ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(FailedWith(file, file.PutVar(-1, &i4.Root(), -1, VT_ARRAY | VT_I4, 0),
                           ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER));
    ASSERT_EQ(file.Close(), 0);
    // 4 little-endian bytes, then 8 big-endian ones; the two refused calls between them and Close
    // added nothing.
    EXPECT_EQ(ReadWholeFile(path), Hex("01 00 00 00 00 00 00 02 00 00 00 03"));
}

// A refusal must leave both the position and the caller's VARIANT as they were, so each case is
// built twice and compared.
TEST_F(EngineVariantFailure, GetVariantRefusesWhatCannotBeRead) {
    // In the last two rows 0x20000000 longs of 4 bytes and 0x08000000 decimals of 16 bytes both
    // make 2^31 bytes, one more than a std::int32_t can hold. The size must be refused without
    // creating an array, as the VARIANT has to stay unchanged.
    const RefusedCase cases[] = {
        {"count 0", [](VariantBox &) { return Value(VT_I4, 7); }, 0},
        {"VT_ARRAY data type", [](VariantBox &) { return Value(VT_I4, 7); }, -1, VT_ARRAY | VT_I4},
        {"VT_BYREF data type", [](VariantBox &) { return Value(VT_I4, 7); }, -1, VT_BYREF | VT_I4},
        {"VT_EMPTY described by itself", [](VariantBox &) { return Value(VT_EMPTY, 0); }, -1},
        {"VT_EMPTY read as VT_I8", [](VariantBox &) { return Value(VT_EMPTY, 0); }, -1, VT_I8},
        {"VT_EMPTY read as VT_ERROR", [](VariantBox &) { return Value(VT_EMPTY, 0); }, -1,
         VT_ERROR},
        {"VT_I8 described by itself", [](VariantBox &) { return Value(VT_I8, 7); }, -1},
        {"VT_I2 by reference read as VT_I4",
         [](VariantBox &box) { return box.Ref(Value(VT_I2, 7)); }, -1, VT_I4},
        {"VT_I4 array read as VT_R8", [](VariantBox &) { return Array(VT_I4, {7}); }, -1, VT_R8},
        {"two dimensions", [](VariantBox &) { return TwoDimensional(VT_I4); }, -1},
        {"VARIANTs with two dimensions",
         [](VariantBox &) {
             return Variants({Value(VT_I4, 7), TwoDimensional(VT_I2)});
         },
         -1},
        {"three of two VARIANTs",
         [](VariantBox &) {
             // Three longs would need 12 bytes and 13 remain after position 3, so the file is long
             // enough and the count alone is at fault.
             return Variants({Value(VT_I4, 7), Value(VT_I4, 7)});
         },
         3},
        {"two values of a scalar", [](VariantBox &) { return Value(VT_I4, 7); }, 2},
        {"a fixed-size array enlarged",
         [](VariantBox &) {
             // Five values need an array of two to grow, which FADF_FIXEDSIZE forbids.
             return FixedSize(Array(VT_I4, {7, 7}));
         },
         5},
        {"a fixed-size array without elements enlarged",
         [](VariantBox &) { return FixedSize(EmptyArray(VT_I4)); }, 1},
        {"missing array, all values", [](VariantBox &) { return NullArray(VT_I2); }, -1},
        {"missing VARIANTs", [](VariantBox &) { return NullArray(VT_VARIANT); }, 3},
        {"array without elements, all values", [](VariantBox &) { return EmptyArray(VT_I2); }, -1},
        {"VARIANTs without elements, all values",
         [](VariantBox &) { return EmptyArray(VT_VARIANT); }, -1},
        {"VARIANTs holding arrays without elements",
         [](VariantBox &) {
             return Variants({NullArray(VT_I2), EmptyArray(VT_BSTR)});
         },
         -1},
        {"array by reference to nothing",
         [](VariantBox &) { return ReferenceToNothing(VT_ARRAY | VT_I2); }, 3},
        {"2^31 bytes of longs", [](VariantBox &) { return NullArray(VT_I4); }, 0x20000000},
        {"2^31 bytes of decimals", [](VariantBox &) { return NullArray(VT_DECIMAL); }, 0x08000000},
    };
    for (const RefusedCase &c : cases) {
        SCOPED_TRACE(c.name);
        Tresk file;
        OpenWith(file, PatternBytes(16));
        // A start other than 0 tells a position that was kept from one that was reset.
        ASSERT_EQ(file.SetPosition(3), 0);
        VariantBox box;
        // The case is built first and stored second, so a VARIANT made with box.Ref refers to a
        // value held by the same box.
        box.Set(c.make(box));
        EXPECT_TRUE(FailedWith(file, file.GetVariant(&box.Root(), c.count, -1, c.dataType),
                               ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER));
        EXPECT_EQ(file.GetPosition(), 3);
        // Needs a box of its own, because the first one may have been altered by the read.
        VariantBox unchanged;
        unchanged.Set(c.make(unchanged));
        EXPECT_TRUE(SameValues(unchanged.Root(), box.Root()));
    }
    Tresk file;
    OpenWith(file, PatternBytes(16));
    EXPECT_TRUE(FailedWith(file, file.GetVariant(nullptr, -1, 0), ZVX_FAILURE_INTERNAL,
                           ERROR_INVALID_PARAMETER));
}

// The engine checks a reference before it writes through it; the whole read is given back, a
// read of one piece and a read run by run alike.
TEST_F(EngineVariantFailure, ScalarReferencesToNothingAreInvalidParameters) {
    const struct {
        const char *name;
        std::function<VARIANT()> make;
    } cases[] = {
        {"VT_I4", [] { return ReferenceToNothing(VT_I4); }},
        {"VT_DECIMAL", [] { return ReferenceToNothing(VT_DECIMAL); }},
        {"VT_UI1 after a long",
         [] {
             // The long before the reference is readable, so the null pointer is met only at the
             // second value.
             return Variants({Value(VT_I4, 0), ReferenceToNothing(VT_UI1)});
         }},
        {"VT_I2 after a string",
         [] {
             // The string makes this a read run by run: its 6-byte record comes first, then the
             // short that has nowhere to go.
             return Variants({String(u""), ReferenceToNothing(VT_I2)});
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Tresk file;
        // From position 2 the bytes form a whole string record, count 1 and the unit "a", with 20
        // more behind it. Even the 16 bytes of a decimal are there, so no case can fail for lack
        // of data.
        OpenWith(file, Hex("77 77 01 00 00 00 61 00") + PatternBytes(20));
        VariantBox box(c.make());
        EXPECT_TRUE(FailedWith(file, file.GetVariant(&box.Root(), -1, 2), ZVX_FAILURE_INTERNAL,
                               ERROR_INVALID_PARAMETER));
        // Also holds for the case whose string came first, where 6 bytes precede the bad
        // reference.
        EXPECT_EQ(file.GetPosition(), 2);
    }
}

TEST_F(EngineVariantFailure, StringReferencesToNothingAreInvalidParameters) {
    const std::string path = MakeFile("data.bin", Hex("01 00 00 00 61 00"));
    Tresk file;
    InitializeAndOpen(file, path);
    // Passed directly without a box, since a reference to nothing has no memory to release.
    VARIANT v = ReferenceToNothing(VT_BSTR);
    EXPECT_TRUE(FailedWith(file, file.PutVariant(&v, -1, 0), ZVX_FAILURE_INTERNAL,
                           ERROR_INVALID_PARAMETER));
    // The file holds a complete record at 0, so only the missing target can make this fail.
    EXPECT_TRUE(FailedWith(file, file.GetVariant(&v, -1, 0), ZVX_FAILURE_INTERNAL,
                           ERROR_INVALID_PARAMETER));
    EXPECT_EQ(file.GetPosition(), 0);
    ASSERT_EQ(file.Close(), 0);
    // Identical bytes show that the refused PutVariant did not touch the existing record.
    EXPECT_EQ(ReadWholeFile(path), Hex("01 00 00 00 61 00"));
}

// Asked for all values, a string array without elements has nothing to read.
TEST_F(EngineVariantFailure, StringArraysWithoutElementsHaveNothingToRead) {
    const RefusedCase cases[] = {
        {"strings", [](VariantBox &) { return EmptyArray(VT_BSTR); }, -1},
        {"VARIANTs read as strings", [](VariantBox &) { return EmptyArray(VT_VARIANT); }, -1,
         VT_BSTR},
    };
    for (const RefusedCase &c : cases) {
        SCOPED_TRACE(c.name);
        Tresk file;
        // One whole record is available, so the refusal comes from the array having no elements
        // and not from the file.
        OpenWith(file, Hex("01 00 00 00 61 00"));
        VariantBox box;
        box.Set(c.make(box));
        EXPECT_TRUE(FailedWith(file, file.GetVariant(&box.Root(), c.count, 0, c.dataType),
                               ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER));
        EXPECT_EQ(file.GetPosition(), 0);
    }
}

// A string record that the file does not hold whole cannot be read; the read is given back.
TEST_F(EngineVariantFailure, ACutStringRecordIsInvalidData) {
    const struct {
        const char *name;
        std::function<VARIANT()> make;
        const char *stored;
    } cases[] = {
        {"a byte, then a cut string",
         [] {
             // The byte takes 05, then the record announces 0x0a = 10 units and only one follows.
             return Variants({Value(VT_UI1, 7), String(u"z")});
         },
         "05 0a 00 00 00 61 00"},
        {"strings, the second cut",
         [] {
             // The first record is whole with one unit; the second announces 5 units and holds
             // one.
             return StringArray({u"x", u"y"});
         },
         "01 00 00 00 61 00 05 00 00 00 62 00"},
        {"a cut string", [] { return String(u"z"); }, "0a 00 00 00 61 00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Tresk file;
        OpenWith(file, Hex("77") + Hex(c.stored));
        VariantBox box(c.make());
        // The leading 77 makes the read start at 1. For the single cut string the file is 1 + 6 =
        // 7 bytes long, and the position ends at 7, not back at 1.
        EXPECT_TRUE(FailedWith(file, file.GetVariant(&box.Root(), -1, 1), ZVX_FAILURE_INTERNAL,
                               ERROR_INVALID_DATA));
        // A failure of the run read leaves the position where the failing text read left it:
        // past the units it found.
        EXPECT_EQ(file.GetPosition(), file.GetSize());
    }
}

// Failures of the element and text reads underneath reach the caller unchanged, for numbers and
// for strings alike.
TEST_F(EngineVariantFailure, ReadFailuresPassUnchanged) {
    // A number, a string and a mix of both, so that the same failures are seen through each kind
    // of read.
    const std::function<VARIANT()> shapes[] = {
        [] { return Value(VT_I4, 0); },
        [] { return String(u"z"); },
        [] {
            return Variants({String(u"z"), Value(VT_I4, 0)});
        },
    };
    // A 6-byte string record followed by a 4-byte long, 10 bytes in all: enough for each shape, so
    // a failure below has no other cause than the one its block sets up.
    const Bytes stored = Hex("01 00 00 00 61 00 02 00 00 00");
    for (const auto &make : shapes) {
        VariantBox box(make());
        SCOPED_TRACE("type " + std::to_string(box.Root().vt));
        {
            SCOPED_TRACE("beyond the end");
            Tresk file;
            OpenWith(file, stored);
            // Position 11 lies one past the end at 10.
            EXPECT_TRUE(FailedWith(file, file.GetVariant(&box.Root(), -1, 11), ZVX_FAILURE_INTERNAL,
                                   ERROR_INVALID_PARAMETER));
        }
        {
            SCOPED_TRACE("no read access");
            Tresk file;
            InitializeAndOpen(file, MakeFile("data.bin", stored), ZVX_MODE_WRITE | ZVX_MODE_CLOSE);
            EXPECT_TRUE(FailedWith(file, file.GetVariant(&box.Root(), -1, 0), ZVX_FAILURE_INTERNAL,
                                   ERROR_INVALID_ACCESS));
        }
        {
            SCOPED_TRACE("no file");
            Tresk file;
            // Initialized but never opened, so there is no handle to read from.
            ASSERT_EQ(file.Initialize(ZVX_MODE_RDWR, 64), 0);
            EXPECT_TRUE(FailedWith(file, file.GetVariant(&box.Root(), -1, -1), ZVX_FAILURE_INTERNAL,
                                   ERROR_INVALID_HANDLE));
        }
        {
            SCOPED_TRACE("the system read fails");
            Tresk file;
            OpenWith(file, stored);
            // Set up after the file is open, so that call 1 is counted from here. The plan ends
            // with the block and does not reach the next shape.
            faultplan::Scope plan;
            ASSERT_TRUE(faultplan::FailCall(Service::ReadFile, 1, ERROR_IO_DEVICE));
            // A failed system call is reported as a read failure with the system's own error,
            // unlike the engine's refusals above, which are internal failures.
            EXPECT_TRUE(FailedWith(file, file.GetVariant(&box.Root(), -1, 0), ZVX_FAILURE_READ,
                                   ERROR_IO_DEVICE));
        }
        // One box went through all four failures, so this single comparison covers them together.
        VariantBox unchanged(make());
        EXPECT_TRUE(SameValues(unchanged.Root(), box.Root()));
    }
}

// The mixed array makes PutVariant handle a number and a string; no failure may leave part of
// either in the file.
TEST_F(EngineVariantFailure, WriteFailuresPassUnchanged) {
    VariantBox box(Variants({Value(VT_I4, 1), String(u"ab")}));
    {
        const std::string path = MakeFile("data.bin", PatternBytes(4));
        Tresk file;
        InitializeAndOpen(file, path);
        // The file ends at 4, so a write at 5 would leave a gap and is refused.
        EXPECT_TRUE(FailedWith(file, file.PutVariant(&box.Root(), -1, 5), ZVX_FAILURE_INTERNAL,
                               ERROR_INVALID_PARAMETER));
        ASSERT_EQ(file.Close(), 0);
        EXPECT_EQ(ReadWholeFile(path), PatternBytes(4));
    }
    {
        Tresk file;
        InitializeAndOpen(file, MakeFile("data.bin", {}), ZVX_MODE_READ | ZVX_MODE_CLOSE);
        EXPECT_TRUE(FailedWith(file, file.PutVariant(&box.Root(), -1, 0), ZVX_FAILURE_INTERNAL,
                               ERROR_INVALID_ACCESS));
    }
    {
        Tresk file;
        ASSERT_EQ(file.Initialize(ZVX_MODE_RDWR, 64), 0);
        EXPECT_TRUE(FailedWith(file, file.PutVariant(&box.Root(), -1, 0), ZVX_FAILURE_INTERNAL,
                               ERROR_INVALID_HANDLE));
    }
    {
        Tresk file;
        InitializeAndOpen(file, MakeFile("data.bin", {}));
        // With no active buffer the bytes go to the system during PutVariant itself. Buffered, the
        // write could succeed and the planned fault would strike only later.
        ASSERT_EQ(file.SetActiveBufferSize(0), 0);
        faultplan::Scope plan;
        // Fails the first WriteFile after the plan begins, which is the one PutVariant makes.
        ASSERT_TRUE(faultplan::FailCall(Service::WriteFile, 1, ERROR_DISK_FULL));
        EXPECT_TRUE(FailedWith(file, file.PutVariant(&box.Root(), -1, 0), ZVX_FAILURE_WRITE,
                               ERROR_DISK_FULL));
    }
}

// A failure of an OLE Automation function is recorded with its HRESULT; the read is given back.
TEST_F(EngineVariantFailure, OleAutomationFailuresCarryTheirResult) {
    const struct {
        const char *name;
        std::function<VARIANT()> make;
    } cases[] = {
        {"a locked array cannot grow",
         [] {
             // Two elements for the five asked below, so the read has to enlarge the array.
             return Array(VT_I4, {7, 7});
         }},
        {"a locked array without elements cannot be replaced", [] { return EmptyArray(VT_I4); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Tresk file;
        // Five longs from position 2 need 20 of the 38 bytes left, so the file is not what stops
        // the read.
        OpenWith(file, PatternBytes(40));
        VariantBox box(c.make());
        // Remembered so that the test can tell whether the read put another array in its place.
        SAFEARRAY *array = box.Root().parray;
        // OLE Automation refuses to resize or destroy an array while its lock count is above zero.
        ASSERT_EQ(SafeArrayLock(array), S_OK);
        // The error slot carries the HRESULT itself here, not a Win32 error code.
        EXPECT_TRUE(FailedWith(file, file.GetVariant(&box.Root(), 5, 2), ZVX_FAILURE_INTERNAL,
                               DISP_E_ARRAYISLOCKED));
        EXPECT_EQ(file.GetPosition(), 2);
        EXPECT_EQ(box.Root().parray, array);
        // Must come before the box goes out of scope, because a locked array cannot be destroyed
        // and would leak.
        EXPECT_EQ(SafeArrayUnlock(array), S_OK);
    }
}

}  // namespace

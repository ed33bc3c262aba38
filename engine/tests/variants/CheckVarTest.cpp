// CheckVar: the type, number of values, stored size and runs of a VARIANT.
#include <climits>
#include <functional>
#include <string>

#include "VariantTest.h"

namespace {

using EngineVariantCheck = VariantTest;

struct Description {
    // The type shared by all the values counted, or VT_VARIANT when they differ.
    std::int32_t result;
    // Bytes the values take when stored, or -1 when a read includes strings, whose lengths are
    // known only once they have been read.
    std::int32_t size;
    std::int32_t count;
    RunShape runs;
};

// CheckVar with a run list; `count` is the number of values wanted.
Description Describe(VariantProbe &probe, const VARIANT &v, std::int32_t count,
                     std::int32_t dataType = VT_VARIANT, int reading = 0, int resizable = 0) {
    // The list is new for each call, so the shape returned holds nothing from an earlier one. The
    // count is a copy: it goes in as the number wanted, -1 for all, and comes back in the
    // Description as the number found.
    Runs runs;
    std::int32_t size = 0;
    const std::int32_t result =
        probe.CheckVar(&v, &size, &count, dataType, reading, resizable, &runs);
    return {result, size, count, ShapeOfRuns(runs)};
}

void ExpectDescription(const Description &actual, const Description &expected) {
    EXPECT_EQ(actual.result, expected.result);
    EXPECT_EQ(actual.size, expected.size);
    EXPECT_EQ(actual.count, expected.count);
    EXPECT_EQ(actual.runs, expected.runs);
}

// The two calls differ in size alone. A write knows the string's length and a read does not, while
// the type, the count and the runs are the same for both.
TEST_F(EngineVariantCheck, ListsTheRunsOfAnArrayOfVariantsInStoredOrder) {
    VariantProbe probe;
    VariantBox box(Variants({Value(VT_I2, 1), Array(VT_R8, {1, 2, 3, 4}), String(u"a")}));
    const RunShape runs = {{VT_I2, 1}, {VT_R8, 4}, {VT_BSTR, 1}};
    // The short takes 2 bytes, the four doubles 4 * 8 = 32 and the string 4 + 2 = 6. The count is
    // 1 + 4 + 1 = 6 values, as each array element counts by itself.
    ExpectDescription(Describe(probe, box.Root(), -1), {VT_VARIANT, 2 + 32 + 6, 6, runs});
    ExpectDescription(Describe(probe, box.Root(), -1, VT_VARIANT, 1, 1), {VT_VARIANT, -1, 6, runs});
    EXPECT_TRUE(Clean(probe));
}

TEST_F(EngineVariantCheck, StringsToBeReadHaveNoSizeYet) {
    const struct {
        const char *name;
        std::function<VARIANT()> make;
        // Stored strings take 4 bytes for the count of units and 2 per unit, so "ab" takes 8. A
        // null string still takes the 4 bytes of its count.
        std::int32_t writtenSize;
    } cases[] = {
        {"string", [] { return String(u"ab"); }, 8},
        {"null string", [] { return NullString(); }, 4},
        {"string array",
         [] {
             // "a" takes 6 bytes, the missing string 4 and "xyz" 4 + 3 * 2 = 10.
             return StringArray({u"a", std::nullopt, u"xyz"});
         },
         6 + 4 + 10},
        {"string among VARIANTs",
         [] {
             // The long takes 4 bytes and the empty string 4 for its count. One string is enough
             // to leave the whole read without a size, even though the long's part is known.
             return Variants({Value(VT_I4, 1), String(u"")});
         },
         8},
    };
    VariantProbe probe;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        VariantBox box(c.make());
        EXPECT_EQ(Describe(probe, box.Root(), -1).size, c.writtenSize);
        EXPECT_EQ(Describe(probe, box.Root(), -1, VT_VARIANT, 1, 0).size, -1);
        EXPECT_EQ(Describe(probe, box.Root(), -1, VT_VARIANT, 1, 1).size, -1);
    }
}

// A read measures no string: the reference of a by-reference string is not even followed.
TEST_F(EngineVariantCheck, AReadMeasuresNoString) {
    VariantProbe probe;
    VARIANT reference;
    VariantInit(&reference);
    reference.vt = VT_BYREF | VT_BSTR;
    // A walk that followed this pointer to measure the string would have nothing to read. The
    // description comes back complete, with one value and one run, because the type alone is
    // enough for a read.
    reference.pbstrVal = nullptr;
    ExpectDescription(Describe(probe, reference, -1, VT_VARIANT, 1, 1),
                      {VT_BSTR, -1, 1, {{VT_BSTR, 1}}});
}

TEST_F(EngineVariantCheck, WalksPassByElementsWithoutValues) {
    VariantProbe probe;
    VariantBox box(Variants({Value(VT_I4, 1), NullArray(VT_I2), EmptyArray(VT_BSTR),
                             EmptyArray(VT_VARIANT), NullArray(VT_VARIANT), Value(VT_UI1, 2)}));
    // The long and the byte make 4 + 1 = 5 bytes. The empty string array is passed by as well, so
    // the read has no string to wait for and gives 5 too, not -1.
    const Description expected = {VT_VARIANT, 5, 2, {{VT_I4, 1}, {VT_UI1, 1}}};
    ExpectDescription(Describe(probe, box.Root(), -1), expected);
    ExpectDescription(Describe(probe, box.Root(), -1, VT_VARIANT, 1, 1), expected);
    // The two values wanted lie at both ends of the array. The elements between them do not count
    // towards the 2.
    ExpectDescription(Describe(probe, box.Root(), 2), expected);
}

// An array of VARIANTs whose elements hold no values stores nothing either, nested or not.
TEST_F(EngineVariantCheck, WalksPassByNestedVariantsWithoutValues) {
    VariantProbe probe;
    VariantBox box(Variants(
        {Value(VT_I4, 1), Variants({NullArray(VT_I2), EmptyArray(VT_R8)}), Value(VT_UI1, 2)}));
    ExpectDescription(Describe(probe, box.Root(), -1),
                      {VT_VARIANT, 5, 2, {{VT_I4, 1}, {VT_UI1, 1}}});

    // The same VARIANT is now written and read back, to show that both directions pass by the same
    // elements.
    const std::string path = MakeFile("nested.bin", {});
    Tresk file;
    InitializeAndOpen(file, path);
    EXPECT_EQ(file.PutVariant(&box.Root(), -1, 0), 2);
    ASSERT_EQ(file.Close(), 0);
    EXPECT_EQ(ReadWholeFile(path), Hex("01 00 00 00 02"));

    InitializeAndOpen(file, path);
    VariantBox shape;
    // The read goes into a VARIANT of the same shape as the one written, with the elements without
    // values in the same places. Only then do the 5 stored bytes fall to the long and the byte
    // again.
    shape.Set(ShapeOf(shape, box.Root()));
    EXPECT_EQ(file.GetVariant(&shape.Root(), -1, 0), 2);
    EXPECT_EQ(file.GetPosition(), 5);
    EXPECT_TRUE(SameValues(box.Root(), shape.Root()));
}

TEST_F(EngineVariantCheck, AWalkStopsAtTheValuesWanted) {
    VariantProbe probe;
    VariantBox box(Variants({Array(VT_I2, {1, 2, 3, 4}), String(u"ab"), Value(VT_I4, 5)}));
    // The walk ends inside the first array, so its run is cut to 3 of the 4 shorts. The string is
    // not reached, and the type is therefore VT_I2 and not VT_VARIANT.
    ExpectDescription(Describe(probe, box.Root(), 3), {VT_I2, 6, 3, {{VT_I2, 3}}});
    // Four shorts take 8 bytes and "ab" another 4 + 4 = 8, 16 in all. The fifth value is the
    // string, so the long after it is left out.
    ExpectDescription(Describe(probe, box.Root(), 5),
                      {VT_VARIANT, 16, 5, {{VT_I2, 4}, {VT_BSTR, 1}}});
    ExpectDescription(Describe(probe, box.Root(), 5, VT_VARIANT, 1, 1),
                      {VT_VARIANT, -1, 5, {{VT_I2, 4}, {VT_BSTR, 1}}});
}

TEST_F(EngineVariantCheck, AResizableReadMayWantMoreThanAnArrayHolds) {
    VariantProbe probe;
    VariantBox pair(Array(VT_I4, {1, 2}));
    // A resizable read describes the array as it will be after growing: 5 longs, 20 bytes. Without
    // the right to resize, and in a write, the same wish is cut to the 2 longs that are there.
    ExpectDescription(Describe(probe, pair.Root(), 5, VT_VARIANT, 1, 1),
                      {VT_I4, 20, 5, {{VT_I4, 5}}});
    ExpectDescription(Describe(probe, pair.Root(), 5, VT_VARIANT, 1, 0),
                      {VT_I4, 8, 2, {{VT_I4, 2}}});
    ExpectDescription(Describe(probe, pair.Root(), 5), {VT_I4, 8, 2, {{VT_I4, 2}}});

    VariantBox missing(NullArray(VT_I2));
    // A missing array still names its element type, so a resizable read can plan 3 shorts, 6
    // bytes. In a write it has no values: the type is given with a size and count of 0 and no run.
    ExpectDescription(Describe(probe, missing.Root(), 3, VT_VARIANT, 1, 1),
                      {VT_I2, 6, 3, {{VT_I2, 3}}});
    ExpectDescription(Describe(probe, missing.Root(), 3), {VT_I2, 0, 0, {}});

    VariantBox fixed(Array(VT_I4, {1, 2}));
    // The flag marks an array that must not change its bounds. Reading as many values as it holds
    // is still possible, but one more is a failure and is not cut down to the 2 that fit.
    fixed.Root().parray->fFeatures |= FADF_FIXEDSIZE;
    ExpectDescription(Describe(probe, fixed.Root(), 2, VT_VARIANT, 1, 1),
                      {VT_I4, 8, 2, {{VT_I4, 2}}});
    EXPECT_TRUE(FailedWith(probe, Describe(probe, fixed.Root(), 3, VT_VARIANT, 1, 1).result,
                           ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER));
}

// A write keeps the VARIANT's own type where the two are compatible. A read by value takes on the
// data type asked for, whatever the VARIANT held before, even VT_EMPTY or VT_I8. A read by
// reference must fit the variable referred to, so VT_UI2 is accepted for a VT_I2 and VT_I4 is not.
TEST_F(EngineVariantCheck, ADataTypeMustSuitTheVariant) {
    const struct {
        const char *name;
        std::function<VARIANT(VariantBox &)> make;
        // A data type that does not suit the VARIANT gives the result 0 with no failure recorded,
        // as for VT_R4 written as VT_I4. A type that cannot be stored at all is a recorded failure
        // instead.
        std::int32_t dataType;
        int reading;
        std::int32_t result;  // -1 fails with 87
    } cases[] = {
        {"written VT_I4 as VT_UI4 keeps its type", [](VariantBox &) { return Value(VT_I4, 1); },
         VT_UI4, 0, VT_I4},
        {"written VT_R4 as VT_I4", [](VariantBox &) { return Value(VT_R4, 1); }, VT_I4, 0, 0},
        {"written VT_EMPTY", [](VariantBox &) { return Value(VT_EMPTY, 0); }, VT_VARIANT, 0, 0},
        {"read VT_EMPTY as VT_I4", [](VariantBox &) { return Value(VT_EMPTY, 0); }, VT_I4, 1,
         VT_I4},
        {"read VT_EMPTY as itself", [](VariantBox &) { return Value(VT_EMPTY, 0); }, VT_VARIANT, 1,
         -1},
        {"read VT_I2 by value as VT_I4", [](VariantBox &) { return Value(VT_I2, 1); }, VT_I4, 1,
         VT_I4},
        {"read VT_I2 by reference as VT_UI2",
         [](VariantBox &box) { return box.Ref(Value(VT_I2, 1)); }, VT_UI2, 1, VT_I2},
        {"read VT_I2 by reference as VT_I4",
         [](VariantBox &box) { return box.Ref(Value(VT_I2, 1)); }, VT_I4, 1, 0},
        {"VT_I4 array as VT_UINT", [](VariantBox &) { return Array(VT_I4, {1}); }, VT_UINT, 0,
         VT_UINT},
        {"VT_I4 array as VT_R8", [](VariantBox &) { return Array(VT_I4, {1}); }, VT_R8, 0, 0},
        {"VT_I4 array as VT_I8", [](VariantBox &) { return Array(VT_I4, {1}); }, VT_I8, 0, -1},
        {"VT_I8", [](VariantBox &) { return Value(VT_I8, 1); }, VT_VARIANT, 0, -1},
        {"VT_I8 read by value as VT_I4", [](VariantBox &) { return Value(VT_I8, 1); }, VT_I4, 1,
         VT_I4},
        {"VT_NULL", [](VariantBox &) { return Value(VT_NULL, 0); }, VT_VARIANT, 0, -1},
        {"VARIANT by reference",
         [](VariantBox &box) {
             VARIANT reference;
             VariantInit(&reference);
             reference.vt = VT_BYREF | VT_VARIANT;
             // The reference leads to a real VARIANT, the root of the box, so it is refused for
             // its type and not for a missing target.
             reference.pvarVal = &box.Root();
             return reference;
         },
         VT_VARIANT, 0, -1},
        {"VARIANTs with a VT_I8", [](VariantBox &) { return Variants({Value(VT_I8, 1)}); },
         VT_VARIANT, 0, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        VariantProbe probe;
        VariantBox box;
        const VARIANT v = c.make(box);
        std::int32_t size = 0;
        std::int32_t count = -1;
        const std::int32_t result =
            probe.CheckVar(&v, &size, &count, c.dataType, c.reading, 0, nullptr);
        if (c.result < 0) {
            EXPECT_TRUE(FailedWith(probe, result, ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER));
        } else {
            EXPECT_EQ(result, c.result);
            EXPECT_TRUE(Clean(probe));
        }
        // By-value VARIANTs go into the box to be released with it. A by-reference one owns
        // nothing, and in the case that refers to the root of the box, storing it there would make
        // the root refer to itself.
        if ((v.vt & VT_BYREF) == 0) box.Set(v);
    }
}

TEST_F(EngineVariantCheck, ArgumentsAreChecked) {
    VariantProbe probe;
    VariantBox box(Value(VT_I4, 1));
    const VARIANT *v = &box.Root();
    std::int32_t size = 0;
    std::int32_t count = -1;
    // Zero is neither a number of values nor the -1 that asks for all of them.
    std::int32_t none = 0;
    const struct {
        const char *name;
        std::function<std::int32_t()> call;
    } cases[] = {
        {"null VARIANT", [&] { return probe.CheckVar(nullptr, &size, &count, 12, 0, 0, nullptr); }},
        {"null size", [&] { return probe.CheckVar(v, nullptr, &count, 12, 0, 0, nullptr); }},
        {"null count", [&] { return probe.CheckVar(v, &size, nullptr, 12, 0, 0, nullptr); }},
        {"count 0", [&] { return probe.CheckVar(v, &size, &none, 12, 0, 0, nullptr); }},
        {"resizable without reading",
         [&] { return probe.CheckVar(v, &size, &count, 12, 0, 1, nullptr); }},
        {"VT_ARRAY data type",
         [&] { return probe.CheckVar(v, &size, &count, VT_ARRAY | VT_I4, 0, 0, nullptr); }},
        {"VT_BYREF data type",
         [&] { return probe.CheckVar(v, &size, &count, VT_BYREF | VT_I4, 0, 0, nullptr); }},
        {"VT_VECTOR data type",
         [&] { return probe.CheckVar(v, &size, &count, VT_VECTOR | VT_I4, 0, 0, nullptr); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(FailedWith(probe, c.call(), ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER));
    }
}

// Arrays whose bounds describe 2^31 elements or more: their values cannot be counted in 32 bits.
class OversizedArray {
public:
    // The descriptor is filled in by hand, so no array of 2 GB has to be allocated. Its bounds
    // claim far more elements than the 16 cells behind it, so a caller must refuse the array by
    // its bounds before touching the data.
    OversizedArray(LONG lower, ULONG elements) {
        m_array.cDims = 1;
        m_array.cbElements = 1;
        m_array.pvData = m_cells;
        // SAFEARRAYBOUND holds the number of elements first and the lower bound second, the
        // reverse of the parameters.
        m_array.rgsabound[0] = {elements, lower};
        VariantInit(&m_variant);
        m_variant.vt = VT_ARRAY | VT_UI1;
        // The VARIANT points into this same object. A copy would still point at the array of the
        // original, so the objects are used where they are built.
        m_variant.parray = &m_array;
    }
    const VARIANT &Variant() const { return m_variant; }

private:
    SAFEARRAY m_array{};
    unsigned char m_cells[16] = {};
    VARIANT m_variant;
};

struct Bounds {
    LONG lower;
    ULONG elements;
};
// Read as signed 32-bit numbers all three element counts are negative; 0xFFFFFFFF becomes -1. The
// upper bounds differ: 0x7FFFFFFF and INT_MAX - 1 still fit a LONG, while -5 + 0x80000010 - 1 =
// 2147483658 does not. A check that looked at the bounds alone would miss the first two.
constexpr Bounds kOversized[] = {{0, 0x80000000u}, {INT_MIN, 0xFFFFFFFFu}, {-5, 0x80000010u}};

std::string BoundsText(const Bounds &b) {
    return "from " + std::to_string(b.lower) + ", " + std::to_string(b.elements) + " elements";
}

TEST_F(EngineVariantCheck, ElementCountsBeyondTheLargestSignedValueFail) {
    for (const Bounds &b : kOversized) {
        const OversizedArray oversized(b.lower, b.elements);
        // Even one value wanted must fail. The element count is judged before it is cut to the
        // number wanted.
        for (const std::int32_t wanted : {-1, 1}) {
            SCOPED_TRACE(BoundsText(b) + ", " + std::to_string(wanted) + " wanted");
            VariantProbe probe;
            std::int32_t size = 0;
            std::int32_t count = wanted;
            EXPECT_TRUE(FailedWith(
                probe, probe.CheckVar(&oversized.Variant(), &size, &count, 12, 0, 0, nullptr),
                ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER));
        }
    }
}

TEST_F(EngineVariantCheck, PutVariantRefusesArraysBeyondTheLargestCount) {
    for (const Bounds &b : kOversized) {
        SCOPED_TRACE(BoundsText(b));
        const OversizedArray oversized(b.lower, b.elements);
        const std::string path = MakeFile("oversized.bin", {});
        Tresk file;
        InitializeAndOpen(file, path);
        EXPECT_TRUE(FailedWith(file, file.PutVariant(&oversized.Variant(), -1, 0),
                               ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER));
        // The file is closed before its size is taken, so that anything still buffered would show
        // up on disk.
        ASSERT_EQ(file.Close(), 0);
        EXPECT_EQ(SizeOnDisk(path), 0);
    }
}

}  // namespace

// The stored form, byte for byte, for each kind of VARIANT in both byte orders: written by
// PutVariant, and read back by GetVariant into a VARIANT of the same shape.
#include <functional>
#include <string>

#include "VariantTest.h"

namespace {

using namespace std::string_literals;

// One VARIANT with its expected bytes in both orders, written as hex text for Hex. The table
// serves the write test and the read test, and make runs afresh for each byte order, so no run
// sees a VARIANT that an earlier one changed.
struct LayoutCase {
    const char *name;
    // Takes the box the result will be Set into, because the by-reference cases call Ref on that
    // same box.
    std::function<VARIANT(VariantBox &)> make;
    // Counts single values at the bottom of the nesting, not top-level elements: a short, an array
    // of two doubles and a string make 4. Both PutVariant and GetVariant must return it.
    std::int32_t values;
    const char *little;
    const char *big;
};

// The second argument of Value is the raw bit pattern, so 0x3F800000 stands for the float 1.0.
// Big-endian forms reverse each number on its own, while a string is a four-byte count of 16-bit
// units followed by the units, each reversed separately. A DECIMAL is reversed as one 16-byte
// block, which moves its leading 0e 00 to the end as 00 0e.
const LayoutCase kCases[] = {
    {"VT_I2", [](VariantBox &) { return Value(VT_I2, 0x0102); }, 1, "02 01", "01 02"},
    {"VT_I4", [](VariantBox &) { return Value(VT_I4, 1); }, 1, "01 00 00 00", "00 00 00 01"},
    {"VT_R4 1.0", [](VariantBox &) { return Value(VT_R4, 0x3F800000); }, 1, "00 00 80 3f",
     "3f 80 00 00"},
    {"VT_R8 1.0", [](VariantBox &) { return Value(VT_R8, 0x3FF0000000000000); }, 1,
     "00 00 00 00 00 00 f0 3f", "3f f0 00 00 00 00 00 00"},
    {"VT_CY", [](VariantBox &) { return Value(VT_CY, 0x0102030405060708); }, 1,
     "08 07 06 05 04 03 02 01", "01 02 03 04 05 06 07 08"},
    {"VT_DATE 2.5", [](VariantBox &) { return Value(VT_DATE, 0x4004000000000000); }, 1,
     "00 00 00 00 00 00 04 40", "40 04 00 00 00 00 00 00"},
    {"VT_BOOL true", [](VariantBox &) { return Value(VT_BOOL, 0xFFFF); }, 1, "ff ff", "ff ff"},
    {"VT_BOOL false", [](VariantBox &) { return Value(VT_BOOL, 0); }, 1, "00 00", "00 00"},
    {"VT_DECIMAL by value: the reserved word is the type word",
     [](VariantBox &) { return Decimal(2, DECIMAL_NEG, 0x01020304, 0x05060708090A0B0C); }, 1,
     "0e 00 02 80 04 03 02 01 0c 0b 0a 09 08 07 06 05",
     "05 06 07 08 09 0a 0b 0c 01 02 03 04 80 02 00 0e"},
    {"VT_I1", [](VariantBox &) { return Value(VT_I1, 0xFE); }, 1, "fe", "fe"},
    {"VT_UI1", [](VariantBox &) { return Value(VT_UI1, 0xAB); }, 1, "ab", "ab"},
    {"VT_UI2", [](VariantBox &) { return Value(VT_UI2, 0xBEEF); }, 1, "ef be", "be ef"},
    {"VT_UI4", [](VariantBox &) { return Value(VT_UI4, 0xDEADBEEF); }, 1, "ef be ad de",
     "de ad be ef"},
    {"VT_INT -2", [](VariantBox &) { return Value(VT_INT, 0xFFFFFFFE); }, 1, "fe ff ff ff",
     "ff ff ff fe"},
    {"VT_UINT", [](VariantBox &) { return Value(VT_UINT, 7); }, 1, "07 00 00 00", "00 00 00 07"},
    {"VT_BSTR", [](VariantBox &) { return String(u"ab"); }, 1, "02 00 00 00 61 00 62 00",
     "00 00 00 02 00 61 00 62"},
    {"null VT_BSTR", [](VariantBox &) { return NullString(); }, 1, "00 00 00 00", "00 00 00 00"},
    {"empty VT_BSTR", [](VariantBox &) { return String(u""); }, 1, "00 00 00 00", "00 00 00 00"},
    {"VT_BSTR with an embedded zero unit", [](VariantBox &) { return String(u"a\0b"s); }, 1,
     "03 00 00 00 61 00 00 00 62 00", "00 00 00 03 00 61 00 00 00 62"},
    {"VT_BSTR with a unit above 0xff", [](VariantBox &) { return String(u"\u20ac"); }, 1,
     "01 00 00 00 ac 20", "00 00 00 01 20 ac"},
    {"VT_I2 array from index 5",
     [](VariantBox &) {
         // The lower bound 5 leaves no trace in the bytes: three shorts give six bytes, with
         // neither a bound nor an element count before them.
         return Array(VT_I2, {1, 2, 3}, 5);
     },
     3, "01 00 02 00 03 00", "00 01 00 02 00 03"},
    {"VT_UI1 array",
     [](VariantBox &) {
         // One-byte elements have nothing to reverse, so both orders give the same bytes.
         return Array(VT_UI1, {1, 2, 0xFF});
     },
     3, "01 02 ff", "01 02 ff"},
    {"VT_R8 array",
     [](VariantBox &) {
         // Reversal stays within each eight-byte element, and the elements keep their order: 1.0
         // comes before -2.0 in both forms.
         return Array(VT_R8, {0x3FF0000000000000, 0xC000000000000000});
     },
     2, "00 00 00 00 00 00 f0 3f 00 00 00 00 00 00 00 c0",
     "3f f0 00 00 00 00 00 00 c0 00 00 00 00 00 00 00"},
    {"VT_BOOL array",
     [](VariantBox &) {
         // True is all ones and false all zeros, so this case looks alike in both orders and
         // checks only width and sequence.
         return Array(VT_BOOL, {0xFFFF, 0});
     },
     2, "ff ff 00 00", "ff ff 00 00"},
    {"VT_BSTR array with null and empty strings",
     [](VariantBox &) {
         // The null and the empty string each become a zero count with no units, so the stored
         // bytes cannot tell them apart. They still count as values, which makes 4.
         return StringArray({u"a", std::nullopt, u"", u"bc"});
     },
     4, "01 00 00 00 61 00 00 00 00 00 00 00 00 00 02 00 00 00 62 00 63 00",
     "00 00 00 01 00 61 00 00 00 00 00 00 00 00 00 00 00 02 00 62 00 63"},
    {"VT_DECIMAL array: each element keeps its reserved word",
     [](VariantBox &) { return DecimalArray({MakeDecimal(1, 0, 2, 3, 0x1234)}); }, 1,
     "34 12 01 00 02 00 00 00 03 00 00 00 00 00 00 00",
     "00 00 00 00 00 00 00 03 00 00 00 02 00 01 12 34"},
    {"VARIANTs: a byte and a string",
     [](VariantBox &) {
         // Nothing marks the element types: the byte 05 is followed directly by the string's
         // count, without padding. A reader therefore has to know the shape beforehand.
         return Variants({Value(VT_UI1, 5), String(u"ab")}, 2);
     },
     2, "05 02 00 00 00 61 00 62 00", "05 00 00 00 02 00 61 00 62"},
    {"VARIANTs: a short, an array of doubles, a string",
     [](VariantBox &) {
         // The inner array counts by its elements, so the values are 1 + 2 + 1 = 4 and the bytes 2
         // + 16 + 6 = 24.
         return Variants({Value(VT_I2, 1), Array(VT_R8, {0x3FF0000000000000, 0x4000000000000000}),
                          String(u"a")});
     },
     4, "01 00 00 00 00 00 00 00 f0 3f 00 00 00 00 00 00 00 40 01 00 00 00 61 00",
     "00 01 3f f0 00 00 00 00 00 00 40 00 00 00 00 00 00 00 00 00 00 01 00 61"},
    {"VARIANTs holding VARIANTs holding arrays",
     [](VariantBox &) {
         // Nesting is flattened depth first: the longs 1 and 2, the byte 9, then the string, with
         // no mark where an inner array starts or ends.
         return Variants({Variants({Array(VT_I4, {1, 2}), Value(VT_UI1, 9)}), StringArray({u"x"})});
     },
     4, "01 00 00 00 02 00 00 00 09 01 00 00 00 78 00",
     "00 00 00 01 00 00 00 02 09 00 00 00 01 00 78"},
    {"VARIANTs: a DECIMAL by value stores its type word",
     [](VariantBox &) { return Variants({Decimal(0, 0, 0, 1)}); }, 1,
     "0e 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00",
     "00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 0e"},
    {"VARIANTs: arrays without elements store nothing",
     [](VariantBox &) {
         // Only the long, the string and the last byte count, giving 3 values. The four arrays
         // between them add neither a value nor a byte, whether they are missing or merely have no
         // elements.
         return Variants({Value(VT_I4, 1), NullArray(VT_I2), EmptyArray(VT_BSTR),
                          EmptyArray(VT_VARIANT), NullArray(VT_VARIANT), String(u"c"),
                          Value(VT_UI1, 2)});
     },
     3, "01 00 00 00 01 00 00 00 63 00 02", "00 00 00 01 00 00 00 01 00 63 02"},
    {"VT_I4 by reference", [](VariantBox &box) { return box.Ref(Value(VT_I4, 0x01020304)); }, 1,
     "04 03 02 01", "01 02 03 04"},
    {"VT_BOOL by reference", [](VariantBox &box) { return box.Ref(Value(VT_BOOL, 0xFFFF)); }, 1,
     "ff ff", "ff ff"},
    {"VT_BSTR by reference", [](VariantBox &box) { return box.Ref(String(u"ab")); }, 1,
     "02 00 00 00 61 00 62 00", "00 00 00 02 00 61 00 62"},
    {"VT_DECIMAL by reference: its own reserved word",
     [](VariantBox &box) { return box.Ref(Decimal(3, 0, 0, 0x10)); }, 1,
     "00 00 03 00 00 00 00 00 10 00 00 00 00 00 00 00",
     "00 00 00 00 00 00 00 10 00 00 00 00 00 03 00 00"},
    {"VT_I2 array by reference",
     [](VariantBox &box) {
         // The reference itself is not stored; the bytes are those of the array it points to.
         return box.Ref(Array(VT_I2, {1, 2}));
     },
     2, "01 00 02 00", "00 01 00 02"},
    {"VARIANTs holding references",
     [](VariantBox &box) {
         // References inside an array are followed too: two bytes for the number, then the one
         // string of the referenced array, so 2 values.
         return Variants({box.Ref(Value(VT_UI2, 0x0102)), box.Ref(StringArray({u"z"}))});
     },
     2, "02 01 01 00 00 00 7a 00", "01 02 00 00 00 01 00 7a"},
};

using EngineVariantLayout = VariantTest;

// Checks the count returned, the transfer size and the file contents separately, so a failure
// tells whether the values were miscounted or wrongly stored.
TEST_F(EngineVariantLayout, PutVariantStoresEachCaseInBothByteOrders) {
    for (const ByteOrder &order : kByteOrders) {
        for (const LayoutCase &c : kCases) {
            SCOPED_TRACE(std::string(c.name) + ", " + order.name);
            // The file starts out empty because its whole contents are compared at the end, and a
            // leftover byte would fail the case.
            const std::string path = MakeFile("layout.bin", {});
            Tresk file;
            InitializeAndOpen(file, path, Mode(order.bigEndian));
            VariantBox box;
            box.Set(c.make(box));
            const Bytes expected = Hex(order.bigEndian ? c.big : c.little);
            // Builds the form a second way and compares it with the table before PutVariant runs.
            // A mistake in the table or in StoredForm stops the test here and is not blamed on the
            // engine.
            ASSERT_EQ(StoredForm(box.Root(), order.bigEndian), expected) << "the test's own form";
            const VARIANT &written = box.Root();
            // A count of -1 asks for every value the VARIANT holds.
            EXPECT_EQ(file.PutVariant(&written, -1, 0), c.values);
            EXPECT_EQ(file.GetTransfer(), static_cast<std::int32_t>(expected.size()));
            EXPECT_TRUE(Clean(file));
            // Comes after the Clean check because this call is meant to fail and to report its
            // error on the file.
            EXPECT_TRUE(
                FailedWith(file, file.UnGet(-1), ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS))
                << "a write leaves nothing to roll back";
            // The file is closed before it is read from disk, so the comparison sees the finished
            // contents.
            ASSERT_EQ(file.Close(), 0);
            EXPECT_EQ(ReadWholeFile(path), expected);
        }
    }
}

// The stored bytes do not describe themselves, so the receiving VARIANT must supply the types and
// the number of elements.
TEST_F(EngineVariantLayout, GetVariantReadsEachCaseBackInBothByteOrders) {
    for (const ByteOrder &order : kByteOrders) {
        for (const LayoutCase &c : kCases) {
            SCOPED_TRACE(std::string(c.name) + ", " + order.name);
            const Bytes stored = Hex(order.bigEndian ? c.big : c.little);
            Tresk file;
            // Three extra bytes follow the stored form. A read that takes too much, such as a
            // fourth element for a three-byte array, shows up in the position instead of being
            // stopped by the end of the file.
            OpenWith(file, stored + Hex("ee ee ee"), order.bigEndian);
            VariantBox original;
            original.Set(c.make(original));
            VariantBox shape;
            // ShapeOf is given the box that will own the result, as make is, since a shape can
            // contain references as well.
            shape.Set(ShapeOf(shape, original.Root()));
            // With -1 the shape alone decides how many values are read.
            EXPECT_EQ(file.GetVariant(&shape.Root(), -1, 0), c.values);
            EXPECT_EQ(file.GetPosition(), static_cast<std::int32_t>(stored.size()));
            EXPECT_TRUE(Clean(file));
            EXPECT_TRUE(SameValues(original.Root(), shape.Root()));
        }
    }
}

// A VARIANT of which only the first values are wanted. No case here uses a reference, so the
// makers need no box.
struct LimitedCase {
    const char *name;
    std::function<VARIANT()> make;
    std::int32_t wanted;
    // The leading part of the full stored form that the wanted values occupy; its size is also the
    // position expected after the limited read.
    const char *stored;
    // The shape after a limited read: values beyond the count stay as the shape had them, zero for
    // numbers and null for strings.
    std::function<VARIANT()> readBack;
};

const LimitedCase kLimitedCases[] = {
    {"three shorts",
     [] {
         return Array(VT_I2, {1, 2, 3});
     },
     2, "01 00 02 00",
     [] {
         return Array(VT_I2, {1, 2, 0});
     }},
    {"two strings",
     [] {
         return StringArray({u"a", u"bc"});
     },
     1, "01 00 00 00 61 00",
     [] {
         return StringArray({u"a", std::nullopt});
     }},
    {"a byte and a string",
     [] {
         return Variants({Value(VT_UI1, 5), String(u"ab")});
     },
     1, "05",
     [] {
         return Variants({Value(VT_UI1, 5), NullString()});
     }},
    {"an array and a string in VARIANTs",
     [] {
         // The count runs out inside the inner array. Two of its three shorts are taken, four
         // bytes in all, and the string after it is never reached.
         return Variants({Array(VT_I2, {1, 2, 3}), String(u"a")});
     },
     2, "01 00 02 00",
     [] {
         return Variants({Array(VT_I2, {1, 2, 0}), NullString()});
     }},
    {"nested VARIANTs",
     [] {
         // Here the count ends exactly with the inner array, so the outer long must stay
         // untouched: two longs, eight bytes.
         return Variants({Variants({Value(VT_I4, 1), Value(VT_I4, 2)}), Value(VT_I4, 3)});
     },
     2, "01 00 00 00 02 00 00 00",
     [] {
         return Variants({Variants({Value(VT_I4, 1), Value(VT_I4, 2)}), Value(VT_I4, 0)});
     }},
    {"strings around a number",
     [] {
         // The string takes 4 + 4 bytes and the long 4, so the two wanted values end at byte 12,
         // before the second string.
         return Variants({String(u"ab"), Value(VT_I4, 7), String(u"c")});
     },
     2, "02 00 00 00 61 00 62 00 07 00 00 00",
     [] {
         return Variants({String(u"ab"), Value(VT_I4, 7), NullString()});
     }},
};

// The count given is smaller than the number of values held, and it comes back unchanged as the
// number written.
TEST_F(EngineVariantLayout, ACountTakesTheFirstValuesOnly) {
    for (const LimitedCase &c : kLimitedCases) {
        SCOPED_TRACE(c.name);
        const std::string path = MakeFile("limited.bin", {});
        Tresk file;
        InitializeAndOpen(file, path);
        VariantBox original(c.make());
        EXPECT_EQ(file.PutVariant(&original.Root(), c.wanted, 0), c.wanted);
        ASSERT_EQ(file.Close(), 0);
        EXPECT_EQ(ReadWholeFile(path), Hex(c.stored));
    }
}

TEST_F(EngineVariantLayout, ACountReadsTheFirstValuesOnly) {
    for (const LimitedCase &c : kLimitedCases) {
        SCOPED_TRACE(c.name);
        VariantBox original(c.make());
        Tresk file;
        // The file holds the full form, not just the wanted part, so only the count can make the
        // read stop early.
        OpenWith(file, StoredForm(original.Root(), false));
        VariantBox shape;
        shape.Set(ShapeOf(shape, original.Root()));
        EXPECT_EQ(file.GetVariant(&shape.Root(), c.wanted, 0), c.wanted);
        EXPECT_EQ(file.GetPosition(), static_cast<std::int32_t>(Hex(c.stored).size()));
        EXPECT_TRUE(Clean(file)) << "every value wanted was read";
        // Built apart from the original, whose later values would not match the untouched part of
        // the shape.
        VariantBox expected(c.readBack());
        EXPECT_TRUE(SameValues(expected.Root(), shape.Root()));
    }
}

}  // namespace

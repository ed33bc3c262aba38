// GetVariant: the VARIANT describes what to read and receives it; a DataType names one type for
// every value.
#include <functional>
#include <string>

#include "VariantTest.h"
#include "support/AllocationHook.h"

namespace {

// One read: the VARIANT beforehand, the arguments, the bytes in the file and the VARIANT expected
// afterwards.
struct ReadCase {
    const char *name;
    std::function<VARIANT(VariantBox &)> make;
    // How many values to ask for; -1 leaves it to the VARIANT, and a number above its element
    // count makes an array grow.
    std::int32_t wanted;
    // VT_VARIANT leaves each value its own type; another type is applied to every value read.
    std::int32_t dataType;
    const char *stored;
    std::int32_t values;
    std::function<VARIANT(VariantBox &)> after;
};

class EngineVariantRead : public VariantTest {
protected:
    // Reads the case from its bytes followed by two more: every stored byte is used and the
    // position stands right after them.
    void ExpectReads(const ReadCase &c) {
        SCOPED_TRACE(c.name);
        const Bytes stored = Hex(c.stored);
        Tresk file;
        OpenWith(file, stored + Hex("ee ee"));
        VariantBox box;
        box.Set(c.make(box));
        // Reads from file position 0. The two extra bytes behind the stored ones would let an
        // overlong read succeed, and the position check then catches it.
        EXPECT_EQ(file.GetVariant(&box.Root(), c.wanted, 0, c.dataType), c.values);
        EXPECT_EQ(file.GetPosition(), static_cast<std::int32_t>(stored.size()));
        EXPECT_TRUE(Clean(file));
        // The expected VARIANT gets a box of its own, so its references point to other variables
        // than those the read filled.
        VariantBox expected;
        expected.Set(c.after(expected));
        EXPECT_TRUE(SameValues(expected.Root(), box.Root()));
    }
};

VARIANT Empty(VariantBox &) {
    return Value(VT_EMPTY, 0);
}

// An empty VARIANT has no type to read by, so the data type supplies it, and -1 then means one
// value.
TEST_F(EngineVariantRead, AnEmptyVariantBecomesTheDataTypeRead) {
    const std::function<VARIANT()> values[] = {
        [] { return Value(VT_I2, 0x0102); },
        [] { return Value(VT_I4, 1); },
        [] { return Value(VT_R4, 0x3F800000); },
        [] { return Value(VT_R8, 0x3FF0000000000000); },
        [] { return Value(VT_CY, 0x0102030405060708); },
        [] { return Value(VT_DATE, 0x4004000000000000); },
        [] { return String(u"hi"); },
        [] { return Value(VT_BOOL, 0xFFFF); },
        [] { return Decimal(4, DECIMAL_NEG, 7, 0x0102030405060708); },
        [] { return Value(VT_I1, 0x80); },
        [] { return Value(VT_UI1, 0xFF); },
        [] { return Value(VT_UI2, 0xFFFE); },
        [] { return Value(VT_UI4, 0xFFFFFFFD); },
        [] { return Value(VT_INT, 0x80000000); },
        [] { return Value(VT_UINT, 3); },
    };
    for (const ByteOrder &order : kByteOrders) {
        for (const auto &make : values) {
            VariantBox expected(make());
            SCOPED_TRACE(std::string(order.name) + ", type " + std::to_string(expected.Root().vt));
            // The bytes come from the expected value itself, so one list serves both byte orders.
            const Bytes stored = StoredForm(expected.Root(), order.bigEndian);
            Tresk file;
            OpenWith(file, stored + Hex("ee"), order.bigEndian);
            VariantBox empty;
            // The type argument is taken from the expected VARIANT, so each entry in the list
            // needs to state its type only once.
            EXPECT_EQ(file.GetVariant(&empty.Root(), -1, 0, expected.Root().vt), 1);
            EXPECT_EQ(file.GetPosition(), static_cast<std::int32_t>(stored.size()));
            EXPECT_TRUE(SameValues(expected.Root(), empty.Root()));
        }
    }
}

// A by-value scalar is replaced as a whole, so its old type and contents need not match the data:
// a string can become a long, and a long a string. With VT_VARIANT the old type is kept and only
// the value changes; a zero count then gives a null string.
TEST_F(EngineVariantRead, AByValueScalarBecomesTheDataTypeRead) {
    const ReadCase cases[] = {
        {"VT_I2 read as VT_I4", [](VariantBox &) { return Value(VT_I2, 7); }, -1, VT_I4,
         "01 00 00 00", 1, [](VariantBox &) { return Value(VT_I4, 1); }},
        {"VT_BSTR read as VT_I4", [](VariantBox &) { return String(u"old"); }, -1, VT_I4,
         "01 00 00 00", 1, [](VariantBox &) { return Value(VT_I4, 1); }},
        {"VT_I4 read as VT_BSTR", [](VariantBox &) { return Value(VT_I4, 7); }, -1, VT_BSTR,
         "02 00 00 00 61 00 62 00", 1, [](VariantBox &) { return String(u"ab"); }},
        {"VT_R8 read as VT_BOOL", [](VariantBox &) { return Value(VT_R8, 7); }, 1, VT_BOOL, "ff ff",
         1, [](VariantBox &) { return Value(VT_BOOL, 0xFFFF); }},
        {"VT_BSTR read as itself", [](VariantBox &) { return String(u"old"); }, -1, VT_VARIANT,
         "02 00 00 00 61 00 62 00", 1, [](VariantBox &) { return String(u"ab"); }},
        {"VT_BSTR read from an empty record", [](VariantBox &) { return String(u"old"); }, -1,
         VT_VARIANT, "00 00 00 00", 1, [](VariantBox &) { return NullString(); }},
    };
    for (const ReadCase &c : cases)
        ExpectReads(c);
}

// A reference points to a variable of fixed type and size, so the read fills that variable and
// cannot change its type. VT_UI2 fits a VT_I2 because both take two bytes: 01 02 becomes 0x0201.
TEST_F(EngineVariantRead, AReferenceKeepsItsTypeAndTakesCompatibleData) {
    const ReadCase cases[] = {
        {"VT_I2 by reference read as VT_UI2",
         [](VariantBox &box) { return box.Ref(Value(VT_I2, 0x7777)); }, -1, VT_UI2, "01 02", 1,
         [](VariantBox &box) { return box.Ref(Value(VT_I2, 0x0201)); }},
        {"VT_BSTR by reference", [](VariantBox &box) { return box.Ref(String(u"old")); }, -1,
         VT_VARIANT, "01 00 00 00 61 00", 1, [](VariantBox &box) { return box.Ref(String(u"a")); }},
        {"VT_DECIMAL by reference takes the reserved word too",
         [](VariantBox &box) { return box.Ref(Decimal(0, 0, 0, 0)); }, -1, VT_VARIANT,
         "34 12 01 80 02 00 00 00 03 00 00 00 00 00 00 00", 1,
         [](VariantBox &box) {
             // Decimal takes no reserved word, so it is set through the pointer afterwards. The
             // bytes 34 12 give 0x1234, 01 the scale, 80 the sign, and then come 2 and 3 for the
             // high and low parts.
             VARIANT reference = box.Ref(Decimal(1, DECIMAL_NEG, 2, 3));
             reference.pdecVal->wReserved = 0x1234;
             return reference;
         }},
        {"VARIANTs holding a reference",
         [](VariantBox &box) {
             // The read passes through the reference inside the array and fills the variable it
             // points to, then goes on with the next element.
             return Variants({box.Ref(Value(VT_UI4, 0)), Value(VT_I2, 0)});
         },
         -1, VT_VARIANT, "01 00 00 00 02 00", 2,
         [](VariantBox &box) {
             return Variants({box.Ref(Value(VT_UI4, 1)), Value(VT_I2, 2)});
         }},
    };
    for (const ReadCase &c : cases)
        ExpectReads(c);

    // The refused read stands outside the table because ExpectReads expects success.
    Tresk file;
    OpenWith(file, Hex("01 00 00 00"));
    VariantBox box;
    box.Set(box.Ref(Value(VT_I2, 0x7777)));
    // Four bytes of VT_I4 do not fit the two-byte variable. The call is refused before anything
    // moves: the variable keeps 0x7777 and the position stays 0.
    EXPECT_TRUE(FailedWith(file, file.GetVariant(&box.Root(), -1, 0, VT_I4), ZVX_FAILURE_INTERNAL,
                           ERROR_INVALID_PARAMETER));
    EXPECT_EQ(*box.Root().piVal, 0x7777);
    EXPECT_EQ(file.GetPosition(), 0);
}

TEST_F(EngineVariantRead, ArraysAreEnlargedFromIndexZero) {
    const ReadCase cases[] = {
        {"by value",
         [](VariantBox &) {
             // Two longs from index 3 are asked to take five. The result holds 1 to 5 from index
             // 0, so neither the old bound nor the old nines survive.
             return Array(VT_I4, {9, 9}, 3);
         },
         5, VT_VARIANT, "01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 05 00 00 00", 5,
         [](VariantBox &) {
             return Array(VT_I4, {1, 2, 3, 4, 5});
         }},
        {"by reference", [](VariantBox &box) { return box.Ref(Array(VT_I2, {9})); }, 3, VT_VARIANT,
         "01 00 02 00 03 00", 3,
         [](VariantBox &box) {
             // The enlarged array is seen through the same reference; the VARIANT stays a
             // reference to an array.
             return box.Ref(Array(VT_I2, {1, 2, 3}));
         }},
        {"strings", [](VariantBox &) { return StringArray({u"x"}, 1); }, 2, VT_VARIANT,
         "01 00 00 00 61 00 01 00 00 00 62 00", 2,
         [](VariantBox &) {
             return StringArray({u"a", u"b"});
         }},
        {"VARIANTs read as strings", [](VariantBox &) { return Variants({String(u"x")}); }, 2,
         VT_BSTR, "01 00 00 00 61 00 01 00 00 00 62 00", 2,
         [](VariantBox &) {
             // The added element has no type of its own, so VT_BSTR as data type tells what to
             // read into it.
             return Variants({String(u"a"), String(u"b")});
         }},
    };
    for (const ReadCase &c : cases)
        ExpectReads(c);
}

// A missing array, or one without elements, is made anew with the values wanted; the one it
// replaces is released.
TEST_F(EngineVariantRead, MissingArraysAreCreated) {
    // With no elements to count, the number wanted gives the size of the new array.
    const ReadCase cases[] = {
        {"missing shorts", [](VariantBox &) { return NullArray(VT_I2); }, 3, VT_VARIANT,
         "01 00 02 00 03 00", 3,
         [](VariantBox &) {
             return Array(VT_I2, {1, 2, 3});
         }},
        {"longs without elements", [](VariantBox &) { return EmptyArray(VT_I4); }, 2, VT_VARIANT,
         "01 00 00 00 02 00 00 00", 2,
         [](VariantBox &) {
             return Array(VT_I4, {1, 2});
         }},
        {"missing bytes by reference", [](VariantBox &box) { return box.Ref(NullArray(VT_UI1)); },
         2, VT_VARIANT, "01 02", 2,
         [](VariantBox &box) {
             // The new array is put where the reference points, so the owner of that variable sees
             // it.
             return box.Ref(Array(VT_UI1, {1, 2}));
         }},
        {"bytes without elements by reference",
         [](VariantBox &box) { return box.Ref(EmptyArray(VT_UI1)); }, 2, VT_VARIANT, "01 02", 2,
         [](VariantBox &box) {
             return box.Ref(Array(VT_UI1, {1, 2}));
         }},
        {"missing strings", [](VariantBox &) { return NullArray(VT_BSTR); }, 2, VT_VARIANT,
         "01 00 00 00 61 00 00 00 00 00", 2,
         [](VariantBox &) {
             // The second record is a zero count, which leaves a null string in the new array.
             return StringArray({u"a", std::nullopt});
         }},
        {"missing VARIANTs read as strings", [](VariantBox &) { return NullArray(VT_VARIANT); }, 2,
         VT_BSTR, "01 00 00 00 61 00 02 00 00 00 62 00 63 00", 2,
         [](VariantBox &) {
             // A new array of VARIANTs starts without element types, so every element takes the
             // data type.
             return Variants({String(u"a"), String(u"bc")});
         }},
        {"VARIANTs without elements read as longs",
         [](VariantBox &) { return EmptyArray(VT_VARIANT); }, 2, VT_I4, "01 00 00 00 02 00 00 00",
         2,
         [](VariantBox &) {
             return Variants({Value(VT_I4, 1), Value(VT_I4, 2)});
         }},
    };
    for (const ReadCase &c : cases)
        ExpectReads(c);
}

// An array of VARIANTs read as strings: its elements take the strings of the one run in turn.
TEST_F(EngineVariantRead, VariantsReadWithADataTypeBecomeThatType) {
    // An empty VARIANT, a long and a string, so that one array covers an element without a type,
    // one of another type and one that may already match.
    const auto three = [](VariantBox &) {
        return Variants({Value(VT_EMPTY, 0), Value(VT_I4, 5), String(u"x")});
    };
    const ReadCase cases[] = {
        {"strings", three, -1, VT_BSTR, "01 00 00 00 61 00 02 00 00 00 62 00 63 00 00 00 00 00", 3,
         [](VariantBox &) {
             // The third record has a zero count, so the old "x" is replaced by a null string and
             // not left standing.
             return Variants({String(u"a"), String(u"bc"), NullString()});
         }},
        {"two strings", three, 2, VT_BSTR, "01 00 00 00 61 00 02 00 00 00 62 00 63 00", 2,
         [](VariantBox &) {
             // Only two values are wanted, so the third element keeps its "x".
             return Variants({String(u"a"), String(u"bc"), String(u"x")});
         }},
        {"five strings", three, 5, VT_BSTR,
         "01 00 00 00 61 00 00 00 00 00 01 00 00 00 62 00 01 00 00 00 63 00 01 00 00 00 64 00", 5,
         [](VariantBox &) {
             // Five strings for three elements: the array grows by two, and the added elements
             // become strings like the others. The second record is empty and gives null.
             return Variants(
                 {String(u"a"), NullString(), String(u"b"), String(u"c"), String(u"d")});
         }},
        {"longs", three, -1, VT_I4, "01 00 00 00 02 00 00 00 03 00 00 00", 3,
         [](VariantBox &) {
             // The string element gives way to a long as readily as the empty one does.
             return Variants({Value(VT_I4, 1), Value(VT_I4, 2), Value(VT_I4, 3)});
         }},
    };
    for (const ReadCase &c : cases)
        ExpectReads(c);
}

// Strings come through the text reads already in machine order, other values are reversed.
TEST_F(EngineVariantRead, ADataTypeReadInBigEndianOrder) {
    // No count columns are needed, as both cases fill the same array of two elements.
    const struct {
        const char *name;
        std::int32_t dataType;
        const char *stored;
        std::function<VARIANT()> after;
    } cases[] = {
        {"strings", VT_BSTR, "00 00 00 01 00 61 00 00 00 02 00 62 00 63",
         [] {
             // Both the count and the units are stored high byte first: 00 00 00 01 is one unit
             // and 00 61 is the letter a. Reversing them twice would give a wrong string.
             return Variants({String(u"a"), String(u"bc")});
         }},
        {"shorts", VT_UI2, "01 02 03 04",
         [] {
             // The bytes 01 02 give 0x0102 in this order, where little-endian order would give
             // 0x0201.
             return Variants({Value(VT_UI2, 0x0102), Value(VT_UI2, 0x0304)});
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Tresk file;
        OpenWith(file, Hex(c.stored), true);
        // Neither element has the type read, so both have to take it from the data type.
        VariantBox box(Variants({Value(VT_EMPTY, 0), String(u"x")}));
        EXPECT_EQ(file.GetVariant(&box.Root(), -1, 0, c.dataType), 2);
        EXPECT_EQ(file.GetPosition(), static_cast<std::int32_t>(Hex(c.stored).size()));
        VariantBox expected(c.after());
        EXPECT_TRUE(SameValues(expected.Root(), box.Root()));
    }
}

TEST_F(EngineVariantRead, ADecimalByValueStaysADecimal) {
    // Bytes 34 12 are the reserved word, 02 the scale and 80 the sign, then come four bytes of the
    // high part and eight of the low part.
    const char *stored = "34 12 02 80 04 03 02 01 0c 0b 0a 09 08 07 06 05";
    // In a by-value VARIANT the type word lies over the DECIMAL's reserved word. The stored 0x1234
    // must therefore not survive the read, or the VARIANT would no longer say VT_DECIMAL.
    const auto decimal = [](VariantBox &) {
        return Decimal(2, DECIMAL_NEG, 0x01020304, 0x05060708090A0B0C);
    };
    const ReadCase cases[] = {
        {"decimal", [](VariantBox &) { return Decimal(0, 0, 0, 0); }, -1, VT_VARIANT, stored, 1,
         decimal},
        {"empty read as decimal", Empty, -1, VT_DECIMAL, stored, 1, decimal},
        {"long read as decimal", [](VariantBox &) { return Value(VT_I4, 1); }, -1, VT_DECIMAL,
         stored, 1, decimal},
        {"VARIANTs holding a decimal", [](VariantBox &) { return Variants({Decimal(0, 0, 0, 0)}); },
         -1, VT_VARIANT, stored, 1,
         [](VariantBox &) {
             // The same holds for each element of an array, since an element is a VARIANT with its
             // own type word.
             return Variants({Decimal(2, DECIMAL_NEG, 0x01020304, 0x05060708090A0B0C)});
         }},
    };
    for (const ReadCase &c : cases)
        ExpectReads(c);
}

TEST_F(EngineVariantRead, TheReadStartsAtTheFilePositionGiven) {
    // The loop below passes -1 and no data type itself, which is why every row has -1 and
    // VT_VARIANT.
    const ReadCase cases[] = {
        {"number", [](VariantBox &) { return Value(VT_I4, 0); }, -1, VT_VARIANT, "01 00 00 00", 1,
         [](VariantBox &) { return Value(VT_I4, 1); }},
        {"string", [](VariantBox &) { return NullString(); }, -1, VT_VARIANT, "01 00 00 00 61 00",
         1, [](VariantBox &) { return String(u"a"); }},
        {"string first among VARIANTs",
         [](VariantBox &) {
             return Variants({NullString(), Value(VT_UI1, 0)});
         },
         -1, VT_VARIANT, "01 00 00 00 61 00 07", 2,
         [](VariantBox &) {
             return Variants({String(u"a"), Value(VT_UI1, 7)});
         }},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.name);
        Tresk file;
        // A hundred bytes of other data come first, so a read from the start of the file would
        // give wrong values.
        OpenWith(file, PatternBytes(100) + Hex(c.stored) + Hex("ee"));
        // Moves the file to a third place, neither the start nor 100, so a read that ignored the
        // position given and went on from the current one would fail.
        ASSERT_EQ(file.SetPosition(7), 0);
        VariantBox box;
        box.Set(c.make(box));
        EXPECT_EQ(file.GetVariant(&box.Root(), -1, 100), c.values);
        // The position counts from the start of the file, not from where the read began.
        EXPECT_EQ(file.GetPosition(), 100 + static_cast<std::int32_t>(Hex(c.stored).size()));
        VariantBox expected;
        expected.Set(c.after(expected));
        EXPECT_TRUE(SameValues(expected.Root(), box.Root()));
    }
}

// Fewer values arrive; the position stands after the last whole one.
TEST_F(EngineVariantRead, TheEndOfTheFileCutsTheRead) {
    const ReadCase cases[] = {
        {"longs",
         [](VariantBox &) {
             // Ten bytes hold two whole longs and half of a third. The half is not stored, so the
             // third and fourth elements keep their nines.
             return Array(VT_I4, {9, 9, 9, 9});
         },
         -1, VT_VARIANT, "01 00 00 00 02 00 00 00 03 00", 2,
         [](VariantBox &) {
             return Array(VT_I4, {1, 2, 9, 9});
         }},
        {"strings",
         [](VariantBox &) {
             // After the six bytes of "a" only two of the four count bytes are left, so the second
             // string is not begun and "y" stays.
             return StringArray({u"x", u"y", u"z"});
         },
         -1, VT_VARIANT, "01 00 00 00 61 00 05 00", 1,
         [](VariantBox &) {
             return StringArray({u"a", u"y", u"z"});
         }},
        {"a long, then a string",
         [](VariantBox &) {
             // The file ends exactly after the long, so the string finds no bytes at all and keeps
             // its old text.
             return Variants({Value(VT_I4, 9), String(u"z")});
         },
         -1, VT_VARIANT, "01 00 00 00", 1,
         [](VariantBox &) {
             return Variants({Value(VT_I4, 1), String(u"z")});
         }},
        {"a string, then a long",
         [](VariantBox &) {
             // The string is whole but the long has two of its four bytes, so it keeps its 9.
             return Variants({String(u"z"), Value(VT_I4, 9)});
         },
         -1, VT_VARIANT, "01 00 00 00 61 00 02 00", 1,
         [](VariantBox &) {
             return Variants({String(u"a"), Value(VT_I4, 9)});
         }},
    };
    // Bytes used by the whole values of each case, in the order of the table above; a new case
    // needs an entry here too. For the longs it is 8 of the 10 bytes stored.
    const std::int32_t used[] = {8, 6, 4, 6};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        Tresk file;
        OpenWith(file, Hex(cases[i].stored));
        VariantBox box;
        box.Set(cases[i].make(box));
        EXPECT_EQ(file.GetVariant(&box.Root(), -1, 0), cases[i].values);
        EXPECT_EQ(file.GetPosition(), used[i]);
        // The transfer counts only the bytes used, not the partial value at the end.
        EXPECT_EQ(file.GetTransfer(), used[i]);
        VariantBox expected;
        expected.Set(cases[i].after(expected));
        EXPECT_TRUE(SameValues(expected.Root(), box.Root()));
    }
}

// Reaching the end is not an error: the call returns 0 values and the file stays clean.
TEST_F(EngineVariantRead, AtTheEndOfTheFileNothingIsRead) {
    const std::function<VARIANT()> shapes[] = {
        [] { return Value(VT_I4, 9); },
        [] { return String(u"z"); },
        [] {
            return Array(VT_I2, {9, 9});
        },
        [] {
            return Variants({String(u"z"), Value(VT_I4, 9)});
        },
    };
    for (const auto &make : shapes) {
        VariantBox box(make());
        SCOPED_TRACE("type " + std::to_string(box.Root().vt));
        Tresk file;
        OpenWith(file, Hex("01 02 03 04"));
        // The file has four bytes and the read starts at 4, so not one byte is available.
        EXPECT_EQ(file.GetVariant(&box.Root(), -1, 4), 0);
        EXPECT_TRUE(Clean(file));
        EXPECT_EQ(file.GetPosition(), 4);
        // Made anew from the same maker, to show that the contents were left as they were and not
        // cleared.
        VariantBox unchanged(make());
        EXPECT_TRUE(SameValues(unchanged.Root(), box.Root()));
    }
}

// After a read, UnGet(-1) gives the whole VARIANT back, however many reads it took.
TEST_F(EngineVariantRead, TheWholeVariantRollsBack) {
    const struct {
        const char *name;
        std::function<VARIANT()> make;
        const char *stored;
    } cases[] = {
        {"longs",
         [] {
             return Array(VT_I4, {0, 0});
         },
         "01 00 00 00 02 00 00 00"},
        {"strings",
         [] {
             return StringArray({u"", u""});
         },
         "01 00 00 00 61 00 00 00 00 00"},
        {"mixed",
         [] {
             // Values of different types follow one another here: 2 bytes for the short, 6 for the
             // string and 8 for the double make the 16 that one UnGet must give back.
             return Variants({Value(VT_I2, 0), String(u""), Array(VT_R8, {0})});
         },
         "01 00 01 00 00 00 61 00 00 00 00 00 00 00 f0 3f"},
        {"a string, then a long cut by the end",
         [] {
             // The string uses 4 + 4 bytes. The two left over are too few for the long and do not
             // belong to the roll-back.
             return Variants({String(u""), Value(VT_I4, 0)});
         },
         "02 00 00 00 61 00 62 00 01 02"},
        {"a string, then a string count cut by the end",
         [] {
             // The cut falls inside the second string's count, so only the six bytes of the first
             // string are rolled back.
             return Variants({String(u""), String(u"")});
         },
         "01 00 00 00 61 00 02 00"},
    };
    // Bytes used by each case, in table order; the last two are smaller than the stored size
    // because of the cut.
    const std::int32_t used[] = {8, 10, 16, 8, 6};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        Tresk file;
        // One byte stands before the data so that the read starts at 1. A roll-back to the start
        // of the file would then be told apart from one to the start of the read.
        OpenWith(file, Hex("77") + Hex(cases[i].stored));
        VariantBox box(cases[i].make());
        // The number of values differs from case to case and is not the point here; there only has
        // to be something to roll back.
        EXPECT_GT(file.GetVariant(&box.Root(), -1, 1), 0);
        EXPECT_EQ(file.GetPosition(), 1 + used[i]);
        EXPECT_EQ(file.GetTransfer(), used[i]);
        // Returns the number of bytes given back, which must be the whole of what was used and not
        // just the last value's share.
        EXPECT_EQ(file.UnGet(-1), used[i]);
        EXPECT_EQ(file.GetPosition(), 1);
        // A read can be rolled back once; the second attempt fails.
        EXPECT_TRUE(FailedWith(file, file.UnGet(-1), ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS));
    }
}

// Bytes that arrived but were not used are given back, and that give-back was the read's one
// roll-back.
TEST_F(EngineVariantRead, UnusedBytesAreGivenBack) {
    Tresk file;
    OpenWith(file, Hex("01 00 00 00 02 00 00 00 03 00"));
    // Four longs need 16 bytes and the file has 10. Two values are whole, and the last two bytes
    // go back, which leaves the position at 8.
    VariantBox box(Array(VT_I4, {0, 0, 0, 0}));
    EXPECT_EQ(file.GetVariant(&box.Root(), -1, 0), 2);
    EXPECT_EQ(file.GetPosition(), 8);
    EXPECT_EQ(file.GetTransfer(), 8);
    // Unlike the cut reads in the roll-back cases, this array of plain numbers leaves no roll-back
    // for the caller.
    EXPECT_TRUE(FailedWith(file, file.UnGet(-1), ZVX_FAILURE_INTERNAL, ERROR_INVALID_ACCESS));
    // The refused UnGet must not move the position.
    EXPECT_EQ(file.GetPosition(), 8);
}

}  // namespace

// A count far beyond the file reads the strings the file holds and asks for room for no more
// texts than the rest of the file could hold (each takes at least its 32-bit length).
TEST_F(EngineVariantRead, AStringCountBeyondTheFileAsksOnlyForRoomTheFileCanFill) {
    const Bytes stored = Hex("01 00 00 00 61 00 02 00 00 00 62 00 63 00");
    Tresk file;
    OpenWith(file, stored);
    VariantBox box;
    box.Set(NullArray(VT_BSTR));
    allochook::Scope counting;
    EXPECT_EQ(file.GetVariant(&box.Root(), INT32_MAX, 0, VT_VARIANT), 2);
    EXPECT_LE(allochook::LargestAllocationSize(), std::size_t{4096});
    EXPECT_EQ(file.GetPosition(), static_cast<std::int32_t>(stored.size()));
    VariantBox expected;
    expected.Set(StringArray({u"a", u"bc"}));
    EXPECT_TRUE(SameValues(expected.Root(), box.Root()));

    // A text cut by the end of the file fails such a read, and the records go with it.
    ASSERT_EQ(file.Close(), 0);
    Tresk cut;
    OpenWith(cut, Hex("01 00 00 00 61 00 05 00 00 00 62 00"));
    VariantBox again;
    again.Set(NullArray(VT_BSTR));
    EXPECT_TRUE(FailedWith(cut, cut.GetVariant(&again.Root(), INT32_MAX, 0, VT_VARIANT),
                           ZVX_FAILURE_INTERNAL, ERROR_INVALID_DATA));
}

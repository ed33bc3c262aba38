// GetVar and SetVar: a VARIANT's values into stored bytes and back, within the room and the bytes
// given, and SetVar from runs.
#include <functional>
#include <string>

#include "VariantTest.h"

namespace {

using EngineVariantBuffer = VariantTest;

// The size and count arguments work both ways: they carry in the room and the number of values
// wanted, and carry out the bytes and values produced. Running out of room is no failure. The
// result still names the type, VT_VARIANT when the values produced differ in type, and the count
// tells how many fitted.
TEST_F(EngineVariantBuffer, GetVarProducesWholeValuesWithinTheRoomGiven) {
    const struct {
        const char *name;
        std::function<VARIANT()> make;
        std::int32_t room;
        std::int32_t wanted;
        std::int32_t result;
        const char *produced;
        std::int32_t values;
    } cases[] = {
        {"a long in 3 bytes", [] { return Value(VT_I4, 1); }, 3, 1, VT_I4, "", 0},
        {"a string in 7 bytes", [] { return String(u"ab"); }, 7, 1, VT_BSTR, "", 0},
        {"shorts in 5 bytes",
         [] {
             // Two shorts fill 4 of the 5 bytes. The fifth cannot hold half a short, so it stays
             // as it was and the size comes back as 4.
             return Array(VT_I2, {1, 2, 3});
         },
         5, 9, VT_I2, "01 00 02 00", 2},
        {"one short wanted",
         [] {
             // Here the count is the limit, not the room: 9 bytes would hold all three shorts, but
             // one value is wanted.
             return Array(VT_I2, {1, 2, 3});
         },
         9, 1, VT_I2, "01 00", 1},
        {"strings in 9 bytes",
         [] {
             // A string takes 4 bytes for its count of units and 2 for each unit, so "a" needs 6
             // and "bc" needs 8. After the first, 3 of the 9 bytes are left, too few for the
             // second.
             return StringArray({u"a", u"bc"});
         },
         9, 9, VT_BSTR, "01 00 00 00 61 00", 1},
        {"VARIANTs: the second long has no room",
         [] {
             // The first long leaves 2 bytes, so the second is left out whole. With only longs
             // produced the result is VT_I4, although the source is an array of VARIANTs.
             return Variants({Value(VT_I4, 1), Value(VT_I4, 2)});
         },
         6, 9, VT_I4, "01 00 00 00", 1},
        {"VARIANTs: two of three values wanted",
         [] {
             // One byte plus the 6 of the string record make 7. The count of 2 ends the walk
             // before the long, and the two different types make the result VT_VARIANT.
             return Variants({Value(VT_UI1, 1), String(u"a"), Value(VT_I4, 2)});
         },
         64, 2, VT_VARIANT, "01 01 00 00 00 61 00", 2},
        {"VARIANTs: an array without elements is passed by",
         [] {
             // The first two elements use neither room nor count, and they do not affect the
             // result: the one long alone decides on VT_I4.
             return Variants({NullArray(VT_I2), EmptyArray(VT_I4), Value(VT_I4, 7)});
         },
         4, 9, VT_I4, "07 00 00 00", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        VariantProbe probe;
        const VariantBox box(c.make());
        const VARIANT &stored = box.Root();
        // The filler makes a stray write visible: the byte just after those produced must still be
        // 0xCC. The longest case produces 7 bytes, so that index stays inside the 64, even where
        // the room given is the whole buffer.
        Bytes buffer(64, 0xCC);
        std::int32_t size = c.room;
        std::int32_t count = c.wanted;
        EXPECT_EQ(probe.GetVar(&stored, buffer.data(), &size, &count, 0), c.result);
        const Bytes produced = Hex(c.produced);
        EXPECT_EQ(size, static_cast<std::int32_t>(produced.size()));
        EXPECT_EQ(count, c.values);
        EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + size), produced);
        EXPECT_EQ(buffer[size], 0xCC) << "nothing beyond the bytes produced";
        EXPECT_TRUE(Clean(probe));
    }
}

// Unlike a lack of room, a type or shape that cannot be stored is a recorded failure. The room of
// 64 bytes and the count of 9 are ample for the elements here, which leaves the VARIANT itself as
// the reason.
TEST_F(EngineVariantBuffer, GetVarRefusesWhatItCannotStore) {
    VariantBox i4(Value(VT_I4, 1));
    const struct {
        const char *name;
        std::function<VARIANT(VariantBox &)> make;
    } cases[] = {
        {"VT_EMPTY", [](VariantBox &) { return Value(VT_EMPTY, 0); }},
        {"VT_I8", [](VariantBox &) { return Value(VT_I8, 1); }},
        {"VT_ERROR", [](VariantBox &) { return Value(VT_ERROR, 1); }},
        {"missing array", [](VariantBox &) { return NullArray(VT_I4); }},
        {"two dimensions", [](VariantBox &) { return TwoDimensional(VT_I4); }},
        {"VT_I8 array", [](VariantBox &) { return Array(VT_I8, {1}); }},
        {"VT_I4 by reference to nothing", [](VariantBox &) { return ReferenceToNothing(VT_I4); }},
        {"array by reference to nothing",
         [](VariantBox &) { return ReferenceToNothing(VT_ARRAY | VT_I4); }},
        {"VARIANTs with a two-dimensional array",
         [](VariantBox &) {
             // The leading VT_I4 could be stored on its own. One element that cannot be stored
             // makes the whole call fail, rather than giving a shorter result.
             return Variants({Value(VT_I4, 1), TwoDimensional(VT_I2)});
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        VariantProbe probe;
        VariantBox box;
        box.Set(c.make(box));
        unsigned char buffer[64];
        std::int32_t size = 64;
        std::int32_t count = 9;
        EXPECT_TRUE(FailedWith(probe, probe.GetVar(&box.Root(), buffer, &size, &count, 0),
                               ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER));
    }

    // From here on the VARIANT is a plain VT_I4 that would fit into the 8 bytes, and each call
    // spoils one argument: the VARIANT, the buffer, the room and then the count.
    VariantProbe probe;
    unsigned char buffer[8];
    std::int32_t size = 8;
    std::int32_t count = 1;
    std::int32_t zero = 0;
    EXPECT_TRUE(FailedWith(probe, probe.GetVar(nullptr, buffer, &size, &count, 0),
                           ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(FailedWith(probe, probe.GetVar(&i4.Root(), nullptr, &size, &count, 0),
                           ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(FailedWith(probe, probe.GetVar(&i4.Root(), buffer, &zero, &count, 0),
                           ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(FailedWith(probe, probe.GetVar(&i4.Root(), buffer, &size, &zero, 0),
                           ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER));
}

// A string record that does not lie wholly within the bytes is never read: a scalar takes
// nothing, an array stops before it.
TEST_F(EngineVariantBuffer, SetVarTakesOnlyWholeValues) {
    // Each case lists the type returned, the bytes used, the values set and the VARIANT expected
    // afterwards. Bytes that end too early are no failure: what could not be set keeps its old
    // value. A string count of ff ff ff ff is a whole record of 4 bytes that sets a null string,
    // so it does count as one value.
    const struct {
        const char *name;
        std::function<VARIANT()> make;
        const char *source;
        std::int32_t result;
        std::int32_t used;
        std::int32_t values;
        std::function<VARIANT()> after;
    } cases[] = {
        {"a long from 3 bytes", [] { return Value(VT_I4, 0x55); }, "01 00 00", VT_I4, 0, 0,
         [] { return Value(VT_I4, 0x55); }},
        {"a cut string record", [] { return String(u"zz"); }, "05 00 00 00 61 00", VT_BSTR, 0, 0,
         [] { return String(u"zz"); }},
        {"a string count cut", [] { return String(u"zz"); }, "01 00 00", VT_BSTR, 0, 0,
         [] { return String(u"zz"); }},
        {"a negative string count", [] { return String(u"zz"); }, "ff ff ff ff", VT_BSTR, 4, 1,
         [] { return NullString(); }},
        {"strings, the second record cut",
         [] {
             // The first record takes 6 bytes. The second announces 2 units and so needs 8 bytes,
             // but 6 are left, and the walk ends with 6 bytes used and one value set.
             return StringArray({u"x", u"y", u"z"});
         },
         "01 00 00 00 61 00 02 00 00 00 62 00", VT_BSTR, 6, 1,
         [] {
             return StringArray({u"a", u"y", u"z"});
         }},
        {"shorts from 5 bytes",
         [] {
             // Five bytes hold two whole shorts. The odd byte 03 is not counted as used, and the
             // third element keeps its 7.
             return Array(VT_I2, {7, 7, 7});
         },
         "01 00 02 00 03", VT_I2, 4, 2,
         [] {
             return Array(VT_I2, {1, 2, 7});
         }},
        {"VARIANTs, the second long cut",
         [] {
             // After the first long 2 bytes are left, half of what the second needs. The result is
             // VT_I4 because every value set was a long.
             return Variants({Value(VT_I4, 7), Value(VT_I4, 7)});
         },
         "01 00 00 00 02 00", VT_I4, 4, 1,
         [] {
             return Variants({Value(VT_I4, 1), Value(VT_I4, 7)});
         }},
        {"VARIANTs, a string record cut",
         [] {
             // The byte 05 is set first. The string record then announces 3 units, 10 bytes in
             // all, while 6 are left. The result is VT_UI1 and not VT_VARIANT, since the string
             // was not set and does not count towards the type.
             return Variants({Value(VT_UI1, 7), String(u"zz")});
         },
         "05 03 00 00 00 61 00", VT_UI1, 1, 1,
         [] {
             return Variants({Value(VT_UI1, 5), String(u"zz")});
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        VariantProbe probe;
        VariantBox box(c.make());
        Bytes source = Hex(c.source);
        auto size = static_cast<std::int32_t>(source.size());
        // Nine is more than any VARIANT in the table holds, so the bytes decide where each case
        // ends.
        std::int32_t count = 9;
        EXPECT_EQ(probe.SetVar(&box.Root(), source.data(), &size, &count, VT_VARIANT, 0, 0, 0),
                  c.result);
        EXPECT_EQ(size, c.used);
        EXPECT_EQ(count, c.values);
        VariantBox after(c.after());
        EXPECT_TRUE(SameValues(after.Root(), box.Root()));
        EXPECT_TRUE(Clean(probe));
    }
}

// With the last argument set to 1 the source is read with the high byte first. Reversal works on
// each number by itself: the long, the string's count, each of its units and each short, not on
// the element as a whole.
TEST_F(EngineVariantBuffer, SetVarReversesEachValueWhenSwapping) {
    VariantProbe probe;
    VariantBox box(Variants({Value(VT_I4, 0), String(u"zz"), Array(VT_I2, {0, 0})}));
    // The bytes split into 01 02 03 04 for the long, 00 00 00 01 for a count of one unit, 00 61
    // for that unit, and 00 01 and 00 02 for the shorts. That is 4 + 6 + 4 = 14 bytes for 1 + 1 +
    // 2 = 4 values.
    Bytes source = Hex("01 02 03 04 00 00 00 01 00 61 00 01 00 02");
    auto size = static_cast<std::int32_t>(source.size());
    std::int32_t count = 9;
    EXPECT_EQ(probe.SetVar(&box.Root(), source.data(), &size, &count, VT_VARIANT, 0, 0, 1),
              VT_VARIANT);
    EXPECT_EQ(size, 14);
    EXPECT_EQ(count, 4);
    VariantBox expected(Variants({Value(VT_I4, 0x01020304), String(u"a"), Array(VT_I2, {1, 2})}));
    EXPECT_TRUE(SameValues(expected.Root(), box.Root()));
}

// With the seventh argument set to 1 the source pointer is taken as a list of runs instead of
// plain bytes. Each element of the VARIANT array takes its values from a run of its own, so the
// runs must stand in the order of the elements and match their types.
TEST_F(EngineVariantBuffer, SetVarFromRunsTakesOneRunPerElement) {
    VariantProbe probe;
    VariantBox box(Variants({Value(VT_UI1, 0), String(u"zz"), Array(VT_I2, {0, 0})}));
    Runs runs;
    runs.Add(NumberRun(VT_UI1, Hex("05")));
    runs.Add(StringRun({u"ab"}));
    runs.Add(NumberRun(VT_I2, Hex("01 00 02 00")));
    // The cursor has to be put on the first run before the call. Adding runs does not do it, and
    // SetVar refuses a list without a run under the cursor.
    runs.m_current = 0;
    // The size is counted as the values would be stored: 1 for the byte, 4 + 2 * 2 = 8 for "ab"
    // and 2 * 2 = 4 for the shorts. A string run counts its 4-byte length too, although it is
    // given as text.
    std::int32_t size = 1 + 8 + 4;
    std::int32_t count = 4;
    EXPECT_EQ(probe.SetVar(&box.Root(), &runs, &size, &count, VT_VARIANT, 0, 1, 0), VT_VARIANT);
    EXPECT_EQ(size, 13);
    EXPECT_EQ(count, 4);
    VariantBox expected(Variants({Value(VT_UI1, 5), String(u"ab"), Array(VT_I2, {1, 2})}));
    EXPECT_TRUE(SameValues(expected.Root(), box.Root()));
    EXPECT_TRUE(Clean(probe));
}

// The size and count promise two longs, but the list holds one run. The first element is set
// before the shortage shows, and it is not taken back.
TEST_F(EngineVariantBuffer, RunsUsedUpBeforeTheElementsRecordInvalidData) {
    VariantProbe probe;
    VariantBox box(Variants({Value(VT_I4, 0), Value(VT_I4, 7)}));
    Runs runs;
    runs.Add(NumberRun(VT_I4, Hex("01 00 00 00")));
    runs.m_current = 0;
    std::int32_t size = 8;
    std::int32_t count = 2;
    // The call reports the part it managed, VT_I4 with 4 bytes and one value, and records a
    // failure as well. The result alone therefore does not tell that something went wrong, which
    // is why the failure and error are read separately below.
    EXPECT_EQ(probe.SetVar(&box.Root(), &runs, &size, &count, VT_VARIANT, 0, 1, 0), VT_I4);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(probe.GetFailure(), ZVX_FAILURE_INTERNAL);
    EXPECT_EQ(probe.GetError(), static_cast<std::int32_t>(ERROR_INVALID_DATA));
    VariantBox expected(Variants({Value(VT_I4, 1), Value(VT_I4, 7)}));
    EXPECT_TRUE(SameValues(expected.Root(), box.Root()));
}

// The walk moves to the next run only for another element to set.
TEST_F(EngineVariantBuffer, RunsThatHoldEveryValueWantedRecordNothing) {
    VariantProbe probe;
    // There are three elements but two runs. The count of 2 is reached with the second run, so the
    // third element asks for no run and its absence is no error.
    VariantBox box(Variants({Value(VT_I4, 0), Value(VT_I4, 0), Value(VT_I4, 7)}));
    Runs runs;
    runs.Add(NumberRun(VT_I4, Hex("01 00 00 00")));
    runs.Add(NumberRun(VT_I4, Hex("02 00 00 00")));
    runs.m_current = 0;
    std::int32_t size = 8;
    std::int32_t count = 2;
    EXPECT_EQ(probe.SetVar(&box.Root(), &runs, &size, &count, VT_VARIANT, 0, 1, 0), VT_I4);
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(Clean(probe));
}

// A text without a value in a run stands for a record that could not be read. That differs from a
// stored count of -1, which sets a null string. In the second case the call fails although the
// first text is there.
TEST_F(EngineVariantBuffer, AMissingStringRecordIsInvalidData) {
    const struct {
        const char *name;
        std::function<VARIANT()> make;
        std::vector<std::optional<std::u16string>> texts;
    } cases[] = {
        {"string", [] { return String(u"zz"); }, {std::nullopt}},
        {"strings",
         [] {
             return StringArray({u"y", u"z"});
         },
         {u"a", std::nullopt}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        VariantProbe probe;
        VariantBox box(c.make());
        Runs runs;
        runs.Add(StringRun(c.texts));
        runs.m_current = 0;
        std::int32_t size = 64;
        std::int32_t count = 2;
        EXPECT_TRUE(FailedWith(probe, probe.SetVar(&box.Root(), &runs, &size, &count, 12, 0, 1, 0),
                               ZVX_FAILURE_INTERNAL, ERROR_INVALID_DATA));
    }
}

// VT_R4 and VT_I4 both take 4 bytes, yet the array case is refused: equal size is not enough. A
// data type of 12 is VT_VARIANT, which lets the VARIANT describe itself, and VT_EMPTY has no
// values to describe.
TEST_F(EngineVariantBuffer, SetVarRefusesWhatItCannotSet) {
    const struct {
        const char *name;
        std::function<VARIANT(VariantBox &)> make;
        std::int32_t dataType;
    } cases[] = {
        {"VT_EMPTY described by itself", [](VariantBox &) { return Value(VT_EMPTY, 0); }, 12},
        {"VT_I2 by reference as VT_I4", [](VariantBox &box) { return box.Ref(Value(VT_I2, 0)); },
         VT_I4},
        {"VT_I4 array as VT_R4", [](VariantBox &) { return Array(VT_I4, {0}); }, VT_R4},
        {"two dimensions", [](VariantBox &) { return TwoDimensional(VT_I4); }, 12},
        {"missing VARIANT array", [](VariantBox &) { return NullArray(VT_VARIANT); }, 12},
        {"VT_ARRAY data type", [](VariantBox &) { return Value(VT_I4, 0); }, VT_ARRAY | VT_I4},
        {"VT_I4 by reference to nothing", [](VariantBox &) { return ReferenceToNothing(VT_I4); },
         12},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        VariantProbe probe;
        VariantBox box;
        // The box exists before the VARIANT is made because the by-reference case builds its
        // VARIANT through box.Ref.
        box.Set(c.make(box));
        Bytes source(16, 1);
        std::int32_t size = 16;
        std::int32_t count = 1;
        EXPECT_TRUE(FailedWith(
            probe, probe.SetVar(&box.Root(), source.data(), &size, &count, c.dataType, 1, 0, 0),
            ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER));
    }

    VariantProbe probe;
    VariantBox i4(Value(VT_I4, 0));
    Bytes source(4, 1);
    std::int32_t size = 4;
    std::int32_t count = 1;
    std::int32_t zero = 0;
    // Each call is kept as a function and run inside the loop below, so that a mismatch is
    // reported under the name of its case. The captured variables are shared by reference, and
    // each case replaces one good argument with a null or a zero.
    const struct {
        const char *name;
        std::function<std::int32_t()> call;
    } arguments[] = {
        {"null VARIANT",
         [&] { return probe.SetVar(nullptr, source.data(), &size, &count, 12, 0, 0, 0); }},
        {"null source",
         [&] { return probe.SetVar(&i4.Root(), nullptr, &size, &count, 12, 0, 0, 0); }},
        {"null size",
         [&] { return probe.SetVar(&i4.Root(), source.data(), nullptr, &count, 12, 0, 0, 0); }},
        {"null count",
         [&] { return probe.SetVar(&i4.Root(), source.data(), &size, nullptr, 12, 0, 0, 0); }},
        {"size 0",
         [&] { return probe.SetVar(&i4.Root(), source.data(), &zero, &count, 12, 0, 0, 0); }},
        {"count 0",
         [&] { return probe.SetVar(&i4.Root(), source.data(), &size, &zero, 12, 0, 0, 0); }},
    };
    for (const auto &a : arguments) {
        SCOPED_TRACE(a.name);
        EXPECT_TRUE(FailedWith(probe, a.call(), ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER));
    }
}

// The run, the size and the count would all suit one long. What differs from the tests above is
// that m_current is left as it is after Add, and that alone makes the call fail, for a scalar as
// for both kinds of array.
TEST_F(EngineVariantBuffer, SetVarNeedsARunUnderTheCursor) {
    const struct {
        const char *name;
        std::function<VARIANT()> make;
    } cases[] = {
        {"scalar", [] { return Value(VT_I4, 0); }},
        {"array", [] { return Array(VT_I4, {0}); }},
        {"VARIANTs", [] { return Variants({Value(VT_I4, 0)}); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        VariantProbe probe;
        VariantBox box(c.make());
        Runs runs;
        runs.Add(NumberRun(VT_I4, Hex("01 00 00 00")));
        std::int32_t size = 4;
        std::int32_t count = 1;
        EXPECT_TRUE(FailedWith(probe, probe.SetVar(&box.Root(), &runs, &size, &count, 12, 0, 1, 0),
                               ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER));
    }
}

}  // namespace

/*
 * Pins the binary layout of the Automation structures to fixed sizes and offsets for 64-bit
 * pointers, so that code compiled against other headers can share them. Offsets are listed in
 * tables and checked by ExpectOffsets, while a few tests write one union member and read another
 * to confirm the overlap. The last two tests check the mapping of Win32 error codes to HRESULTs
 * and the order of functions in an interface table.
 */
#include <cstddef>

#include <gtest/gtest.h>

#include <winapi/OleAuto.h>

#include "OleAutTestSupport.h"

namespace {

struct Offset {
    const char *member;
    std::size_t actual;
    std::size_t expected;
};

// Uses EXPECT, so one run reports every wrong member by name and not just the first.
void ExpectOffsets(std::initializer_list<Offset> offsets) {
    for (const Offset &offset : offsets) {
        EXPECT_EQ(offset.actual, offset.expected) << offset.member;
    }
}

}  // namespace

TEST(OleAutLayout, VariantHasTypeWordReservedWordsAndValueAtEight) {
    // Eight bytes of type and reserved words, then sixteen for the largest value: the record
    // pointer at 8 and its description pointer at 16.
    EXPECT_EQ(sizeof(VARIANT), 24u);
    EXPECT_EQ(alignof(VARIANT), 8u);
    ExpectOffsets({
        {"vt", offsetof(VARIANT, vt), 0},
        {"wReserved1", offsetof(VARIANT, wReserved1), 2},
        {"wReserved2", offsetof(VARIANT, wReserved2), 4},
        {"wReserved3", offsetof(VARIANT, wReserved3), 6},
        {"decVal", offsetof(VARIANT, decVal), 0},
        {"pvRecord", offsetof(VARIANT, pvRecord), 8},
        {"pRecInfo", offsetof(VARIANT, pRecInfo), 16},
    });
}

TEST(OleAutLayout, EveryValueMemberStartsAtEight) {
    // The common start lets code address any of these values through one member; SameValue, for
    // example, compares bytes beginning at llVal whatever the type. A member added to the union
    // needs its own row here.
    ExpectOffsets({
        {"llVal", offsetof(VARIANT, llVal), 8},
        {"lVal", offsetof(VARIANT, lVal), 8},
        {"bVal", offsetof(VARIANT, bVal), 8},
        {"iVal", offsetof(VARIANT, iVal), 8},
        {"fltVal", offsetof(VARIANT, fltVal), 8},
        {"dblVal", offsetof(VARIANT, dblVal), 8},
        {"boolVal", offsetof(VARIANT, boolVal), 8},
        {"scode", offsetof(VARIANT, scode), 8},
        {"cyVal", offsetof(VARIANT, cyVal), 8},
        {"date", offsetof(VARIANT, date), 8},
        {"bstrVal", offsetof(VARIANT, bstrVal), 8},
        {"punkVal", offsetof(VARIANT, punkVal), 8},
        {"pdispVal", offsetof(VARIANT, pdispVal), 8},
        {"parray", offsetof(VARIANT, parray), 8},
        {"pbVal", offsetof(VARIANT, pbVal), 8},
        {"piVal", offsetof(VARIANT, piVal), 8},
        {"plVal", offsetof(VARIANT, plVal), 8},
        {"pllVal", offsetof(VARIANT, pllVal), 8},
        {"pfltVal", offsetof(VARIANT, pfltVal), 8},
        {"pdblVal", offsetof(VARIANT, pdblVal), 8},
        {"pboolVal", offsetof(VARIANT, pboolVal), 8},
        {"pscode", offsetof(VARIANT, pscode), 8},
        {"pcyVal", offsetof(VARIANT, pcyVal), 8},
        {"pdate", offsetof(VARIANT, pdate), 8},
        {"pbstrVal", offsetof(VARIANT, pbstrVal), 8},
        {"ppunkVal", offsetof(VARIANT, ppunkVal), 8},
        {"ppdispVal", offsetof(VARIANT, ppdispVal), 8},
        {"pparray", offsetof(VARIANT, pparray), 8},
        {"pvarVal", offsetof(VARIANT, pvarVal), 8},
        {"byref", offsetof(VARIANT, byref), 8},
        {"cVal", offsetof(VARIANT, cVal), 8},
        {"uiVal", offsetof(VARIANT, uiVal), 8},
        {"ulVal", offsetof(VARIANT, ulVal), 8},
        {"ullVal", offsetof(VARIANT, ullVal), 8},
        {"intVal", offsetof(VARIANT, intVal), 8},
        {"uintVal", offsetof(VARIANT, uintVal), 8},
        {"pdecVal", offsetof(VARIANT, pdecVal), 8},
        {"pcVal", offsetof(VARIANT, pcVal), 8},
        {"puiVal", offsetof(VARIANT, puiVal), 8},
        {"pulVal", offsetof(VARIANT, pulVal), 8},
        {"pullVal", offsetof(VARIANT, pullVal), 8},
        {"pintVal", offsetof(VARIANT, pintVal), 8},
        {"puintVal", offsetof(VARIANT, puintVal), 8},
    });
}

TEST(OleAutLayout, DecimalOverlaysTheWholeVariant) {
    // At 16 bytes the decimal fills the type word, the reserved words and the first eight value
    // bytes. Inside it, signscale spans scale and sign, and Lo64 spans Lo32 and Mid32.
    EXPECT_EQ(sizeof(DECIMAL), 16u);
    ExpectOffsets({
        {"wReserved", offsetof(DECIMAL, wReserved), 0},
        {"scale", offsetof(DECIMAL, scale), 2},
        {"sign", offsetof(DECIMAL, sign), 3},
        {"signscale", offsetof(DECIMAL, signscale), 2},
        {"Hi32", offsetof(DECIMAL, Hi32), 4},
        {"Lo32", offsetof(DECIMAL, Lo32), 8},
        {"Mid32", offsetof(DECIMAL, Mid32), 12},
        {"Lo64", offsetof(DECIMAL, Lo64), 8},
    });
    VARIANT value;
    // Written before vt because both occupy the first two bytes; in the other order the zero would
    // erase the type. Reading wReserved back therefore gives VT_DECIMAL.
    value.decVal.wReserved = 0;
    value.vt = VT_DECIMAL;
    value.decVal.Lo64 = 0x1122334455667788u;
    EXPECT_EQ(value.decVal.wReserved, VT_DECIMAL);
    EXPECT_EQ(value.llVal, 0x1122334455667788);
}

TEST(OleAutLayout, SafeArrayCurrencyAndSystemTime) {
    // Four bytes of padding follow cLocks so that pvData is aligned at 16. The 32 bytes include
    // one SAFEARRAYBOUND at 24; further dimensions extend beyond the declared structure.
    EXPECT_EQ(sizeof(SAFEARRAY), 32u);
    EXPECT_EQ(sizeof(SAFEARRAYBOUND), 8u);
    EXPECT_EQ(sizeof(CY), 8u);
    EXPECT_EQ(sizeof(SYSTEMTIME), 16u);
    ExpectOffsets({
        {"cDims", offsetof(SAFEARRAY, cDims), 0},
        {"fFeatures", offsetof(SAFEARRAY, fFeatures), 2},
        {"cbElements", offsetof(SAFEARRAY, cbElements), 4},
        {"cLocks", offsetof(SAFEARRAY, cLocks), 8},
        {"pvData", offsetof(SAFEARRAY, pvData), 16},
        {"rgsabound", offsetof(SAFEARRAY, rgsabound), 24},
        {"cElements", offsetof(SAFEARRAYBOUND, cElements), 0},
        {"lLbound", offsetof(SAFEARRAYBOUND, lLbound), 4},
        {"CY.Lo", offsetof(CY, Lo), 0},
        {"CY.Hi", offsetof(CY, Hi), 4},
        {"wDayOfWeek", offsetof(SYSTEMTIME, wDayOfWeek), 4},
        {"wMilliseconds", offsetof(SYSTEMTIME, wMilliseconds), 14},
    });
    CY currency;
    // As 64 bits, -2 is FFFFFFFF FFFFFFFE in hex. The unsigned Lo holds the lower half and the
    // signed Hi reads the upper half as -1, which also confirms that the low half comes first in
    // memory.
    currency.int64 = -2;
    EXPECT_EQ(currency.Lo, 0xFFFFFFFEu);
    EXPECT_EQ(currency.Hi, -1);
}

TEST(OleAutLayout, DispatchParameterStructures) {
    // The offsets follow from pointer alignment: two pointers put cArgs at 16, and the two leading
    // words of EXCEPINFO are padded to 8 before bstrSource.
    ExpectOffsets({
        {"Data2", offsetof(GUID, Data2), 4},
        {"Data4", offsetof(GUID, Data4), 8},
        {"cArgs", offsetof(DISPPARAMS, cArgs), 16},
        {"cNamedArgs", offsetof(DISPPARAMS, cNamedArgs), 20},
        {"bstrSource", offsetof(EXCEPINFO, bstrSource), 8},
        {"dwHelpContext", offsetof(EXCEPINFO, dwHelpContext), 32},
        {"pfnDeferredFillIn", offsetof(EXCEPINFO, pfnDeferredFillIn), 48},
        {"scode", offsetof(EXCEPINFO, scode), 56},
    });
}

TEST(OleAutLayout, Win32ErrorsBecomeHresults) {
    // Zero must stay S_OK and not gain the failure bits. Other codes go into the low word, so 87,
    // hex 57, becomes 80070057. A value that is already a failure HRESULT, such as E_FAIL, passes
    // through unchanged.
    EXPECT_EQ(HRESULT_FROM_WIN32(0), S_OK);
    EXPECT_EQ(HRESULT_FROM_WIN32(14), E_OUTOFMEMORY);
    EXPECT_EQ(HRESULT_FROM_WIN32(87), E_INVALIDARG);
    EXPECT_EQ(HRESULT_FROM_WIN32(static_cast<DWORD>(E_FAIL)), E_FAIL);
    // Success depends on the sign bit alone, so S_FALSE, which is 1, still counts as success.
    EXPECT_TRUE(SUCCEEDED(S_FALSE));
    EXPECT_TRUE(FAILED(DISP_E_OVERFLOW));
}

// A C caller sees IUnknown's three functions, then IDispatch's, in the first table slots.
TEST(OleAutLayout, InterfaceTablesHaveComOrder) {
    oleaut_test::CountedObject object;
    using CountCall = ULONG (*)(void *);
    using TypeInfoCountCall = HRESULT (*)(void *, UINT *);
    // The object begins with the pointer to its function table. Slot 0 is QueryInterface, 1
    // AddRef, 2 Release and 3 GetTypeInfoCount, and the object's address is passed explicitly as
    // the first argument, as a C caller does.
    void **table = *reinterpret_cast<void ***>(&object);
    // The count goes from 1 to 2 and back to 1, so the object on the stack is not released for
    // good.
    EXPECT_EQ(reinterpret_cast<CountCall>(table[1])(&object), 2u);
    EXPECT_EQ(reinterpret_cast<CountCall>(table[2])(&object), 1u);
    // Starts at 7 so that the 0 checked below must have been written by the call.
    UINT count = 7;
    EXPECT_EQ(reinterpret_cast<TypeInfoCountCall>(table[3])(&object, &count), S_OK);
    EXPECT_EQ(count, 0u);
}

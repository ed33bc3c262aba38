// Building VARIANTs of every numeric type and comparing them, for the conversion tables.
#pragma once

#include <cstdint>
#include <cstring>
#include <ostream>

#include <gtest/gtest.h>

#include <winapi/OleAuto.h>

namespace oleaut_test {

// Sets the type and leaves the value part zero; the text tests use Typed(VT_BSTR) as a string
// VARIANT with a null pointer.
inline VARIANT Typed(VARTYPE type) {
    VARIANT result{};
    result.vt = type;
    return result;
}

// VT_EMPTY is 0, so a value-initialized VARIANT is already a valid empty one and can serve as a
// destination.
inline VARIANT Empty() {
    return VARIANT{};
}
// clang-format off
inline VARIANT I1(std::int8_t v) { VARIANT r = Typed(VT_I1); r.cVal = static_cast<CHAR>(v); return r; }
inline VARIANT UI1(BYTE v) { VARIANT r = Typed(VT_UI1); r.bVal = v; return r; }
inline VARIANT I2(SHORT v) { VARIANT r = Typed(VT_I2); r.iVal = v; return r; }
inline VARIANT UI2(USHORT v) { VARIANT r = Typed(VT_UI2); r.uiVal = v; return r; }
inline VARIANT I4(LONG v) { VARIANT r = Typed(VT_I4); r.lVal = v; return r; }
inline VARIANT UI4(ULONG v) { VARIANT r = Typed(VT_UI4); r.ulVal = v; return r; }
// As wide as I4 but with its own type code, so SameValue tells Int(7) and I4(7) apart.
inline VARIANT Int(INT v) { VARIANT r = Typed(VT_INT); r.intVal = v; return r; }
inline VARIANT UInt(UINT v) { VARIANT r = Typed(VT_UINT); r.uintVal = v; return r; }
inline VARIANT I8(LONGLONG v) { VARIANT r = Typed(VT_I8); r.llVal = v; return r; }
inline VARIANT UI8(ULONGLONG v) { VARIANT r = Typed(VT_UI8); r.ullVal = v; return r; }
inline VARIANT R4(FLOAT v) { VARIANT r = Typed(VT_R4); r.fltVal = v; return r; }
inline VARIANT R8(DOUBLE v) { VARIANT r = Typed(VT_R8); r.dblVal = v; return r; }
inline VARIANT Date(DATE v) { VARIANT r = Typed(VT_DATE); r.date = v; return r; }
// Pass VARIANT_TRUE, which is -1, and not 1: the comparison looks at all 16 bits.
inline VARIANT Bool(VARIANT_BOOL v) { VARIANT r = Typed(VT_BOOL); r.boolVal = v; return r; }
// Takes ten-thousandths: Cy(-12345678) is -1234.5678.
inline VARIANT Cy(LONGLONG units) { VARIANT r = Typed(VT_CY); r.cyVal.int64 = units; return r; }
// clang-format on
inline DECIMAL DecimalOf(bool negative, BYTE scale, ULONG hi, ULONGLONG lo) {
    // The value is the 96-bit integer hi:lo divided by ten to the power of scale, with the sign
    // kept apart: (true, 3, 0, 125) is -0.125. The scale is not checked, which lets a test build
    // an invalid one. Zeroing first also clears wReserved, which whole-structure comparisons
    // include.
    DECIMAL value{};
    value.scale = scale;
    value.sign = negative ? DECIMAL_NEG : 0;
    value.Hi32 = hi;
    value.Lo64 = lo;
    return value;
}
inline VARIANT Dec(bool negative, BYTE scale, ULONG hi, ULONGLONG lo) {
    VARIANT result{};
    result.decVal = DecimalOf(negative, scale, hi, lo);
    // Must come after decVal is assigned: the decimal covers the VARIANT from its first byte, and
    // its wReserved would overwrite the type.
    result.vt = VT_DECIMAL;
    return result;
}

// The bytes that hold the value of a numeric type, from the start of the union.
inline std::size_t ValueBytes(VARTYPE type) {
    switch (type) {
        case VT_I1:
        case VT_UI1:
            return 1;
        case VT_I2:
        case VT_UI2:
        case VT_BOOL:
            return 2;
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
        case VT_R4:
            return 4;
        // Covers the 64-bit integers, VT_R8, VT_CY and VT_DATE. VT_DECIMAL does not fit this
        // scheme and is handled in SameValue.
        default:
            return 8;
    }
}

// Whether two numeric VARIANTs have the same type and value, bit for bit.
inline ::testing::AssertionResult SameValue(const VARIANT &actual, const VARIANT &expected) {
    if (actual.vt != expected.vt) {
        return ::testing::AssertionFailure()
               << "type " << actual.vt << ", expected " << expected.vt;
    }
    // A decimal is compared from byte 2, past the type word, over its scale, sign and 96 bits, so
    // 1.0 and 1.00 count as different. Other types compare just their own width, because the rest
    // of the union may hold leftovers.
    bool same = expected.vt == VT_DECIMAL
                    ? std::memcmp(reinterpret_cast<const char *>(&actual) + 2,
                                  reinterpret_cast<const char *>(&expected) + 2, 14) == 0
                    : std::memcmp(&actual.llVal, &expected.llVal, ValueBytes(expected.vt)) == 0;
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "value bits " << std::hex << actual.llVal << ", expected " << expected.llVal
           << (expected.vt == VT_DECIMAL ? " (decimal: see Hi32, scale, sign)" : "");
}

struct ConversionCase {
    const char *name;
    VARIANT source;
    VARTYPE target;
    HRESULT status;
    VARIANT expected;  // when the status is S_OK
};

inline void ExpectConversions(std::initializer_list<ConversionCase> cases) {
    for (const ConversionCase &c : cases) {
        VARIANT result;
        // The empty type set here is what the failure check below expects to find unchanged.
        VariantInit(&result);
        HRESULT status = VariantChangeType(&result, &c.source, 0, c.target);
        EXPECT_EQ(status, c.status) << c.name;
        // The expected value is meaningful only for a success that was also expected. The result
        // is not cleared afterwards, so targets should be types that own no memory.
        if (status == S_OK && c.status == S_OK) {
            EXPECT_TRUE(SameValue(result, c.expected)) << c.name;
        }
        if (status != S_OK) {
            EXPECT_EQ(result.vt, VT_EMPTY) << c.name;
        }
    }
}

}  // namespace oleaut_test

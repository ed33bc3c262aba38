/*
 * Checks DispCallFunc, which calls a function whose argument types are known only at run time. One
 * test passes a plain function's address, the other an object and an offset into its table of
 * functions. The second also covers refused calling conventions and types.
 */
#include <gtest/gtest.h>
#include <winapi/OleAuto.h>
#include <winapi/TypeLib.h>

#include <cstdint>

namespace {

// Adds up all its parameters, so one that arrives damaged or in the wrong place changes the sum.
double Combine(signed char a, short b, int c, long long d, float e, double f, VARIANT v,
               BSTR text) {
    return a + b + c + static_cast<double>(d) + e + f + v.lVal + (text != nullptr ? text[0] : 0);
}

struct Counter {
    virtual HRESULT Add(LONG amount, LONG *total) = 0;
};

struct CounterObject : Counter {
    LONG value = 100;
    HRESULT Add(LONG amount, LONG *total) override {
        value += amount;
        *total = value;
        // A success code other than S_OK, to tell the method's own result from that of
        // DispCallFunc.
        return static_cast<HRESULT>(0x00000007);
    }
};

TEST(DispCallFunc, PlainFunctionWithEveryKindOfArgument) {
    VARIANT args[8];
    // The types array says how to read most of these, so vt is set only where a whole VARIANT is
    // passed.
    for (VARIANT &arg : args) VariantInit(&arg);
    args[0].cVal = -3;
    args[1].iVal = -300;
    args[2].lVal = 70000;
    args[3].llVal = 5000000000LL;
    args[4].fltVal = 0.5f;
    args[5].dblVal = 0.25;
    args[6].vt = VT_I4;
    args[6].lVal = 9;
    args[7].bstrVal = SysAllocString(u"A");
    VARTYPE types[] = {VT_I1, VT_I2, VT_INT, VT_I8, VT_R4, VT_R8, VT_VARIANT, VT_BSTR};
    VARIANTARG *pointers[8];
    for (int i = 0; i < 8; ++i) pointers[i] = &args[i];
    VARIANT result;
    // With a null object, the second argument is the function's address instead of a table offset.
    ASSERT_EQ(DispCallFunc(nullptr, reinterpret_cast<ULONG_PTR>(&Combine), CC_STDCALL, VT_R8, 8,
                           types, pointers, &result),
              S_OK);
    EXPECT_EQ(result.vt, VT_R8);
    // The sum is 5000069771.75; it needs the 64-bit argument whole, and 'A' counts 65.
    EXPECT_DOUBLE_EQ(result.dblVal, -3 - 300 + 70000 + 5000000000.0 + 0.75 + 9 + 'A');
    SysFreeString(args[7].bstrVal);
}

TEST(DispCallFunc, SlotOfATableOfFunctions) {
    CounterObject object;
    LONG total = 0;
    VARIANT amount;
    VARIANT out;
    VariantInit(&amount);
    VariantInit(&out);
    amount.lVal = 23;
    out.plVal = &total;
    VARTYPE types[] = {VT_I4, VT_BYREF | VT_I4};
    VARIANTARG *pointers[] = {&amount, &out};
    VARIANT result;
    // Offset 0 selects Add, the first entry of the table. The cast gives the pointer as the
    // interface that declares it.
    ASSERT_EQ(DispCallFunc(static_cast<Counter *>(&object), 0, CC_STDCALL, VT_HRESULT, 2, types,
                           pointers, &result),
              S_OK);
    EXPECT_EQ(result.lVal, 7);
    // The object starts at 100 and adds 23.
    EXPECT_EQ(total, 123);
    EXPECT_EQ(DispCallFunc(&object, 0, CC_FASTCALL, VT_HRESULT, 2, types, pointers, &result),
              E_INVALIDARG);
    VARTYPE unknown[] = {VT_RECORD};
    EXPECT_EQ(DispCallFunc(&object, 0, CC_STDCALL, VT_HRESULT, 1, unknown, pointers, &result),
              DISP_E_BADVARTYPE);
}

}  // namespace

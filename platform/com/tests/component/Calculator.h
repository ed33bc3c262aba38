// The test component's interface as its clients see it.
#pragma once

#include <winapi/ComBase.h>
#include <winapi/Guid.h>

// The registration script in Calculator.cpp repeats the library and class ids as text, so a change
// here must be made there too.
constexpr GUID kCalculatorLibId = {
    0x6E1A3C52, 0x8D0B, 0x4C3E, {0x9A, 0x57, 0x1F, 0x2B, 0x3C, 0x4D, 0x5E, 0x60}};
constexpr IID kCalculatorIid = {
    0x6E1A3C52, 0x8D0B, 0x4C3E, {0x9A, 0x57, 0x1F, 0x2B, 0x3C, 0x4D, 0x5E, 0x61}};
constexpr CLSID kCalculatorClsid = {
    0x6E1A3C52, 0x8D0B, 0x4C3E, {0x9A, 0x57, 0x1F, 0x2B, 0x3C, 0x4D, 0x5E, 0x62}};
// The second library, the module's type library resource 2, and its interface.
constexpr GUID kCalculator2LibId = {
    0x66536A33, 0x1BC8, 0x4E2A, {0x9D, 0xA1, 0x19, 0x9D, 0xC7, 0xFA, 0xD0, 0xC9}};
constexpr IID kCalculator2Iid = {
    0xC4C26205, 0xD333, 0x40DD, {0xBD, 0xAA, 0xFC, 0xE3, 0x4A, 0xFD, 0xA9, 0xAC}};

struct IPeer : IUnknown {
    virtual HRESULT Ping() = 0;
};

// The fixed LONG base makes ShadeNone the negative number -2147483648.
enum Shade : LONG { ShadeLight = 1, ShadeDark = 2, ShadeNone = static_cast<LONG>(0x80000000u) };

// The order of declaration is the binary layout: after the 7 slots of IDispatch, Add3 is slot 7
// and Scale slot 9. It must match the type library, through which Invoke calls these slots.
struct ICalculator : IDispatch {
    virtual HRESULT Add3(LONG a, LONG b, LONG c, LONG *sum) = 0;
    virtual HRESULT Greet(BSTR name, BSTR *text) = 0;
    virtual HRESULT Scale(LONG value, LONG factor, VARIANT *offset, LONG *result) = 0;
    virtual HRESULT Bump(VARIANT *counter) = 0;
    virtual HRESULT Fail(LONG code) = 0;
    virtual HRESULT Pick(Shade shade, BSTR label, BSTR *text) = 0;
    virtual HRESULT Mix(DOUBLE a, SHORT b, VARIANT_BOOL c, VARIANT d, DOUBLE *total) = 0;
    virtual HRESULT Count(IPeer *peer, LONG *references) = 0;
};

// Adds slots 15 and 16 behind those of ICalculator, so a pointer to this interface also serves as
// the older one.
struct ICalculator2 : ICalculator {
    virtual HRESULT Twice(LONGLONG value, LONGLONG *doubled) = 0;
    virtual HRESULT Tint(Shade shade, LONG *value) = 0;
};

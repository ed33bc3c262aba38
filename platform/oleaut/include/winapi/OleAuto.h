// OLE Automation services under their published names and results: BSTRs, SAFEARRAYs, VARIANTs,
// numeric type conversion and dates.
//
// Memory: a BSTR is one malloc block; its units start 8 bytes into the block, right after the
// 4-byte byte count, and end with a zero unit. A SAFEARRAY descriptor is one malloc block that
// keeps the element type 4 bytes before the descriptor; the elements are a second block.
#pragma once

#include <winapi/ComBase.h>
#include <winapi/Export.h>
#include <winapi/HResult.h>
#include <winapi/OleTypes.h>
#include <winapi/Types.h>

extern "C" {

// Strings.
WINAPI_EXPORT BSTR SysAllocString(const OLECHAR *psz);
WINAPI_EXPORT BSTR SysAllocStringLen(const OLECHAR *strIn, UINT ui);
WINAPI_EXPORT BSTR SysAllocStringByteLen(LPCSTR psz, UINT len);
WINAPI_EXPORT INT SysReAllocString(BSTR *pbstr, const OLECHAR *psz);
WINAPI_EXPORT INT SysReAllocStringLen(BSTR *pbstr, const OLECHAR *psz, UINT len);
WINAPI_EXPORT void SysFreeString(BSTR bstrString);
WINAPI_EXPORT UINT SysStringLen(BSTR pbstr);
WINAPI_EXPORT UINT SysStringByteLen(BSTR bstr);

// Arrays. rgsabound of SafeArrayCreate lists dimension 1 first; the descriptor stores the bounds
// in reverse order.
WINAPI_EXPORT SAFEARRAY *SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND *rgsabound);
WINAPI_EXPORT SAFEARRAY *SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements);
WINAPI_EXPORT HRESULT SafeArrayAllocDescriptor(UINT cDims, SAFEARRAY **ppsaOut);
WINAPI_EXPORT HRESULT SafeArrayAllocDescriptorEx(VARTYPE vt, UINT cDims, SAFEARRAY **ppsaOut);
WINAPI_EXPORT HRESULT SafeArrayAllocData(SAFEARRAY *psa);
WINAPI_EXPORT HRESULT SafeArrayDestroy(SAFEARRAY *psa);
WINAPI_EXPORT HRESULT SafeArrayDestroyData(SAFEARRAY *psa);
WINAPI_EXPORT HRESULT SafeArrayDestroyDescriptor(SAFEARRAY *psa);
WINAPI_EXPORT UINT SafeArrayGetDim(SAFEARRAY *psa);
WINAPI_EXPORT UINT SafeArrayGetElemsize(SAFEARRAY *psa);
WINAPI_EXPORT HRESULT SafeArrayGetLBound(SAFEARRAY *psa, UINT nDim, LONG *plLbound);
WINAPI_EXPORT HRESULT SafeArrayGetUBound(SAFEARRAY *psa, UINT nDim, LONG *plUbound);
WINAPI_EXPORT HRESULT SafeArrayGetVartype(SAFEARRAY *psa, VARTYPE *pvt);
WINAPI_EXPORT HRESULT SafeArrayLock(SAFEARRAY *psa);
WINAPI_EXPORT HRESULT SafeArrayUnlock(SAFEARRAY *psa);
WINAPI_EXPORT HRESULT SafeArrayAccessData(SAFEARRAY *psa, void **ppvData);
WINAPI_EXPORT HRESULT SafeArrayUnaccessData(SAFEARRAY *psa);
// rgIndices[0] is the index of dimension 1, which varies fastest in memory. GetElement writes a
// copy to pv as to an empty variable; PutElement takes a BSTR or an interface pointer as pv
// itself, any other element by address, and replaces the element by a copy.
WINAPI_EXPORT HRESULT SafeArrayGetElement(SAFEARRAY *psa, LONG *rgIndices, void *pv);
WINAPI_EXPORT HRESULT SafeArrayPutElement(SAFEARRAY *psa, LONG *rgIndices, void *pv);
// Changes the bounds of the last dimension.
WINAPI_EXPORT HRESULT SafeArrayRedim(SAFEARRAY *psa, SAFEARRAYBOUND *psaboundNew);
WINAPI_EXPORT HRESULT SafeArrayCopy(SAFEARRAY *psa, SAFEARRAY **ppsaOut);

// Variants.
WINAPI_EXPORT void VariantInit(VARIANTARG *pvarg);
WINAPI_EXPORT HRESULT VariantClear(VARIANTARG *pvarg);
WINAPI_EXPORT HRESULT VariantCopy(VARIANTARG *pvargDest, const VARIANTARG *pvargSrc);
WINAPI_EXPORT HRESULT VariantChangeType(VARIANTARG *pvargDest, const VARIANTARG *pvarSrc,
                                        USHORT wFlags, VARTYPE vt);
WINAPI_EXPORT HRESULT VariantChangeTypeEx(VARIANTARG *pvargDest, const VARIANTARG *pvarSrc,
                                          LCID lcid, USHORT wFlags, VARTYPE vt);

// Numeric conversions.
WINAPI_EXPORT HRESULT VarI4FromR8(DOUBLE dblIn, LONG *plOut);
WINAPI_EXPORT HRESULT VarR8FromCy(CY cyIn, DOUBLE *pdblOut);
WINAPI_EXPORT HRESULT VarR8FromDec(const DECIMAL *pdecIn, DOUBLE *pdblOut);
WINAPI_EXPORT HRESULT VarCyFromI4(LONG lIn, CY *pcyOut);
WINAPI_EXPORT HRESULT VarCyFromR8(DOUBLE dblIn, CY *pcyOut);
WINAPI_EXPORT HRESULT VarCyFromDec(const DECIMAL *pdecIn, CY *pcyOut);
WINAPI_EXPORT HRESULT VarDecFromI4(LONG lIn, DECIMAL *pdecOut);
WINAPI_EXPORT HRESULT VarDecFromR8(DOUBLE dblIn, DECIMAL *pdecOut);
WINAPI_EXPORT HRESULT VarDecFromCy(CY cyIn, DECIMAL *pdecOut);

// Text to value and value to text in the conventions of English (United States), whatever the
// locale. Numbers are read with white space around them (the no-break space too), a sign before
// or after them or parentheses for a negative value, ',' anywhere among the digits of the whole
// part, '.', an exponent, a '$' before the digits (white space may follow it and a leading sign)
// or any number of them after, or as "&H" hexadecimal and "&O" octal integers; integers,
// currency (4 decimals) and decimals (28) are rounded half to even. Numbers are shown without
// separators or currency sign: doubles with 15 significant digits, singles with 7, a tie at the
// last digit rounded away from zero, in exponent form ("1E+16", "1E-05") below 0.0001 or from
// 10^15 (10^7) up; currency and decimals exactly, without trailing zeros. Dates are shown as
// "M/D/Y h:mm:ss AM", without a midnight time or day 0, the year without leading zeros; they
// are read in that form, "M-D-Y", "Y-M-D" (with 'T' before a time), as numbers separated by
// spaces, in other field orders when the first number cannot be the month, with month names, and
// as times alone (also with '.' for ':'); VAR_DATEVALUEONLY and VAR_TIMEVALUEONLY keep only the
// date or the time, read or shown. Booleans are read as "True"/"False", "#TRUE#"/"#FALSE#" or
// numbers (as doubles). Failures: DISP_E_TYPEMISMATCH for text that is no such value (empty or
// null text included), DISP_E_OVERFLOW for a value outside the target's range, E_INVALIDARG for
// a null output or a malformed DECIMAL, E_OUTOFMEMORY.
WINAPI_EXPORT HRESULT VarI1FromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, CHAR *pcOut);
WINAPI_EXPORT HRESULT VarUI1FromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, BYTE *pbOut);
WINAPI_EXPORT HRESULT VarI2FromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, SHORT *psOut);
WINAPI_EXPORT HRESULT VarUI2FromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, USHORT *puiOut);
WINAPI_EXPORT HRESULT VarI4FromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, LONG *plOut);
WINAPI_EXPORT HRESULT VarUI4FromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, ULONG *pulOut);
WINAPI_EXPORT HRESULT VarI8FromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, LONGLONG *pi64Out);
WINAPI_EXPORT HRESULT VarUI8FromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags,
                                    ULONGLONG *pi64Out);
WINAPI_EXPORT HRESULT VarR4FromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, FLOAT *pfltOut);
WINAPI_EXPORT HRESULT VarR8FromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, DOUBLE *pdblOut);
WINAPI_EXPORT HRESULT VarCyFromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, CY *pcyOut);
WINAPI_EXPORT HRESULT VarDecFromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, DECIMAL *pdecOut);
WINAPI_EXPORT HRESULT VarDateFromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, DATE *pdateOut);
WINAPI_EXPORT HRESULT VarBoolFromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags,
                                     VARIANT_BOOL *pboolOut);

WINAPI_EXPORT HRESULT VarBstrFromI1(CHAR cIn, LCID lcid, ULONG dwFlags, BSTR *pbstrOut);
WINAPI_EXPORT HRESULT VarBstrFromUI1(BYTE bVal, LCID lcid, ULONG dwFlags, BSTR *pbstrOut);
WINAPI_EXPORT HRESULT VarBstrFromI2(SHORT iVal, LCID lcid, ULONG dwFlags, BSTR *pbstrOut);
WINAPI_EXPORT HRESULT VarBstrFromUI2(USHORT uiIn, LCID lcid, ULONG dwFlags, BSTR *pbstrOut);
WINAPI_EXPORT HRESULT VarBstrFromI4(LONG lIn, LCID lcid, ULONG dwFlags, BSTR *pbstrOut);
WINAPI_EXPORT HRESULT VarBstrFromUI4(ULONG ulIn, LCID lcid, ULONG dwFlags, BSTR *pbstrOut);
WINAPI_EXPORT HRESULT VarBstrFromI8(LONGLONG i64In, LCID lcid, ULONG dwFlags, BSTR *pbstrOut);
WINAPI_EXPORT HRESULT VarBstrFromUI8(ULONGLONG ui64In, LCID lcid, ULONG dwFlags, BSTR *pbstrOut);
WINAPI_EXPORT HRESULT VarBstrFromR4(FLOAT fltIn, LCID lcid, ULONG dwFlags, BSTR *pbstrOut);
WINAPI_EXPORT HRESULT VarBstrFromR8(DOUBLE dblIn, LCID lcid, ULONG dwFlags, BSTR *pbstrOut);
WINAPI_EXPORT HRESULT VarBstrFromCy(CY cyIn, LCID lcid, ULONG dwFlags, BSTR *pbstrOut);
WINAPI_EXPORT HRESULT VarBstrFromDec(const DECIMAL *pdecIn, LCID lcid, ULONG dwFlags,
                                     BSTR *pbstrOut);
WINAPI_EXPORT HRESULT VarBstrFromDate(DATE dateIn, LCID lcid, ULONG dwFlags, BSTR *pbstrOut);
// "True"/"False" with VARIANT_ALPHABOOL or VARIANT_LOCALBOOL, else the number held ("-1", "0").
WINAPI_EXPORT HRESULT VarBstrFromBool(VARIANT_BOOL boolIn, LCID lcid, ULONG dwFlags,
                                      BSTR *pbstrOut);

// Dates. The Boolean results are TRUE or FALSE. Years 0-29 are 2000-2029 and 30-99 are
// 1930-1999; fields beyond their range roll over (day 0 is the last day of the month before,
// hour 24 the next day); the result must lie in the years 100 to 9999.
WINAPI_EXPORT INT SystemTimeToVariantTime(LPSYSTEMTIME lpSystemTime, DOUBLE *pvtime);
WINAPI_EXPORT INT VariantTimeToSystemTime(DOUBLE vtime, LPSYSTEMTIME lpSystemTime);

}  // extern "C"

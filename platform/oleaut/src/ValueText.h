// VARIANT values read from text and shown as text, for the Var...FromStr and VarBstrFrom...
// functions and for VariantChangeType. The forms: NumberParse.h, NumberFormat.h, DateText.h;
// Booleans are "True" and "False" in any case, also between '#' ("#TRUE#"), or a number read as a
// double (true when that double is not 0: "1e-400" is false, "1e309" an overflow).
#pragma once

#include <winapi/OleAuto.h>

namespace oleaut {

// Stores in `result` the value of the numeric type (Number.h, VT_BOOL and VT_DATE included) that
// the text holds; `result` is written only on success. Integer types, VT_CY and VT_DECIMAL
// round to their places half to even; a hexadecimal or octal number that fits a signed type's
// width unsigned is taken as its bit pattern ("&HFFFF" is -1 as VT_I2, 65535 as VT_I4).
HRESULT ValueFromText(LPCOLESTR text, VARTYPE type, VARIANT *result);

// The text of a by-value VARIANT of a numeric type. VT_BOOL is "True"/"False" with
// VARIANT_ALPHABOOL or VARIANT_LOCALBOOL in `flags`, else its number as held ("-1", "0", "1");
// VT_DATE shows only its day with VAR_DATEVALUEONLY, only its time with VAR_TIMEVALUEONLY.
// E_INVALIDARG for a DECIMAL that is not well formed, DISP_E_OVERFLOW for a DATE outside its
// range.
HRESULT TextFromValue(const VARIANT &value, ULONG flags, BSTR *text);

}  // namespace oleaut

/*
 * Turns a VARIANT that may be a reference into a by-value one by a shallow copy, so the result
 * must not be cleared and lasts only as long as its source.
 */
#include "VariantValue.h"

#include <cstring>

#include "VarTypes.h"

namespace oleaut {

HRESULT ReadValue(const VARIANT &source, VARIANT *value) {
    if ((source.vt & VT_BYREF) == 0) {
        *value = source;
        return S_OK;
    }
    if (source.byref == nullptr) return E_INVALIDARG;
    VARTYPE type = source.vt & ~VT_BYREF;
    if (type == VT_VARIANT) {
        const VARIANT &referenced = *source.pvarVal;
        // Refusing a second VARIANT reference limits the recursion to one step, even for a VARIANT
        // that refers to itself.
        if (referenced.vt == (VT_BYREF | VT_VARIANT)) return DISP_E_BADVARTYPE;
        return ReadValue(referenced, value);
    }
    VariantInit(value);
    if ((type & VT_ARRAY) != 0) {
        value->parray = *source.pparray;
    } else if (type == VT_DECIMAL) {
        value->decVal = *source.pdecVal;
    } else {
        std::memcpy(&value->llVal, source.byref, ValueSize(type));
    }
    // Set last, since the decVal assignment overwrites vt.
    value->vt = type;
    return S_OK;
}

}  // namespace oleaut

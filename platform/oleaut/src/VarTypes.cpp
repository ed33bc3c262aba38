/*
 * Classifies type codes through switch tables. IsValidVariantType rests on ValueSize, where size 0
 * means "cannot be stored", so adding a type there also makes it valid in a VARIANT.
 */
#include "VarTypes.h"

namespace oleaut {

ULONG ValueSize(VARTYPE type) {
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
        case VT_ERROR:
            return 4;
        case VT_I8:
        case VT_UI8:
        case VT_R8:
        case VT_CY:
        case VT_DATE:
            return 8;
        case VT_BSTR:
        case VT_UNKNOWN:
        case VT_DISPATCH:
            return sizeof(void *);
        case VT_DECIMAL:
            return sizeof(DECIMAL);
        case VT_VARIANT:
            return sizeof(VARIANT);
        default:
            return 0;
    }
}

// Flags are judged first, then the base type. VT_ARRAY | VT_VARIANT passes, since an element has a
// size; plain VT_VARIANT does not, as a VARIANT cannot directly hold another. VT_BYREF | VT_EMPTY
// fails because VT_EMPTY has size 0.
bool IsValidVariantType(VARTYPE vt) {
    if ((vt & (VT_VECTOR | VT_RESERVED)) != 0) return false;
    VARTYPE type = vt & VT_TYPEMASK;
    if ((vt & (VT_ARRAY | VT_BYREF)) != 0) return ValueSize(type) != 0;
    if (type == VT_EMPTY || type == VT_NULL) return true;
    return type != VT_VARIANT && ValueSize(type) != 0;
}

USHORT ElementFeatures(VARTYPE type) {
    switch (type) {
        case VT_BSTR:
            return FADF_BSTR;
        case VT_VARIANT:
            return FADF_VARIANT;
        case VT_UNKNOWN:
            return FADF_UNKNOWN;
        case VT_DISPATCH:
            return FADF_DISPATCH;
        default:
            return 0;
    }
}

}  // namespace oleaut

// What the type codes mean for storage: value sizes, valid VARIANT types, array features.
#pragma once

#include <winapi/OleTypes.h>

namespace oleaut {

// The size of one value of a base type as an array element or behind a reference;
// 0 for a type that cannot be stored that way (VT_EMPTY, VT_NULL, VT_RECORD, ...).
ULONG ValueSize(VARTYPE type);

// Whether a VARIANT may carry the type word: a value type by value; a value type or VT_VARIANT
// with VT_ARRAY and/or VT_BYREF. Records are not supported.
bool IsValidVariantType(VARTYPE vt);

// The features that tell how to release and copy array elements of the base type.
USHORT ElementFeatures(VARTYPE type);

}  // namespace oleaut

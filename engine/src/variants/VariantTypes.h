// The value types that VARIANTs store, their stored sizes and families, and the shape of a VARIANT.
#pragma once

#include <cstdint>
#include <cstring>

#include "Platform.h"

namespace variant {

constexpr std::int32_t kForbiddenTypeBits = 0xF000;  // VT_VECTOR, VT_ARRAY, VT_BYREF, VT_RESERVED
constexpr std::int32_t kRecordHeader = 4;            // the count in front of a string record

// Stored bytes of one value of a scalar type; for a string the record's count only; 0 for a type
// that is not stored (VT_VARIANT, which only describes array elements, included).
constexpr std::int32_t StoredSize(std::int32_t type) {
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
        case VT_R8:
        case VT_CY:
        case VT_DATE:
            return 8;
        case VT_DECIMAL:
            return 16;
        case VT_BSTR:
            return kRecordHeader;
        default:
            return 0;
    }
}

constexpr bool IsScalarType(std::int32_t type) {
    return StoredSize(type) > 0;
}

// Scalar types and VT_VARIANT, the element type of arrays of VARIANTs.
constexpr bool IsElementType(std::int32_t type) {
    return IsScalarType(type) || type == VT_VARIANT;
}

constexpr std::int32_t Family(std::int32_t type) {
    switch (type) {
        case VT_UI1:
            return VT_I1;
        case VT_UI2:
            return VT_I2;
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
            return VT_I4;
        default:
            return type;
    }
}

constexpr bool Compatible(std::int32_t a, std::int32_t b) {
    return Family(a) == Family(b);
}

inline std::int32_t TypeOf(const VARIANT *v) {
    return v->vt & 0xFF;
}
// The type the values of an array VARIANT take under a DataType: their own for 12 (VT_VARIANT).
inline std::int32_t ElementTypeUnder(const VARIANT *v, std::int32_t dataType) {
    return dataType == VT_VARIANT ? TypeOf(v) : dataType;
}
inline bool IsArray(const VARIANT *v) {
    return (v->vt & VT_ARRAY) != 0;
}
inline bool IsByRef(const VARIANT *v) {
    return (v->vt & VT_BYREF) != 0;
}

// The SAFEARRAY of an array VARIANT, through the reference when by reference; null when none.
inline SAFEARRAY *ArrayOf(const VARIANT *v) {
    if (!IsByRef(v)) return v->parray;
    return v->pparray != nullptr ? *v->pparray : nullptr;
}

// An array VARIANT that holds no value: no array, one of zero length, or an array of VARIANTs that
// all hold none. It stores nothing, so the walks over arrays of VARIANTs pass it by.
inline bool HoldsNoValues(const VARIANT *v) {
    if (!IsArray(v)) return false;
    const SAFEARRAY *array = ArrayOf(v);
    if (array == nullptr || array->cDims == 0 || array->rgsabound[0].cElements == 0) return true;
    if (TypeOf(v) != VT_VARIANT || array->cDims != 1) return false;
    const VARIANT *elements = static_cast<const VARIANT *>(array->pvData);
    for (ULONG i = 0; i < array->rgsabound[0].cElements; ++i) {
        if (!HoldsNoValues(&elements[i])) return false;
    }
    return true;
}

// The array of a typed one-dimensional array VARIANT that takes `count` values of a plain read
// without being enlarged, filled in place with the stored bytes as they are; its element width
// goes to `width`. Null for any other VARIANT.
inline SAFEARRAY *ArrayFilledInPlace(const VARIANT *v, std::int32_t count, std::int32_t dataType,
                                     std::int32_t *width) {
    const std::int32_t declared = TypeOf(v);
    const std::int32_t type = ElementTypeUnder(v, dataType);
    if (!IsArray(v) || declared == VT_VARIANT || declared == VT_BSTR || !IsScalarType(type) ||
        !Compatible(declared, type)) {
        return nullptr;
    }
    SAFEARRAY *array = ArrayOf(v);
    if (array == nullptr || array->cDims != 1) return nullptr;
    const ULONG elements = array->rgsabound[0].cElements;
    if (count <= 0 || elements > INT32_MAX || elements < static_cast<ULONG>(count)) return nullptr;
    *width = StoredSize(type);
    return array;
}

// The stored size of a string record of `units` UTF-16 units.
inline std::int64_t RecordSize(std::int64_t units) {
    return kRecordHeader + 2 * units;
}

// Reverses `width` bytes in place.
inline void ReverseValue(unsigned char *value, std::int32_t width) {
    for (std::int32_t i = 0, j = width - 1; i < j; ++i, --j) {
        const unsigned char byte = value[i];
        value[i] = value[j];
        value[j] = byte;
    }
}

inline std::int32_t LoadCount(const unsigned char *record, bool swap) {
    unsigned char bytes[kRecordHeader];
    std::memcpy(bytes, record, kRecordHeader);
    if (swap) ReverseValue(bytes, kRecordHeader);
    std::int32_t count;
    std::memcpy(&count, bytes, kRecordHeader);
    return count;
}

}  // namespace variant

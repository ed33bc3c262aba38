// Builders of test VARIANTs. Each returns a by-value VARIANT that owns its contents; putting it
// into an array of VARIANTs, a VariantBox or VariantBox::Ref hands the contents over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <winapi/OleAuto.h>

#include "VariantBox.h"

// Stored bytes of one value of a scalar type (for a string its count); 0 for any other type.
std::size_t StoredWidth(VARTYPE type);

// A scalar of a numeric type holding the low bytes of `bits` (VT_R8 1.0 is 0x3FF0000000000000).
VARIANT Value(VARTYPE type, std::uint64_t bits);
DECIMAL MakeDecimal(BYTE scale, BYTE sign, ULONG high, ULONGLONG low, USHORT reserved = 0);
VARIANT Decimal(BYTE scale, BYTE sign, ULONG high, ULONGLONG low);
VARIANT String(std::u16string_view text);
VARIANT NullString();

// One-dimensional arrays. Numeric elements hold the low bytes of each value; DECIMAL elements are
// kept exactly as given, reserved word included; a missing string is a null BSTR.
VARIANT Array(VARTYPE type, const std::vector<std::uint64_t> &values, LONG lower = 0);
VARIANT DecimalArray(const std::vector<DECIMAL> &values, LONG lower = 0);
VARIANT StringArray(const std::vector<std::optional<std::u16string>> &texts, LONG lower = 0);
// An array of VARIANTs that takes the elements over.
VARIANT Variants(const std::vector<VARIANT> &elements, LONG lower = 0);
// An array VARIANT without an array, and one whose array has no elements.
VARIANT NullArray(VARTYPE type);
VARIANT EmptyArray(VARTYPE type);
// An array of 2 x 2 elements.
VARIANT TwoDimensional(VARTYPE type);
// A by-reference VARIANT of the type (VT_ARRAY included) whose pointer is null.
VARIANT ReferenceToNothing(VARTYPE type);

// What a read needs to be told: the same types, array sizes and bounds, by reference where the
// original is, but zero values, null strings and null arrays where the original has them. The
// storage of references lies in `box`.
VARIANT ShapeOf(VariantBox &box, const VARIANT &original);

// The SAFEARRAY of an array VARIANT, through the reference when by reference.
SAFEARRAY *ArrayOf(const VARIANT &v);
LONG ElementCount(const SAFEARRAY *array);
LONG LowerBound(const SAFEARRAY *array);

template <typename T>
T *Cells(const SAFEARRAY *array) {
    return static_cast<T *>(array->pvData);
}

/*
 * Makes VARIANTs by filling their fields and array cells directly, and derives from a finished one
 * the empty shape that a read fills. Array builders share Vector for allocation and WithArray for
 * the type tag. ShapeOf calls itself for references and nested arrays, passing the same box down
 * so that it owns the storage of each reference.
 */
#include "VariantBuilders.h"

#include <cstring>

std::size_t StoredWidth(VARTYPE type) {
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
        // This is the count alone; a cell in a BSTR array holds a pointer, so this width must not
        // be used to step through one.
        case VT_BSTR:
            return 4;
        case VT_R8:
        case VT_CY:
        case VT_DATE:
            return 8;
        case VT_DECIMAL:
            return 16;
        default:
            return 0;
    }
}

VARIANT Value(VARTYPE type, std::uint64_t bits) {
    VARIANT v;
    VariantInit(&v);
    v.vt = type;
    v.llVal = 0;
    // Copies from the low end on a little-endian machine: VT_I2 with 0x12345 keeps 0x2345. The
    // source has only 8 bytes, so VT_DECIMAL with its width of 16 must go through Decimal instead.
    std::memcpy(&v.llVal, &bits, StoredWidth(type));
    return v;
}

DECIMAL MakeDecimal(BYTE scale, BYTE sign, ULONG high, ULONGLONG low, USHORT reserved) {
    DECIMAL decimal{};
    decimal.wReserved = reserved;
    decimal.scale = scale;
    decimal.sign = sign;
    decimal.Hi32 = high;
    decimal.Lo64 = low;
    return decimal;
}

VARIANT Decimal(BYTE scale, BYTE sign, ULONG high, ULONGLONG low) {
    VARIANT v;
    std::memset(&v, 0, sizeof v);
    v.decVal = MakeDecimal(scale, sign, high, low);
    // Must follow the assignment of decVal, which covers the whole VARIANT and overwrites vt with
    // the reserved word.
    v.vt = VT_DECIMAL;
    return v;
}

VARIANT String(std::u16string_view text) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return v;
}

VARIANT NullString() {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = nullptr;
    return v;
}

namespace {

VARIANT WithArray(VARTYPE type, SAFEARRAY *array) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ARRAY | type;
    v.parray = array;
    return v;
}

SAFEARRAY *Vector(VARTYPE type, std::size_t count, LONG lower) {
    // The lower bound is only recorded in the descriptor. Cells still counts from 0, so with lower
    // bound -3 its index 0 is element -3.
    SAFEARRAYBOUND bound{static_cast<ULONG>(count), lower};
    return SafeArrayCreate(type, 1, &bound);
}

}  // namespace

VARIANT Array(VARTYPE type, const std::vector<std::uint64_t> &values, LONG lower) {
    SAFEARRAY *array = Vector(type, values.size(), lower);
    const std::size_t width = StoredWidth(type);
    auto *cells = Cells<unsigned char>(array);
    for (std::size_t i = 0; i < values.size(); ++i)
        std::memcpy(cells + i * width, &values[i], width);
    return WithArray(type, array);
}

VARIANT DecimalArray(const std::vector<DECIMAL> &values, LONG lower) {
    SAFEARRAY *array = Vector(VT_DECIMAL, values.size(), lower);
    std::memcpy(array->pvData, values.data(), values.size() * sizeof(DECIMAL));
    return WithArray(VT_DECIMAL, array);
}

VARIANT StringArray(const std::vector<std::optional<std::u16string>> &texts, LONG lower) {
    SAFEARRAY *array = Vector(VT_BSTR, texts.size(), lower);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // SafeArrayCreate zeroes the cells, so a skipped one stays a null BSTR, while a present
        // but empty text gets an allocated BSTR of length 0.
        if (!texts[i]) continue;
        Cells<BSTR>(array)[i] =
            SysAllocStringLen(texts[i]->data(), static_cast<UINT>(texts[i]->size()));
    }
    return WithArray(VT_BSTR, array);
}

VARIANT Variants(const std::vector<VARIANT> &elements, LONG lower) {
    SAFEARRAY *array = Vector(VT_VARIANT, elements.size(), lower);
    // A bitwise copy moves ownership into the array without duplicating strings or nested arrays,
    // so the caller must not clear the elements afterwards.
    std::memcpy(array->pvData, elements.data(), elements.size() * sizeof(VARIANT));
    return WithArray(VT_VARIANT, array);
}

VARIANT NullArray(VARTYPE type) {
    return WithArray(type, nullptr);
}

VARIANT EmptyArray(VARTYPE type) {
    // A descriptor exists here, unlike in NullArray, yet ElementCount gives 0 for both.
    return WithArray(type, Vector(type, 0, 0));
}

VARIANT TwoDimensional(VARTYPE type) {
    SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
    return WithArray(type, SafeArrayCreate(type, 2, bounds));
}

VARIANT ReferenceToNothing(VARTYPE type) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BYREF | type;
    v.byref = nullptr;
    return v;
}

SAFEARRAY *ArrayOf(const VARIANT &v) {
    if (!(v.vt & VT_BYREF)) return v.parray;
    return v.pparray != nullptr ? *v.pparray : nullptr;
}

LONG ElementCount(const SAFEARRAY *array) {
    // Looks at one dimension only, so a 2 x 2 array gives 2, not 4.
    return array != nullptr ? static_cast<LONG>(array->rgsabound[0].cElements) : 0;
}

LONG LowerBound(const SAFEARRAY *array) {
    return array != nullptr ? array->rgsabound[0].lLbound : 0;
}

VARIANT ShapeOf(VariantBox &box, const VARIANT &original) {
    const auto type = static_cast<VARTYPE>(original.vt & ~VT_BYREF);
    if (original.vt & VT_BYREF) {
        VARIANT value;
        VariantInit(&value);
        value.vt = type;
        // Borrows the original's array just so the recursive call can measure it; `value` is never
        // cleared, so ownership stays with the original. The pointer to the array must not be null
        // here.
        if (type & VT_ARRAY) value.parray = *original.pparray;
        // The inner call returns a fresh by-value shape, and Ref then moves that into the box.
        return box.Ref(ShapeOf(box, value));
    }
    if (type & VT_ARRAY) {
        const SAFEARRAY *array = original.parray;
        const auto element = static_cast<VARTYPE>(type & VT_TYPEMASK);
        if (array == nullptr) return NullArray(element);
        // Bounds are taken over as well as the size: 3 elements from -1 give a shape from -1 to 1.
        SAFEARRAY *shape = Vector(element, ElementCount(array), LowerBound(array));
        if (element == VT_VARIANT) {
            for (LONG i = 0; i < ElementCount(array); ++i)
                Cells<VARIANT>(shape)[i] = ShapeOf(box, Cells<VARIANT>(array)[i]);
        }
        return WithArray(element, shape);
    }
    if (type == VT_BSTR) return NullString();
    // Needs its own case, since Value cannot build a DECIMAL.
    if (type == VT_DECIMAL) return Decimal(0, 0, 0, 0);
    return Value(type, 0);
}

// Argument marshalling: the client's VARIANTs turned into engine arguments and the engine's
// answers stored back into them.
#include <string_view>

#include "Zavrix.h"

namespace {

// Masks off the flag bits above the low byte, VT_BYREF and VT_ARRAY among them: VT_BYREF | VT_I4
// is 0x4003 and gives 3, VT_I4. Test for arrays separately, since an array of strings also has the
// base type VT_BSTR.
constexpr VARTYPE BaseType(VARTYPE type) {
    return type & 0xFF;
}

constexpr bool IsArray(VARTYPE type) {
    return (type & VT_ARRAY) != 0;
}

constexpr bool IsByRef(VARTYPE type) {
    return (type & VT_BYREF) != 0;
}

// Expects a bare base type, because a type with VT_BYREF or VT_ARRAY still set matches no case.
// 64-bit integers, booleans and floating-point types count as unsuitable.
constexpr bool IsIntegerType(VARTYPE type) {
    switch (type) {
        case VT_I1:
        case VT_UI1:
        case VT_I2:
        case VT_UI2:
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
            return true;
        default:
            return false;
    }
}

// Where the value of an argument lives: in the VARIANT, or behind its reference.
void *ValueOf(const VARIANT *Arg) {
    // The members of the VARIANT's union share one address, so the address of lVal serves for
    // every direct value. Only a by-reference argument can give null here, which is why callers
    // test the result before using it.
    return IsByRef(Arg->vt) ? Arg->byref
                            : const_cast<void *>(static_cast<const void *>(&Arg->lVal));
}

// The string up to its first zero character; a null BSTR is the empty string.
std::u16string_view StringOf(BSTR text) {
    if (text == nullptr) return {};
    // A BSTR may hold zeros inside its counted length: five units "ab\0cd" come out as "ab".
    // Without a zero, find gives npos and substr keeps the whole string.
    std::u16string_view whole(text, SysStringLen(text));
    return whole.substr(0, whole.find(u'\0'));
}

}  // namespace

LONG Zavrix::ArgumentState(const VARIANT *Arg) {
    // Automation marks an optional argument left out by the client with VT_ERROR and
    // DISP_E_PARAMNOTFOUND; a null pointer is treated alike.
    if (Arg == nullptr || (Arg->vt == VT_ERROR && Arg->scode == DISP_E_PARAMNOTFOUND))
        return ARG_OMITTED;
    return Arg->vt == VT_EMPTY ? ARG_EMPTY : ARG_PRESENT;
}

// Returns the units needed including the terminating zero, so "abc" gives 4 and an empty string 1.
// With a null Buffer it only measures; ReadString calls it once that way and once to copy. Buffer
// must have room for the returned count, as no size is passed to check against.
LONG Zavrix::VariantToString(const VARIANT *Arg, char16_t *Buffer) {
    if (Arg == nullptr || BaseType(Arg->vt) != VT_BSTR || IsArray(Arg->vt) ||
        ValueOf(Arg) == nullptr)
        return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    const std::u16string_view text = StringOf(*static_cast<const BSTR *>(ValueOf(Arg)));
    if (Buffer != nullptr) {
        text.copy(Buffer, text.size());
        Buffer[text.size()] = u'\0';
    }
    return static_cast<LONG>(text.size()) + 1;
}

bool Zavrix::HoldsZero(const VARIANT *Arg) {
    const BSTR text = *static_cast<const BSTR *>(ValueOf(Arg));
    return text != nullptr && StringOf(text).size() != SysStringLen(text);
}

// Length includes the terminating zero, a negative Length means that Text is measured here, and 0
// is refused because it leaves no room for the zero. The return value is the length used, again
// with the zero.
LONG Zavrix::StringToVariant(VARIANT *Arg, const char16_t *Text, LONG Length) {
    if (Arg == nullptr || Text == nullptr || Length == 0 || IsArray(Arg->vt) ||
        (Arg->vt != VT_EMPTY && BaseType(Arg->vt) != VT_BSTR))
        return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    // An empty VARIANT must become a string first, so that its union holds a valid BSTR for the
    // reallocation below to replace.
    if (Arg->vt == VT_EMPTY) {
        const HRESULT changed = VariantChangeType(Arg, Arg, 0, VT_BSTR);
        if (FAILED(changed)) return MapError(ZVX_FAILURE_INTERNAL, changed);
    }
    BSTR *target = static_cast<BSTR *>(ValueOf(Arg));
    if (target == nullptr) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    if (Length < 0) Length = static_cast<LONG>(std::u16string_view(Text).size()) + 1;
    // For "abc" Length is 4 and 3 units are copied; the new BSTR gets its own terminator. The call
    // frees the old string and updates the pointer in place, so a by-reference argument changes
    // the client's variable.
    if (!SysReAllocStringLen(target, Text, static_cast<UINT>(Length - 1)))
        return MapError(ZVX_FAILURE_INTERNAL, ERROR_OUTOFMEMORY);
    return Length;
}

LONG Zavrix::VariantToLong(const VARIANT *Arg, LONG *Value) {
    if (Arg == nullptr || Value == nullptr || IsArray(Arg->vt) ||
        !IsIntegerType(BaseType(Arg->vt)) || ValueOf(Arg) == nullptr)
        return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    const void *value = ValueOf(Arg);
    // Each narrow value is read at its own width and sign before widening: the byte 0xFF gives -1
    // as VT_I1 and 255 as VT_UI1. The default case covers the 32-bit types, where a VT_UI4 above
    // 0x7FFFFFFF turns negative.
    switch (BaseType(Arg->vt)) {
        case VT_I1:
            *Value = *static_cast<const signed char *>(value);
            break;
        case VT_UI1:
            *Value = *static_cast<const unsigned char *>(value);
            break;
        case VT_I2:
            *Value = *static_cast<const std::int16_t *>(value);
            break;
        case VT_UI2:
            *Value = *static_cast<const std::uint16_t *>(value);
            break;
        default:
            *Value = *static_cast<const std::int32_t *>(value);
            break;
    }
    return 0;
}

LONG Zavrix::LongToVariant(VARIANT *Arg, ULONG Value, VARTYPE DefaultType) {
    if (Arg == nullptr || IsArray(Arg->vt))
        return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    // DefaultType matters only for an empty VARIANT; otherwise the client's own type decides the
    // width. It is tested unmasked, so a default carrying VT_BYREF or VT_ARRAY is refused.
    if (Arg->vt == VT_EMPTY) {
        if (!IsIntegerType(DefaultType))
            return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
        const HRESULT changed = VariantChangeType(Arg, Arg, 0, DefaultType);
        if (FAILED(changed)) return MapError(ZVX_FAILURE_INTERNAL, changed);
    }
    void *value = ValueOf(Arg);
    // Read after the conversion, since VT_EMPTY itself would fail the integer test.
    const VARTYPE type = BaseType(Arg->vt);
    if (!IsIntegerType(type) || value == nullptr)
        return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    switch (type) {
        case VT_I1:
        case VT_UI1:
            // The limit is the storage width, for signed types too: 200 fits VT_I1 as the byte
            // 0xC8, which VariantToLong reads as -56, while 256 is refused instead of being cut to
            // 0.
            if (Value > 0xFF) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
            *static_cast<std::uint8_t *>(value) = static_cast<std::uint8_t>(Value);
            break;
        case VT_I2:
        case VT_UI2:
            if (Value > 0xFFFF) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
            *static_cast<std::uint16_t *>(value) = static_cast<std::uint16_t>(Value);
            break;
        default:
            *static_cast<std::uint32_t *>(value) = Value;
            break;
    }
    return 0;
}

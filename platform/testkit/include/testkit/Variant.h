// A VARIANT for tests: made from a value, copied deep, cleared when it goes.
#pragma once

#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <winapi/OleAuto.h>
#include <winapi/Owners.h>

struct Variant : winapi::OwnedVariant {
    // Empty, with every byte of the value zero.
    Variant() { std::memset(static_cast<VARIANT *>(this), 0, sizeof(VARIANT)); }
    explicit Variant(LONG value) : Variant() {
        vt = VT_I4;
        lVal = value;
    }
    explicit Variant(std::u16string_view text) : Variant() {
        vt = VT_BSTR;
        bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    }
    Variant(const Variant &other) : Variant() { VariantCopy(this, &other); }
    Variant(Variant &&other) noexcept = default;
    Variant &operator=(const Variant &) = delete;
    Variant &operator=(Variant &&other) noexcept = default;

    // A VARIANT of type `type` whose value the caller sets.
    static Variant Of(VARTYPE type) {
        Variant variant;
        variant.vt = type;
        return variant;
    }
    static Variant Byte(BYTE value) {
        Variant variant = Of(VT_UI1);
        variant.bVal = value;
        return variant;
    }
    static Variant Short(SHORT value) {
        Variant variant = Of(VT_I2);
        variant.iVal = value;
        return variant;
    }
    static Variant Double(double value) {
        Variant variant = Of(VT_R8);
        variant.dblVal = value;
        return variant;
    }
    // The marker of an omitted argument.
    static Variant Missing() {
        Variant variant = Of(VT_ERROR);
        variant.scode = DISP_E_PARAMNOTFOUND;
        return variant;
    }
    // A reference to `target`, as clients pass in/out arguments.
    static Variant RefTo(VARIANT &target) {
        Variant variant = Of(VT_BYREF | VT_VARIANT);
        variant.pvarVal = &target;
        return variant;
    }
    // One-dimensional arrays from index 0.
    static Variant Longs(std::initializer_list<LONG> values) {
        return ArrayOf(VT_I4, values.begin(), values.size());
    }
    static Variant Shorts(const std::vector<SHORT> &values) {
        return ArrayOf(VT_I2, values.data(), values.size());
    }
    // An array of VARIANTs that takes the elements' values over.
    static Variant Variants(std::vector<Variant> elements) {
        std::vector<VARIANT> values;
        for (Variant &element : elements) values.push_back(element.Take());
        return ArrayOf(VT_VARIANT, values.data(), values.size());
    }

    // The text held, directly or by reference; empty for a null BSTR.
    std::u16string Text() const {
        const BSTR text = (vt & VT_BYREF) ? *pbstrVal : bstrVal;
        return text != nullptr ? std::u16string(text, SysStringLen(text)) : std::u16string();
    }

private:
    template <typename Value>
    static Variant ArrayOf(VARTYPE type, const Value *values, std::size_t count) {
        Variant variant = Of(VT_ARRAY | type);
        variant.parray = SafeArrayCreateVector(type, 0, static_cast<ULONG>(count));
        if (variant.parray != nullptr && count > 0)
            std::memcpy(variant.parray->pvData, values, count * sizeof(Value));
        return variant;
    }
};

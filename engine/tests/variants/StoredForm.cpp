/*
 * Builds the bytes expected in a file by walking a VARIANT recursively, without using the file
 * class under test. Append sorts out arrays, references and plain values and passes each leaf to
 * AppendValue, the one place where byte order matters. No type tags or array sizes are written, so
 * a reader has to know the shape beforehand.
 */
#include "StoredForm.h"

#include <iterator>

#include "VariantBuilders.h"

namespace {

void AppendValue(Bytes &out, const void *value, std::size_t width, bool bigEndian) {
    const auto *bytes = static_cast<const std::uint8_t *>(value);
    if (bigEndian) {
        // The reverse range starts at the last byte, so the 32-bit value 1 gives 00 00 00 01.
        out.insert(out.end(), std::make_reverse_iterator(bytes + width),
                   std::make_reverse_iterator(bytes));
    } else {
        out.insert(out.end(), bytes, bytes + width);
    }
}

void AppendString(Bytes &out, BSTR text, bool bigEndian) {
    // A null BSTR has length 0, so it is stored just like an empty string: a zero count.
    const auto units = static_cast<std::int32_t>(SysStringLen(text));
    AppendValue(out, &units, sizeof units, bigEndian);
    for (std::int32_t i = 0; i < units; ++i)
        AppendValue(out, text + i, sizeof(OLECHAR), bigEndian);
}

void Append(Bytes &out, const VARIANT &v, bool bigEndian) {
    const auto type = static_cast<VARTYPE>(v.vt & VT_TYPEMASK);
    const bool byRef = (v.vt & VT_BYREF) != 0;
    if (v.vt & VT_ARRAY) {
        const SAFEARRAY *array = ArrayOf(v);
        for (LONG i = 0; i < ElementCount(array); ++i) {
            if (type == VT_VARIANT) {
                Append(out, Cells<VARIANT>(array)[i], bigEndian);
            } else if (type == VT_BSTR) {
                AppendString(out, Cells<BSTR>(array)[i], bigEndian);
            } else {
                const std::size_t width = StoredWidth(type);
                AppendValue(out, Cells<unsigned char>(array) + i * width, width, bigEndian);
            }
        }
    } else if (type == VT_BSTR) {
        AppendString(out, byRef ? *v.pbstrVal : v.bstrVal, bigEndian);
    } else if (byRef) {
        AppendValue(out, v.byref, StoredWidth(type), bigEndian);
    } else if (type == VT_DECIMAL) {
        // A by-value DECIMAL overlays the whole VARIANT and its reserved word is vt, so the stored
        // value carries VT_DECIMAL there.
        AppendValue(out, &v, sizeof(DECIMAL), bigEndian);
    } else {
        AppendValue(out, &v.llVal, StoredWidth(type), bigEndian);
    }
}

}  // namespace

Bytes StoredForm(const VARIANT &v, bool bigEndian) {
    Bytes out;
    Append(out, v, bigEndian);
    return out;
}

std::int32_t ValueCount(const VARIANT &v) {
    if (!(v.vt & VT_ARRAY)) return 1;
    const SAFEARRAY *array = ArrayOf(v);
    // Only elements that are VARIANTs can hold further values: a VT_I4 beside an array of three
    // VT_R8 counts as 1 + 3 = 4.
    if ((v.vt & VT_TYPEMASK) != VT_VARIANT) return ElementCount(array);
    std::int32_t count = 0;
    for (LONG i = 0; i < ElementCount(array); ++i)
        count += ValueCount(Cells<VARIANT>(array)[i]);
    return count;
}

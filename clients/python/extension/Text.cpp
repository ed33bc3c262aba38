/*
 * Copies text between Python's str, which stores 1, 2 or 4 bytes per character, and the UTF-16
 * units of a BSTR. NewBstr counts the units first, so that it allocates once and can refuse an
 * oversized text before it does; TextOf decodes by the BSTR's stored length, so embedded NULs
 * survive.
 */
#include "Text.h"

#include <cstring>

#include "Sizes.h"

namespace zavrix_python {

BSTR NewBstr(PyObject *text) {
    const Py_ssize_t length = PyUnicode_GET_LENGTH(text);
    const int kind = PyUnicode_KIND(text);
    const void *data = PyUnicode_DATA(text);
    Py_ssize_t units = length;
    // Only this kind can hold characters above 0xFFFF, each of which takes a second unit.
    if (kind == PyUnicode_4BYTE_KIND) {
        for (Py_ssize_t i = 0; i < length; ++i)
            units += PyUnicode_READ(kind, data, i) > 0xFFFF;
    }
    if (RefuseTooLarge(units * 2, "a text")) return nullptr;
    BSTR bstr = SysAllocStringLen(nullptr, static_cast<UINT>(units));
    if (bstr == nullptr) {
        PyErr_NoMemory();
        return nullptr;
    }
    // This kind already holds one UTF-16 unit per character, so `units` equals `length` and the
    // data is copied as it is.
    if (kind == PyUnicode_2BYTE_KIND) {
        std::memcpy(bstr, data, length * 2);
        return bstr;
    }
    OLECHAR *unit = bstr;
    for (Py_ssize_t i = 0; i < length; ++i) {
        const Py_UCS4 code = PyUnicode_READ(kind, data, i);
        // A surrogate pair: U+1F600 less 0x10000 is 0xF600, which gives 0xD83D and 0xDE00.
        if (code > 0xFFFF) {
            *unit++ = static_cast<OLECHAR>(0xD800 + ((code - 0x10000) >> 10));
            *unit++ = static_cast<OLECHAR>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            *unit++ = static_cast<OLECHAR>(code);
        }
    }
    return bstr;
}

PyObject *TextOf(BSTR bstr) {
    if (bstr == nullptr) return PyUnicode_New(0, 0);
    // A fixed order also keeps a leading U+FEFF as text instead of consuming it as a byte order
    // mark.
    int order = -1;  // little-endian
    return PyUnicode_DecodeUTF16(reinterpret_cast<const char *>(bstr),
                                 static_cast<Py_ssize_t>(SysStringLen(bstr)) * 2, "surrogatepass",
                                 &order);
}

}  // namespace zavrix_python

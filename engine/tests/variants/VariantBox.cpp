/*
 * Keeps by-value payloads in slots for by-reference VARIANTs to point at; the destructor frees the
 * strings and arrays among them, going by the type kept beside the bytes.
 */
#include "VariantBox.h"

#include <cstring>

VariantBox::~VariantBox() {
    for (Slot &slot : m_slots) {
        if (slot.type == VT_BSTR) {
            BSTR text;
            std::memcpy(&text, slot.bytes, sizeof text);
            SysFreeString(text);
        } else if (slot.type & VT_ARRAY) {
            SAFEARRAY *array;
            std::memcpy(&array, slot.bytes, sizeof array);
            SafeArrayDestroy(array);
        }
    }
}

void VariantBox::Set(const VARIANT &root) {
    m_root.Reset(root);
}

VARIANT VariantBox::Ref(const VARIANT &value) {
    // A deque grows at its end without moving existing slots, so references handed out earlier
    // stay valid as long as the box.
    Slot &slot = m_slots.emplace_back();
    slot.type = value.vt;
    std::memset(slot.bytes, 0, sizeof slot.bytes);
    if (value.vt == VT_DECIMAL) {
        DECIMAL decimal = value.decVal;
        decimal.wReserved = 0;
        std::memcpy(slot.bytes, &decimal, sizeof decimal);
    } else {
        std::memcpy(slot.bytes, &value.llVal, sizeof value.llVal);
    }
    VARIANT reference;
    VariantInit(&reference);
    reference.vt = VT_BYREF | value.vt;
    reference.byref = slot.bytes;
    return reference;
}

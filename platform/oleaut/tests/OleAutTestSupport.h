// Helpers shared by the OLE Automation tests.
#pragma once

#include <string_view>

#include <winapi/OleAuto.h>
#include <winapi/Owners.h>

namespace oleaut_test {

inline std::u16string_view View(BSTR text) {
    return {text, SysStringLen(text)};
}

// An object that counts its references and never deletes itself: it starts with one reference,
// the test's own.
class CountedObject final : public IDispatch {
public:
    ULONG references = 1;

    HRESULT QueryInterface(REFIID, void **object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }
    HRESULT GetTypeInfoCount(UINT *count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *,
                   UINT *) override {
        return E_NOTIMPL;
    }
};

inline VARIANT StringVariant(const char16_t *text) {
    VARIANT value;
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocString(text);
    return value;
}

// A VARIANT holding a new one-dimensional array of `count` elements from index 0.
inline VARIANT ArrayVariant(VARTYPE type, ULONG count) {
    VARIANT value;
    value.vt = VT_ARRAY | type;
    value.parray = SafeArrayCreateVector(type, 0, count);
    return value;
}

inline void PutString(SAFEARRAY *array, LONG index, const char16_t *text) {
    BSTR value = SysAllocString(text);
    SafeArrayPutElement(array, &index, value);
    SysFreeString(value);
}

}  // namespace oleaut_test

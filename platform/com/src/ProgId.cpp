// ProgIDs: HKEY_CLASSES_ROOT\<ProgID>\CLSID and the class's ProgID key.
#include <winapi/ComErrors.h>
#include <winapi/ComRuntime.h>

#include <cstring>
#include <string>

#include "Guarded.h"
#include "GuidText.h"
#include "RegistryStore.h"
#include "Utf16.h"

namespace {

// A version-independent ProgID names its current version under CurVer; a chain of them ends
// after a few steps, so that a loop in the registry cannot hang the lookup.
constexpr int kMostCurVerSteps = 8;

std::string CurrentProgId(std::string progId) {
    std::string next;
    for (int step = 0; step < kMostCurVerSteps; ++step) {
        if (com::registry::ReadValue(progId + "\\CurVer", "", &next) != ERROR_SUCCESS ||
            next.empty() || next == progId)
            break;
        progId = next;
    }
    return progId;
}

}  // namespace

extern "C" {

HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid) {
    return com::Guarded([&]() -> HRESULT {
        if (lpszProgID == nullptr || lpclsid == nullptr) return E_INVALIDARG;
        std::string progId = com::ToUtf8(lpszProgID);
        if (progId.empty() || progId.find('\\') != std::string::npos) return CO_E_CLASSSTRING;
        std::string text;
        LONG status = com::registry::ReadValue(CurrentProgId(progId) + "\\CLSID", "", &text);
        if (status != ERROR_SUCCESS)
            status = com::registry::ReadValue(progId + "\\CLSID", "", &text);
        if (status != ERROR_SUCCESS || text.empty() || text.front() != '{') return CO_E_CLASSSTRING;
        return CLSIDFromString(com::ToUtf16(text).c_str(), lpclsid);
    });
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR *lplpszProgID) {
    return com::Guarded([&]() -> HRESULT {
        if (lplpszProgID == nullptr) return E_INVALIDARG;
        *lplpszProgID = nullptr;
        std::string text;
        LONG status =
            com::registry::ReadValue("CLSID\\" + com::GuidText(clsid) + "\\ProgID", "", &text);
        if (status != ERROR_SUCCESS || text.empty()) return REGDB_E_CLASSNOTREG;
        std::u16string progId = com::ToUtf16(text);
        std::size_t bytes = (progId.size() + 1) * sizeof(char16_t);
        *lplpszProgID = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
        if (*lplpszProgID == nullptr) return E_OUTOFMEMORY;
        std::memcpy(*lplpszProgID, progId.c_str(), bytes);
        return S_OK;
    });
}

}  // extern "C"

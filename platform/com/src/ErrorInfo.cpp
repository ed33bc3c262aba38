// Error objects and the thread's current one.
#include <winapi/ErrorInfo.h>
#include <winapi/OleAuto.h>
#include <winapi/Owners.h>

#include <atomic>
#include <new>
#include <string>

#include "ErrorObject.h"
#include "Utf16.h"

namespace {

// One object answers both ICreateErrorInfo (to fill it) and IErrorInfo (to read it).
class ErrorObject final : public ICreateErrorInfo, public IErrorInfo {
public:
    // The two bases lie at different addresses, so each answer needs its own cast. IUnknown is
    // answered through ICreateErrorInfo whichever interface is asked, because COM compares
    // IUnknown pointers to tell whether two interfaces belong to one object.
    HRESULT QueryInterface(REFIID riid, void **ppvObject) override {
        if (ppvObject == nullptr) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_ICreateErrorInfo)) {
            *ppvObject = static_cast<ICreateErrorInfo *>(this);
        } else if (IsEqualIID(riid, IID_IErrorInfo)) {
            *ppvObject = static_cast<IErrorInfo *>(this);
        } else {
            *ppvObject = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        // The count is kept in a local because the member is gone after the delete. The atomic
        // decrement lets just one caller see zero.
        ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

    HRESULT SetGUID(REFGUID rguid) override {
        guid_ = rguid;
        return S_OK;
    }
    HRESULT SetSource(LPOLESTR szSource) override { return Keep(&source_, szSource); }
    HRESULT SetDescription(LPOLESTR szDescription) override {
        return Keep(&description_, szDescription);
    }
    HRESULT SetHelpFile(LPOLESTR szHelpFile) override { return Keep(&helpFile_, szHelpFile); }
    HRESULT SetHelpContext(DWORD dwHelpContext) override {
        helpContext_ = dwHelpContext;
        return S_OK;
    }

    HRESULT GetGUID(GUID *pGUID) override {
        if (pGUID == nullptr) return E_INVALIDARG;
        *pGUID = guid_;
        return S_OK;
    }
    HRESULT GetSource(BSTR *pBstrSource) override { return HandOut(source_, pBstrSource); }
    HRESULT GetDescription(BSTR *pBstrDescription) override {
        return HandOut(description_, pBstrDescription);
    }
    HRESULT GetHelpFile(BSTR *pBstrHelpFile) override { return HandOut(helpFile_, pBstrHelpFile); }
    HRESULT GetHelpContext(DWORD *pdwHelpContext) override {
        if (pdwHelpContext == nullptr) return E_INVALIDARG;
        *pdwHelpContext = helpContext_;
        return S_OK;
    }

private:
    // The text is copied, so the caller's buffer need not outlive the call.
    static HRESULT Keep(std::u16string *field, LPCOLESTR text) {
        field->assign(com::TerminatedText(text));
        return S_OK;
    }
    // Each call allocates a new string that the caller must free. An empty field still gives a
    // string of length zero, so null here means that memory ran out.
    static HRESULT HandOut(const std::u16string &field, BSTR *out) {
        if (out == nullptr) return E_INVALIDARG;
        *out = SysAllocStringLen(field.data(), static_cast<UINT>(field.size()));
        return *out == nullptr ? E_OUTOFMEMORY : S_OK;
    }

    // Starts at one: that reference belongs to whoever called CreateErrorInfo, which therefore
    // does not call AddRef.
    std::atomic<ULONG> references_{1};
    GUID guid_ = GUID_NULL;
    std::u16string source_;
    std::u16string description_;
    std::u16string helpFile_;
    DWORD helpContext_ = 0;
};

// The thread's error object, dropped when the thread ends.
thread_local winapi::Owned<IErrorInfo> current;

}  // namespace

namespace com {

void ReportError(std::u16string_view source, std::u16string_view description) {
    winapi::Owned<ICreateErrorInfo> created;
    if (FAILED(CreateErrorInfo(created.Out()))) return;
    std::u16string sourceText(source);
    std::u16string descriptionText(description);
    created->SetSource(sourceText.data());
    created->SetDescription(descriptionText.data());
    winapi::Owned<IErrorInfo> error;
    if (SUCCEEDED(created->QueryInterface(IID_IErrorInfo, error.OutVoid())))
        SetErrorInfo(0, error.Get());
}

}  // namespace com

extern "C" {

HRESULT CreateErrorInfo(ICreateErrorInfo **pperrinfo) {
    if (pperrinfo == nullptr) return E_INVALIDARG;
    *pperrinfo = new (std::nothrow) ErrorObject();
    return *pperrinfo == nullptr ? E_OUTOFMEMORY : S_OK;
}

HRESULT SetErrorInfo(ULONG dwReserved, IErrorInfo *perrinfo) {
    if (dwReserved != 0) return E_INVALIDARG;
    if (perrinfo != nullptr) perrinfo->AddRef();
    current.Reset(perrinfo);
    return S_OK;
}

HRESULT GetErrorInfo(ULONG dwReserved, IErrorInfo **pperrinfo) {
    if (dwReserved != 0 || pperrinfo == nullptr) return E_INVALIDARG;
    *pperrinfo = current.Take();
    return *pperrinfo == nullptr ? S_FALSE : S_OK;
}

}  // extern "C"

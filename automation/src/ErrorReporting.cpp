// Failures as COM error objects: the error-handling switch, the error object built from the
// engine's recorded failure and the HRESULT derived from its Windows error number.
#include <algorithm>
#include <iterator>

#include <winapi/ErrorInfo.h>
#include <winapi/Owners.h>

#include "Zavrix.h"

namespace {

// An engine failure reaches the client as a COM error object plus an HRESULT, but only while the
// error-handling switch is on. FailureExit makes that choice and ReportError builds the object
// from the engine's recorded error; the remaining methods read, clear or switch this state.
constexpr char16_t kSource[] = u"Zavrix COM object";
constexpr char16_t kNoDescription[] = u"Unable to obtain Zavrix error message.";
constexpr LONG kDescriptionRoom = 260;
constexpr LONG kDescriptionSize = 255;

}  // namespace

// Publishes the error object, then returns the HRESULT of the recorded number: error 5 gives
// 0x80070005. If the object cannot be made, the failure of that step is returned instead.
HRESULT Zavrix::ReportError() {
    char16_t description[kDescriptionRoom];
    if (Tresk::GetErrorDescription(description, kDescriptionSize) < 0)
        std::copy(std::begin(kNoDescription), std::end(kNoDescription), description);
    winapi::Owned<ICreateErrorInfo> created;
    HRESULT status = CreateErrorInfo(created.Out());
    if (FAILED(status)) return status;
    created->SetGUID(CLSID_Zavrix);
    created->SetSource(const_cast<LPOLESTR>(kSource));
    created->SetDescription(description);
    winapi::Owned<IErrorInfo> error;
    status = created->QueryInterface(IID_IErrorInfo, error.OutVoid());
    if (FAILED(status)) return status;
    // SetErrorInfo takes its own reference for the current thread, so the local owner may release
    // its one.
    SetErrorInfo(0, error.Get());
    // Negative numbers are HRESULTs already and pass unchanged, as 0 does.
    return HRESULT_FROM_WIN32(static_cast<DWORD>(Tresk::GetError()));
}

HRESULT Zavrix::FailureExit() {
    return m_errorHandling != 0 ? ReportError() : S_OK;
}

HRESULT Zavrix::InterfaceSupportsErrorInfo(REFIID riid) {
    return IsEqualIID(riid, IID_IZavrix) || IsEqualIID(riid, IID_IZavrix2) ? S_OK : S_FALSE;
}

HRESULT Zavrix::GetErrorDescription(BSTR *Description) {
    if (Description == nullptr) return E_POINTER;
    // Fetching the description can itself record a failure, so both values are saved first and put
    // back by MapError below.
    const LONG error = Tresk::GetError();
    const LONG failure = Tresk::GetFailure();
    char16_t text[kDescriptionSize + 1];
    *Description =
        Tresk::GetErrorDescription(text, kDescriptionSize) >= 0 ? SysAllocString(text) : nullptr;
    MapError(failure, error);
    // A missing text is a null string with S_OK while the switch is off, and an error only while
    // it is on.
    if (*Description != nullptr || m_errorHandling == 0) return S_OK;
    return E_UNEXPECTED;
}

HRESULT Zavrix::GetError(LONG *ErrorCode) {
    return Report(ErrorCode, Tresk::GetError());
}

HRESULT Zavrix::GetFailure(FailureType *FailureCode) {
    return Report(FailureCode, Tresk::GetFailure());
}

HRESULT Zavrix::ClearError() {
    Tresk::ClearError();
    return S_OK;
}

HRESULT Zavrix::EnableErrorHandling(VARIANT_BOOL Enable) {
    m_errorHandling = Enable;
    return S_OK;
}

HRESULT Zavrix::IsErrorHandlingEnabled(VARIANT_BOOL *Enabled) {
    return Report(Enabled, AsVariantBool(m_errorHandling));
}

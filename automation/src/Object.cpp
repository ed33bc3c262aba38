// The object: construction, its interfaces and reference count, and the argument steps that
// its methods share.
#include "Zavrix.h"

Zavrix::Zavrix(IUnknown *outer) : m_outer(outer) {
    EnableErrorHandling(VARIANT_TRUE);
}

HRESULT Zavrix::QueryInterface(REFIID riid, void **ppvObject) {
    if (m_outer != nullptr) return m_outer->QueryInterface(riid, ppvObject);
    return QueryOwnInterface(riid, ppvObject);
}

ULONG Zavrix::AddRef() {
    // Inside an aggregate the references are counted by the outer object, so m_references stays
    // untouched; Release must delegate in the same way to keep the counts paired.
    if (m_outer != nullptr) return m_outer->AddRef();
    return ++m_references;
}

ULONG Zavrix::Release() {
    if (m_outer != nullptr) return m_outer->Release();
    // The count is kept in a local because m_references no longer exists once the object has
    // deleted itself.
    const ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
}

HRESULT Zavrix::QueryOwnInterface(REFIID riid, void **ppvObject) {
    if (ppvObject == nullptr) return E_POINTER;
    *ppvObject = nullptr;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) ||
        IsEqualIID(riid, IID_IZavrix) || IsEqualIID(riid, IID_IZavrix2) ||
        IsEqualIID(riid, IID_ZavrixObject)) {
        *ppvObject = static_cast<IZavrix2 *>(this);
    } else if (IsEqualIID(riid, IID_ISupportErrorInfo)) {
        *ppvObject = static_cast<ISupportErrorInfo *>(this);
    } else {
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

void Zavrix::StartNamed(bool ResetsTransfer) {
    Tresk::ClearError();
    if (ResetsTransfer) {
        m_transfer = 0;
        m_getDone = 0;
    }
}

LONG Zavrix::RequirePresent(const VARIANT *Arg) {
    if (ArgumentState(Arg) != ARG_PRESENT)
        return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_PARAMETER);
    return 0;
}

// Measures first, then copies into a buffer of exactly that size. The length includes the zero, so
// "abc" allocates 4 units. Into frees the buffer when it goes out of scope.
LONG Zavrix::ReadString(const VARIANT *Arg, TextArgument &Into) {
    const LONG length = VariantToString(Arg, nullptr);
    if (length < 0) return length;
    if (!Into.Allocate(length)) return MapError(ZVX_FAILURE_INTERNAL, ERROR_OUTOFMEMORY);
    return VariantToString(Arg, Into.Text());
}

LONG Zavrix::ReadName(const VARIANT *Arg, TextArgument &Into) {
    const LONG length = ReadString(Arg, Into);
    if (length >= 0 && HoldsZero(Arg)) return MapError(ZVX_FAILURE_INTERNAL, ERROR_INVALID_NAME);
    return length;
}

HRESULT Zavrix::StringResult(BSTR *Out, LONG Result, const char16_t *Text) {
    if (Out == nullptr) return E_POINTER;
    *Out = nullptr;
    // A negative Result leaves *Out null, as does a failed allocation, so the single test at the
    // end sends both to FailureExit.
    if (Result >= 0) {
        *Out = SysAllocString(Text);
        if (*Out == nullptr) MapError(ZVX_FAILURE_INTERNAL, ERROR_OUTOFMEMORY);
    }
    return *Out != nullptr ? S_OK : FailureExit();
}

// Reduces the mode flag to exactly 0 or 1, whatever bit it occupies.
int Zavrix::BigEndianBit() {
    return (Tresk::GetMode() & ZVX_MODE_BIGEND) != 0 ? 1 : 0;
}

// VARIANT_TRUE is -1, not 1, so a C-style flag cannot be handed over unchanged.
VARIANT_BOOL Zavrix::AsVariantBool(std::int32_t Flag) {
    return Flag != 0 ? VARIANT_TRUE : VARIANT_FALSE;
}

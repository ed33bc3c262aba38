/*
 * Answers IUnknown with the wrapper itself and sends requests for other interfaces to the held
 * object, which is destroyed with the wrapper when the count reaches zero.
 */
#include "Aggregate.h"

HRESULT ZavrixAggregate::QueryInterface(REFIID riid, void **ppvObject) {
    if (ppvObject == nullptr) return E_POINTER;
    if (!IsEqualIID(riid, IID_IUnknown)) return m_object.QueryOwnInterface(riid, ppvObject);
    *ppvObject = static_cast<IUnknown *>(this);
    AddRef();
    return S_OK;
}

ULONG ZavrixAggregate::AddRef() {
    return ++m_references;
}

ULONG ZavrixAggregate::Release() {
    const ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
}

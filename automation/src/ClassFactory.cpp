// The class factory: makes plain and aggregated objects. Its count starts at 1, the cache's
// reference; only client references, those above 1, hold a module lock.
#include "ClassFactory.h"

#include <mutex>
#include <new>

#include <winapi/Owners.h>

#include "Aggregate.h"
#include "ModuleLock.h"
#include "Zavrix.h"

namespace {

// The module's single factory is created under a lock, cached and handed out through
// QueryInterface, and it makes Zavrix objects either alone or wrapped in a ZavrixAggregate. A new
// object gets its first reference from the QueryInterface in CreateAs; if that fails, nobody holds
// the object and it is deleted directly. The factory's own mutex ties its count to the module
// lock, while a second mutex guards the cache.
template <typename Object>
HRESULT CreateAs(Object *object, REFIID riid, void **ppvObject) {
    if (object == nullptr) return E_OUTOFMEMORY;
    const HRESULT status = object->QueryInterface(riid, ppvObject);
    if (FAILED(status)) delete object;
    return status;
}

class ClassFactory final : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID riid, void **ppvObject) override {
        if (ppvObject == nullptr) return E_POINTER;
        *ppvObject = nullptr;
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IClassFactory))
            return E_NOINTERFACE;
        *ppvObject = static_cast<IClassFactory *>(this);
        AddRef();
        return S_OK;
    }

    ULONG AddRef() override {
        std::lock_guard<std::mutex> hold(m_lock);
        // Only the step from 1 to 2 locks the module; a second client raises the count to 3 and
        // adds no further lock.
        if (++m_references == 2) LockModule();
        return m_references;
    }

    ULONG Release() override {
        ULONG left;
        {
            // The inner scope frees the mutex before the delete below, since the mutex is a member
            // of the object being deleted. The local copy of the count stays valid afterwards.
            std::lock_guard<std::mutex> hold(m_lock);
            left = --m_references;
            if (left == 1) UnlockModule();
        }
        if (left == 0) delete this;
        return left;
    }

    HRESULT CreateInstance(IUnknown *pUnkOuter, REFIID riid, void **ppvObject) override {
        if (ppvObject == nullptr) return E_POINTER;
        *ppvObject = nullptr;
        if (pUnkOuter == nullptr)
            return CreateAs(new (std::nothrow) Zavrix(nullptr), riid, ppvObject);
        // COM lets an outer object ask only for IUnknown at creation, because it needs the inner
        // object's own IUnknown to control its lifetime.
        if (!IsEqualIID(riid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
        return CreateAs(new (std::nothrow) ZavrixAggregate(pUnkOuter), riid, ppvObject);
    }

    HRESULT LockServer(BOOL fLock) override {
        fLock ? LockModule() : UnlockModule();
        return S_OK;
    }

private:
    std::mutex m_lock;
    ULONG m_references = 1;
};

std::mutex cacheLock;
winapi::Owned<ClassFactory> cachedFactory;

}  // namespace

HRESULT GetClassFactory(REFIID riid, void **ppv) {
    {
        std::lock_guard<std::mutex> hold(cacheLock);
        // A failed allocation leaves the cache empty, so a later call tries again.
        if (!cachedFactory) cachedFactory.Reset(new (std::nothrow) ClassFactory());
        if (!cachedFactory) return E_OUTOFMEMORY;
    }
    return cachedFactory->QueryInterface(riid, ppv);
}

void ReleaseClassFactory() {
    std::lock_guard<std::mutex> hold(cacheLock);
    cachedFactory.Reset();
}

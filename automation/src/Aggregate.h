// A Zavrix object that is part of an aggregate: this wrapper is the inner object's own IUnknown,
// with its own reference count, while the object's interfaces delegate to the outer object.
#pragma once

#include "Zavrix.h"

class ZavrixAggregate final : public IUnknown {
public:
    explicit ZavrixAggregate(IUnknown *outer) : m_object(outer) {}
    ZavrixAggregate(const ZavrixAggregate &) = delete;
    ZavrixAggregate &operator=(const ZavrixAggregate &) = delete;

    HRESULT QueryInterface(REFIID riid, void **ppvObject) override;
    ULONG AddRef() override;
    ULONG Release() override;

private:
    ULONG m_references = 0;
    Zavrix m_object;
};

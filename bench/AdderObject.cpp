/*
 * Implements a small automation object whose late-bound calls make a round trip: Invoke hands its
 * own interface pointer to the type information, which calls back into Add3 through the table of
 * functions.
 */
#include "AdderObject.h"

namespace bench {

const IID kAdderIid = {0x3C0D5A12, 0x7B41, 0x4E8A, {0x9C, 0x11, 0x2A, 0x6F, 0x0B, 0x5D, 0x7E, 0x91}};

namespace {

class Adder final : public IAdder {
public:
    explicit Adder(ITypeInfo *type) : type_(type) {}
    HRESULT QueryInterface(REFIID, void **) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++references_; }
    // The count starts at 1 for the creator, so one matching Release deletes the object; the local
    // copy is returned because the member is gone by then.
    ULONG Release() override {
        ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT GetTypeInfoCount(UINT *count) override {
        *count = 1;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR *names, UINT count, LCID, DISPID *ids) override {
        return type_->GetIDsOfNames(names, count, ids);
    }
    HRESULT Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS *params, VARIANT *result,
                   EXCEPINFO *exception, UINT *argumentError) override {
        return type_->Invoke(static_cast<IAdder *>(this), member, flags, params, result,
                             exception, argumentError);
    }
    HRESULT Add3(LONG a, LONG b, LONG c, LONG *sum) override {
        *sum = a + b + c;
        return S_OK;
    }

private:
    ~Adder() = default;

    // Borrowed: no reference is taken or released here, so the creator keeps it alive.
    ITypeInfo *type_;
    ULONG references_ = 1;
};

}  // namespace

IAdder *CreateAdder(ITypeInfo *type) {
    return new Adder(type);
}

}  // namespace bench

// Late-bound calls through the COM runtime: Invoke of a three-integer method by DISPID and
// GetIDsOfNames of its name, against the direct call through the table of functions. One pass
// is 100,000 calls.
#include <winapi/OleAuto.h>
#include <winapi/TypeLib.h>

#include "Cases.h"
#include "Pass.h"

namespace bench {
namespace {

constexpr int kCalls = 100000;

const IID kAdderIid = {0x3C0D5A12, 0x7B41, 0x4E8A, {0x9C, 0x11, 0x2A, 0x6F, 0x0B, 0x5D, 0x7E, 0x91}};

struct IAdder : IDispatch {
    virtual HRESULT Add3(LONG a, LONG b, LONG c, LONG *sum) = 0;
};

// An object whose IDispatch works from the type information of its interface.
class Adder final : public IAdder {
public:
    explicit Adder(ITypeInfo *type) : type_(type) {}
    HRESULT QueryInterface(REFIID, void **) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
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
    ITypeInfo *type_;
};

// The type information, from the library embedded in this program.
ITypeInfo *AdderType() {
    static ITypeInfo *type = [] {
        ITypeLib *library = nullptr;
        ITypeInfo *found = nullptr;
        if (LoadTypeLib(u"/proc/self/exe", &library) == S_OK) {
            library->GetTypeInfoOfGuid(kAdderIid, &found);
            library->Release();
        }
        return found;
    }();
    return type;
}

void InvokeAdd3(benchmark::State &state) {
    if (AdderType() == nullptr) return state.SkipWithError("no type library");
    Adder adder(AdderType());
    IAdder *object = &adder;
    benchmark::DoNotOptimize(object);
    VARIANT arguments[3];
    for (VARIANT &argument : arguments) {
        VariantInit(&argument);
        argument.vt = VT_I4;
    }
    DISPPARAMS params{arguments, nullptr, 3, 0};
    VARIANT result;
    VariantInit(&result);
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) {
            arguments[2].lVal = i;
            arguments[1].lVal = 2;
            arguments[0].lVal = 3;
            if (object->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr,
                               nullptr) != S_OK ||
                result.lVal != i + 5)
                return state.SkipWithError("wrong sum");
        }
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void DirectAdd3(benchmark::State &state) {
    Adder adder(nullptr);
    IAdder *object = &adder;
    benchmark::DoNotOptimize(object);
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) {
            LONG sum = 0;
            benchmark::DoNotOptimize(object);
            if (object->Add3(i, 2, 3, &sum) != S_OK || sum != i + 5)
                return state.SkipWithError("wrong sum");
        }
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void IdsOfNames(benchmark::State &state) {
    if (AdderType() == nullptr) return state.SkipWithError("no type library");
    Adder adder(AdderType());
    IAdder *object = &adder;
    benchmark::DoNotOptimize(object);
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"add3")};
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) {
            DISPID id = 0;
            if (object->GetIDsOfNames(IID_NULL, names, 1, 0, &id) != S_OK || id != 1)
                return state.SkipWithError("wrong id");
        }
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

}  // namespace

void RegisterComCases() {
    AsPass(benchmark::RegisterBenchmark("ComInvokeAdd3/engine", InvokeAdd3));
    AsPass(benchmark::RegisterBenchmark("ComInvokeAdd3/direct", DirectAdd3));
    AsPass(benchmark::RegisterBenchmark("ComGetIDsOfNames/engine", IdsOfNames));
    AsPass(benchmark::RegisterBenchmark("ComGetIDsOfNames/direct", DirectAdd3));
}

}  // namespace bench

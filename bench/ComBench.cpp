// Late-bound calls through the COM runtime: Invoke of a three-integer method by DISPID and
// GetIDsOfNames of its name, against the direct call through the table of functions. One pass
// is 100,000 calls; the object pointer is laundered before every call, so that no call can be
// devirtualized or hoisted.
#include <winapi/OleAuto.h>
#include <winapi/TypeLib.h>

#include <memory>

#include "AdderObject.h"
#include "Cases.h"
#include "Pass.h"

namespace bench {
namespace {

constexpr int kCalls = 100000;

// The type information, from the library embedded in this program.
ITypeInfo *AdderType() {
    // Loaded once, on the first call, and a failure is remembered as null. The library is released
    // but the type information is not: it stays alive until exit, which lets the adders borrow it.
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

// An adder is born with one reference, so this Release is the one that destroys it; the object is
// never deleted through the interface pointer.
struct ReleaseAdder {
    void operator()(IAdder *adder) const { adder->Release(); }
};
using Adder = std::unique_ptr<IAdder, ReleaseAdder>;

void InvokeAdd3(benchmark::State &state) {
    if (AdderType() == nullptr) return state.SkipWithError("no type library");
    Adder adder(CreateAdder(AdderType()));
    VARIANT arguments[3];
    for (VARIANT &argument : arguments) {
        VariantInit(&argument);
        argument.vt = VT_I4;
    }
    // Three positional arguments and no named ones.
    DISPPARAMS params{arguments, nullptr, 3, 0};
    VARIANT result;
    VariantInit(&result);
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) {
            // Automation passes arguments last to first, so index 2 holds a and index 0 holds c.
            // With i = 7 the call is Add3(7, 2, 3) and must give 12, which is i + 5.
            arguments[2].lVal = i;
            arguments[1].lVal = 2;
            arguments[0].lVal = 3;
            IAdder *object = adder.get();
            benchmark::DoNotOptimize(object);
            // The member id 1 must match the one the type library gives the method; IdsOfNames
            // checks the same number. The result is reused without clearing, since an integer owns
            // no memory.
            if (object->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr,
                               nullptr) != S_OK ||
                result.lVal != i + 5)
                return state.SkipWithError("wrong sum");
        }
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void DirectAdd3(benchmark::State &state) {
    // Null is enough here because Add3 never touches the type information; Invoke or GetIDsOfNames
    // on this object would dereference it.
    Adder adder(CreateAdder(nullptr));
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) {
            LONG sum = 0;
            IAdder *object = adder.get();
            benchmark::DoNotOptimize(object);
            if (object->Add3(i, 2, 3, &sum) != S_OK || sum != i + 5)
                return state.SkipWithError("wrong sum");
        }
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void IdsOfNames(benchmark::State &state) {
    if (AdderType() == nullptr) return state.SkipWithError("no type library");
    Adder adder(CreateAdder(AdderType()));
    // The case differs from the C++ method's Add3 on purpose of no consequence: automation looks
    // names up without regard to case.
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"add3")};
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) {
            DISPID id = 0;
            IAdder *object = adder.get();
            benchmark::DoNotOptimize(object);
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
    // The same direct call serves as the anchor for the name lookup too, so both late-bound steps
    // are measured against one floor.
    AsPass(benchmark::RegisterBenchmark("ComGetIDsOfNames/direct", DirectAdd3));
}

}  // namespace bench

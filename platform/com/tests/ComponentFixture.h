// Tests of the test component: a registry of their own with the component registered in it.
#pragma once

#include <dlfcn.h>

#include <winapi/ComRuntime.h>
#include <winapi/OleAuto.h>

#include "Calculator.h"
#include "RegistryFixture.h"

// Calls one of the module's exported server functions.
inline HRESULT CallServerFunction(const char *name) {
    // The handle is held just for this call; a missing module or function gives E_FAIL.
    void *module = dlopen(COMPONENT_PATH, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) return E_FAIL;
    auto function = reinterpret_cast<DllRegisterServerFunction>(dlsym(module, name));
    HRESULT status = function != nullptr ? function() : E_FAIL;
    dlclose(module);
    return status;
}

// RTLD_NOLOAD yields a handle only if the module is already in the process. That handle counts as
// a reference, so it must be closed or the question itself would keep the module loaded.
inline bool ComponentLoaded() {
    void *module = dlopen(COMPONENT_PATH, RTLD_NOW | RTLD_NOLOAD);
    if (module == nullptr) return false;
    dlclose(module);
    return true;
}

class ComponentFixture : public RegistryFixture {
protected:
    void SetUp() override {
        ASSERT_EQ(CallServerFunction("DllRegisterServer"), S_OK);
        ASSERT_EQ(CoCreateInstance(kCalculatorClsid, nullptr, CLSCTX_INPROC_SERVER,
                                   kCalculatorIid, reinterpret_cast<void **>(&calculator_)),
                  S_OK);
    }
    // calculator_ is null if SetUp failed or a test released it. The release comes first because a
    // live object keeps the module from unloading.
    void TearDown() override {
        if (calculator_ != nullptr) calculator_->Release();
        CoFreeUnusedLibraries();
    }

    ICalculator *calculator_ = nullptr;
};

// A VARIANT that clears itself.
struct Variant : VARIANT {
    Variant() { VariantInit(this); }
    explicit Variant(LONG value) : Variant() {
        vt = VT_I4;
        lVal = value;
    }
    explicit Variant(const char16_t *text) : Variant() {
        vt = VT_BSTR;
        bstrVal = SysAllocString(text);
    }
    // A named function, because Variant(1.6) would convert to LONG and hold 1.
    static Variant Double(double value) {
        Variant variant;
        variant.vt = VT_R8;
        variant.dblVal = value;
        return variant;
    }
    // The conventional mark for an optional argument that the caller left out.
    static Variant Missing() {
        Variant variant;
        variant.vt = VT_ERROR;
        variant.scode = DISP_E_PARAMNOTFOUND;
        return variant;
    }
    // VariantCopy clears its target first, so the target must be initialized. It duplicates a
    // string, which lets both destructors free their own.
    Variant(const Variant &other) : Variant() { VariantCopy(this, &other); }
    Variant &operator=(const Variant &) = delete;
    ~Variant() { VariantClear(this); }
};

// Tests of the test component: a registry of their own with the component registered in it.
#pragma once

#include <dlfcn.h>

#include <winapi/ComRuntime.h>
#include <winapi/OleAuto.h>
#include <testkit/Variant.h>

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

// Tests of the zavrix module: a registry of their own with the module registered in it, one
// object created through COM, and calls through IDispatch by name or through the table of
// functions.
#pragma once

#include <dlfcn.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <tresk/Tresk.h>
#include <winapi/ComRuntime.h>
#include <winapi/ErrorInfo.h>
#include <winapi/OleAuto.h>
#include <winapi/Owners.h>
#include <winapi/TypeInfo.h>
#include <winapi/TypeLib.h>
#include <zavrix/IZavrix2.h>
#include <testkit/Variant.h>

#include "RegistryFixture.h"

// Calls one of the module's exported server functions.
inline HRESULT CallServerFunction(const std::string &module, const char *name) {
    void *handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return E_FAIL;
    auto function = reinterpret_cast<DllRegisterServerFunction>(dlsym(handle, name));
    const HRESULT status = function != nullptr ? function() : E_FAIL;
    dlclose(handle);
    return status;
}

// The thread's error object, taken and read.
struct ErrorObject {
    bool present = false;
    GUID guid{};
    std::u16string source;
    std::u16string description;

    static ErrorObject Take() {
        ErrorObject taken;
        winapi::Owned<IErrorInfo> error;
        if (GetErrorInfo(0, error.Out()) != S_OK || !error) return taken;
        taken.present = true;
        error->GetGUID(&taken.guid);
        winapi::OwnedBstr text;
        if (error->GetSource(text.Out()) == S_OK && text) taken.source = text.Get();
        if (error->GetDescription(text.Out()) == S_OK && text) taken.description = text.Get();
        return taken;
    }
};

// A named argument of a dispatch call.
struct Named {
    const char16_t *name;
    VARIANT value;
};

// The result of a dispatch call.
struct Outcome {
    HRESULT status = E_FAIL;
    Variant result;
    winapi::OwnedException exception;
    LONG Long() const { return result.vt == VT_I4 ? result.lVal : -999999; }
    LONGLONG Hyper() const { return result.vt == VT_I8 ? result.llVal : -999999; }
};

// An automation object of another class, whose QueryInterface answers anything but IUnknown
// and IDispatch with `refusal`.
class ForeignObject final : public IDispatch {
public:
    explicit ForeignObject(HRESULT refusal = E_NOINTERFACE) : refusal_(refusal) {}
    HRESULT QueryInterface(REFIID riid, void **ppvObject) override {
        *ppvObject = nullptr;
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDispatch)) return refusal_;
        *ppvObject = static_cast<IDispatch *>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override { return --references_; }
    HRESULT GetTypeInfoCount(UINT *) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *,
                   UINT *) override {
        return E_NOTIMPL;
    }
    ULONG References() const { return references_; }

private:
    HRESULT refusal_;
    ULONG references_ = 0;
};

class ZavrixFixture : public RegistryFixture {
protected:
    void SetUp() override {
        ASSERT_EQ(CallServerFunction(ZAVRIX_PATH, "DllRegisterServer"), S_OK);
        ASSERT_EQ(CoCreateInstance(CLSID_Zavrix, nullptr, CLSCTX_INPROC_SERVER, IID_IZavrix,
                                   zavrix_.OutVoid()),
                  S_OK);
    }
    void TearDown() override {
        zavrix_.Reset();
        SetErrorInfo(0, nullptr);
        CoFreeUnusedLibraries();
    }

    // Calls `method` by name with `positional` arguments in order and `named` ones by name.
    static void Call(IDispatch *object, const char16_t *method, std::vector<VARIANT> positional,
                     std::vector<Named> named, Outcome &outcome) {
        std::vector<LPOLESTR> names{const_cast<LPOLESTR>(method)};
        for (const Named &argument : named)
            names.push_back(const_cast<LPOLESTR>(argument.name));
        std::vector<DISPID> ids(names.size());
        outcome.status = object->GetIDsOfNames(IID_NULL, names.data(),
                                               static_cast<UINT>(names.size()), 0, ids.data());
        if (FAILED(outcome.status)) return;
        std::vector<VARIANT> arguments;
        for (const Named &argument : named)
            arguments.push_back(argument.value);
        for (auto it = positional.rbegin(); it != positional.rend(); ++it)
            arguments.push_back(*it);
        DISPPARAMS params{arguments.data(), ids.data() + 1, static_cast<UINT>(arguments.size()),
                          static_cast<UINT>(named.size())};
        UINT argumentError = 0;
        outcome.status = object->Invoke(ids[0], IID_NULL, 0, DISPATCH_METHOD, &params,
                                        &outcome.result, &outcome.exception, &argumentError);
    }

    // The method's retval through IDispatch, or a marker when the call failed.
    LONG Run(const char16_t *method, std::vector<VARIANT> positional = {},
             std::vector<Named> named = {}) {
        Outcome outcome;
        Call(zavrix_.Get(), method, std::move(positional), std::move(named), outcome);
        last_ = outcome.status;
        return outcome.Long();
    }

    // An object made ready on a new file: read/write, opened, created.
    void OpenNew(IZavrix *object, const std::string &name, LONG mode = ZVX_MODE_RDWR_CLOSE,
                 LONG bufferSize = 16384) {
        LONG result = 1;
        ASSERT_EQ(object->Initialize(mode, bufferSize, &result), S_OK);
        ASSERT_EQ(result, 0);
        Variant path(Wide(folder_.Path(name)).c_str());
        ASSERT_EQ(object->Open(&path, VARIANT_TRUE, VARIANT_TRUE, 5, &result), S_OK);
        ASSERT_EQ(result, 0);
    }

    static std::u16string Wide(const std::string &text) {
        return std::u16string(text.begin(), text.end());
    }

    winapi::Owned<IZavrix> zavrix_;
    HRESULT last_ = E_FAIL;
};

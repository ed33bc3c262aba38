// The test component: an in-process server with one class whose IDispatch works from its
// registered type library, as the project's automation component does.
#include "Calculator.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

#include <winapi/ComErrors.h>
#include <winapi/ComInterfaces.h>
#include <winapi/ComRuntime.h>
#include <winapi/ErrorInfo.h>
#include <winapi/OleAuto.h>
#include <winapi/Owners.h>
#include <winapi/Registrar.h>
#include <winapi/TypeLib.h>

// C linkage keeps the plain function name for lookup by name, and default visibility exports it
// even when the module is built with hidden symbols.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Counts what keeps the module in use: living Calculator objects, references to the class factory
// and LockServer locks. DllCanUnloadNow allows unloading only at zero.
std::atomic<LONG> lockCount{0};

// The registration script, used both for adding and for removing. `NoRemove` keeps the shared
// CLSID key when the component is unregistered, while `ForceRemove` clears an old class key before
// it is written anew. RunScript supplies the text for %MODULE%. The ids must agree with the
// constants in Calculator.h.
const char kScript[] = R"(HKCR
{
    Tresk.Calculator.1 = s 'Calculator Class'
    {
        CLSID = s '{6E1A3C52-8D0B-4C3E-9A57-1F2B3C4D5E62}'
    }
    Tresk.Calculator = s 'Calculator Class'
    {
        CLSID = s '{6E1A3C52-8D0B-4C3E-9A57-1F2B3C4D5E62}'
        CurVer = s 'Tresk.Calculator.1'
    }
    NoRemove CLSID
    {
        ForceRemove {6E1A3C52-8D0B-4C3E-9A57-1F2B3C4D5E62} = s 'Calculator Class'
        {
            ProgID = s 'Tresk.Calculator.1'
            VersionIndependentProgID = s 'Tresk.Calculator'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
            TypeLib = s '{6E1A3C52-8D0B-4C3E-9A57-1F2B3C4D5E60}'
        }
    }
}
)";

// Asks the dynamic linker which file holds this very function, which gives the component's own
// path and not the host program's. The structure starts zeroed, so a failed lookup yields an empty
// string.
std::string ModulePath() {
    Dl_info info{};
    dladdr(reinterpret_cast<void *>(&ModulePath), &info);
    return info.dli_fname != nullptr ? info.dli_fname : "";
}

std::u16string Wide(const std::string &text) {
    return std::u16string(text.begin(), text.end());
}

std::mutex typeInfoLock;
// Filled on first use under typeInfoLock. The module itself holds one reference, which
// ReleaseTypeInfo gives back.
ITypeInfo *typeInfo = nullptr;

// Loads the description of ICalculator through the registry once and then hands out the cached
// pointer. That pointer is borrowed: a caller that passes it on must add a reference, as
// GetTypeInfo does. When the library is not registered nothing is cached, so a later call tries
// again. The lock keeps two first calls from both loading it.
HRESULT CalculatorTypeInfo(ITypeInfo **type) {
    std::lock_guard<std::mutex> hold(typeInfoLock);
    if (typeInfo == nullptr) {
        winapi::Owned<ITypeLib> library;
        HRESULT status = LoadRegTypeLib(kCalculatorLibId, 1, 0, 0, library.Out());
        if (FAILED(status)) return status;
        status = library->GetTypeInfoOfGuid(kCalculatorIid, &typeInfo);
        if (FAILED(status)) return status;
    }
    *type = typeInfo;
    return S_OK;
}

// Calls through IDispatch go to the cached type info, which turns names into ids and ids into
// calls of the methods below. Each object raises lockCount for as long as it lives and deletes
// itself when its last reference goes.
class Calculator final : public ICalculator2, public ISupportErrorInfo {
public:
    Calculator() { ++lockCount; }
    ~Calculator() { --lockCount; }

    HRESULT QueryInterface(REFIID riid, void **ppvObject) override {
        if (ppvObject == nullptr) return E_POINTER;
        *ppvObject = nullptr;
        // IUnknown is answered with the same base pointer on each call, because COM clients
        // compare IUnknown pointers to tell whether two interfaces belong to one object. The class
        // has two IUnknown bases, so the choice has to stay fixed.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) ||
            IsEqualIID(riid, kCalculatorIid) || IsEqualIID(riid, kCalculator2Iid)) {
            *ppvObject = static_cast<ICalculator2 *>(this);
        } else if (IsEqualIID(riid, IID_ISupportErrorInfo)) {
            *ppvObject = static_cast<ISupportErrorInfo *>(this);
        } else {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        // The count is kept in a local because the member no longer exists after `delete this`.
        ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

    HRESULT GetTypeInfoCount(UINT *pctinfo) override {
        *pctinfo = 1;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo **ppTInfo) override {
        HRESULT status = CalculatorTypeInfo(ppTInfo);
        // The cache lends its pointer, but the caller of GetTypeInfo will release what it gets, so
        // it needs a reference of its own.
        if (SUCCEEDED(status)) (*ppTInfo)->AddRef();
        return status;
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR *rgszNames, UINT cNames, LCID,
                          DISPID *rgDispId) override {
        ITypeInfo *type = nullptr;
        HRESULT status = CalculatorTypeInfo(&type);
        return FAILED(status) ? status : type->GetIDsOfNames(rgszNames, cNames, rgDispId);
    }
    HRESULT Invoke(DISPID dispIdMember, REFIID, LCID, WORD wFlags, DISPPARAMS *pDispParams,
                   VARIANT *pVarResult, EXCEPINFO *pExcepInfo, UINT *puArgErr) override {
        ITypeInfo *type = nullptr;
        HRESULT status = CalculatorTypeInfo(&type);
        if (FAILED(status)) return status;
        // The type info describes ICalculator, and its slots are called on the pointer given here.
        // Twice and Tint of ICalculator2 therefore cannot be reached through Invoke.
        return type->Invoke(static_cast<ICalculator *>(this), dispIdMember, wFlags, pDispParams,
                            pVarResult, pExcepInfo, puArgErr);
    }

    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override {
        // Rich errors are promised for ICalculator only; asking about ICalculator2 gives S_FALSE.
        return IsEqualIID(riid, kCalculatorIid) ? S_OK : S_FALSE;
    }

    HRESULT Add3(LONG a, LONG b, LONG c, LONG *sum) override {
        *sum = a + b + c;
        return S_OK;
    }
    HRESULT Greet(BSTR name, BSTR *text) override {
        // A null BSTR counts as an empty string by convention, so a null name gives "Hello, ".
        std::u16string greeting = u"Hello, " + std::u16string(name != nullptr ? name : u"");
        *text = SysAllocString(greeting.c_str());
        return *text == nullptr ? E_OUTOFMEMORY : S_OK;
    }
    HRESULT Scale(LONG value, LONG factor, VARIANT *offset, LONG *result) override {
        LONG added = 0;
        // An omitted optional VARIANT arrives as VT_ERROR and counts as no offset. With value 5,
        // factor 2 and no offset the result is 10; with an offset of 3 it is 13.
        if (offset->vt != VT_ERROR) {
            VARIANT number;
            // VariantChangeType clears its target before writing, so the target must hold a valid
            // empty value first.
            VariantInit(&number);
            if (FAILED(VariantChangeType(&number, offset, 0, VT_I4))) return DISP_E_TYPEMISMATCH;
            added = number.lVal;
        }
        *result = value * factor + added;
        return S_OK;
    }
    HRESULT Bump(VARIANT *counter) override {
        // Source and target are the same VARIANT, which the conversion permits. The caller's value
        // changes its type as well: the text "41" comes back as the VT_I4 number 42.
        HRESULT status = VariantChangeType(counter, counter, 0, VT_I4);
        if (SUCCEEDED(status)) ++counter->lVal;
        return status;
    }
    HRESULT Fail(LONG code) override {
        winapi::Owned<ICreateErrorInfo> created;
        // The description is an extra: if the error object cannot be made, the caller still gets
        // its code, only without the text.
        if (SUCCEEDED(CreateErrorInfo(created.Out()))) {
            created->SetGUID(kCalculatorClsid);
            created->SetSource(const_cast<LPOLESTR>(u"Calculator"));
            created->SetDescription(const_cast<LPOLESTR>(u"The calculation failed."));
            winapi::Owned<IErrorInfo> error;
            // The object is filled through ICreateErrorInfo but published through IErrorInfo, so
            // the other interface has to be asked for before SetErrorInfo can attach it to the
            // calling thread.
            created->QueryInterface(IID_IErrorInfo, error.OutVoid());
            SetErrorInfo(0, error.Get());
        }
        return code;
    }
    HRESULT Pick(Shade shade, BSTR label, BSTR *text) override {
        // The cast selects the signed number: ShadeDark with a null label gives "2:", and
        // ShadeNone gives "-2147483648:".
        std::string number = std::to_string(static_cast<LONG>(shade));
        std::u16string result = Wide(number) + u":" + (label != nullptr ? label : u"");
        *text = SysAllocString(result.c_str());
        return S_OK;
    }
    HRESULT Mix(DOUBLE a, SHORT b, VARIANT_BOOL c, VARIANT d, DOUBLE *total) override {
        VARIANT number;
        VariantInit(&number);
        // Accepts what converts to a double. For 1.5, 2, VARIANT_TRUE and 0.25 the total is 1.5 +
        // 2 + 1000 + 0.25 = 1003.75. Only the exact value VARIANT_TRUE, which is -1, adds the
        // 1000.
        if (FAILED(VariantChangeType(&number, &d, 0, VT_R8))) return DISP_E_TYPEMISMATCH;
        *total = a + b + (c == VARIANT_TRUE ? 1000 : 0) + number.dblVal;
        return S_OK;
    }
    HRESULT Count(IPeer *peer, LONG *references) override {
        if (peer == nullptr) return E_POINTER;
        // The pair leaves the count as it was, and Release returns what remains, so the result is
        // the number of references held while the call runs.
        peer->AddRef();
        *references = static_cast<LONG>(peer->Release());
        return S_OK;
    }
    HRESULT Twice(LONGLONG value, LONGLONG *doubled) override {
        *doubled = 2 * value;
        return S_OK;
    }
    HRESULT Tint(Shade shade, LONG *value) override {
        *value = shade;
        return S_OK;
    }

private:
    // Starts at zero, so whoever creates an object must add a reference before doing anything that
    // might release one.
    std::atomic<ULONG> references_{0};
};

// One static object serves all callers and is never deleted. Its AddRef and Release move the
// module's lockCount instead of a count of their own, and the numbers they return are fixed.
class Factory final : public IClassFactory {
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
        ++lockCount;
        return 2;
    }
    ULONG Release() override {
        --lockCount;
        return 1;
    }
    HRESULT CreateInstance(IUnknown *pUnkOuter, REFIID riid, void **ppvObject) override {
        if (ppvObject == nullptr) return E_POINTER;
        *ppvObject = nullptr;
        if (pUnkOuter != nullptr) return CLASS_E_NOAGGREGATION;
        auto *object = new Calculator();
        // This reference carries the object through QueryInterface. On success the count goes 1,
        // 2, 1 and the caller owns what is left; on failure the Release below brings it to 0 and
        // deletes the object.
        object->AddRef();
        HRESULT status = object->QueryInterface(riid, ppvObject);
        object->Release();
        return status;
    }
    HRESULT LockServer(BOOL fLock) override {
        fLock ? ++lockCount : --lockCount;
        return S_OK;
    }
};

Factory factory;

}  // namespace

EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void **ppv) {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualCLSID(rclsid, kCalculatorClsid)) return CLASS_E_CLASSNOTAVAILABLE;
    // The successful query already adds the reference that the caller receives, which also counts
    // as a lock on the module.
    return factory.QueryInterface(riid, ppv);
}

EXPORT HRESULT DllCanUnloadNow() {
    return lockCount == 0 ? S_OK : S_FALSE;
}

namespace {

// Runs the same script in either direction with this module's path put in.
HRESULT RunScript(BOOL doRegister) {
    std::string quoted;
    // The script puts the path between single quotes, so a quote inside it is doubled: "/a'b"
    // becomes "/a''b". Otherwise it would end the script's text early. `quoted` must live until
    // the script has run, since the replacement only points at it.
    for (char c : ModulePath()) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    REGISTRAR_REPLACEMENT module{"MODULE", quoted.c_str()};
    return RegistrarRunScript(kScript, &module, 1, doRegister);
}

}  // namespace

// Writes the class entries first and then registers the type library found in the module itself,
// under the same path. A failure in the second part leaves the class entries in place.
EXPORT HRESULT DllRegisterServer() {
    HRESULT status = RunScript(TRUE);
    if (FAILED(status)) return status;
    ITypeLib *library = nullptr;
    std::u16string wide = Wide(ModulePath());
    status = LoadTypeLib(wide.c_str(), &library);
    if (FAILED(status)) return status;
    status = RegisterTypeLib(library, wide.c_str(), nullptr);
    library->Release();
    return status;
}

// Both removals run whatever the first one returns, and the answer is S_OK even when nothing was
// registered.
EXPORT HRESULT DllUnregisterServer() {
    RunScript(FALSE);
    UnRegisterTypeLib(kCalculatorLibId, 1, 0, 0, SYS_WIN64);
    return S_OK;
}

// The cached type information goes with the module.
__attribute__((destructor)) static void ReleaseTypeInfo() {
    // Stays null when no call ever asked for type information.
    if (typeInfo != nullptr) typeInfo->Release();
}

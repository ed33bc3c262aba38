// ITypeLib over a library model, and ITypeInfo for each of its types. The type descriptions
// share the library's reference count, so a description keeps its library alive and the library
// frees them all with itself.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <winapi/TypeInfo.h>

#include "FuncIndex.h"
#include "TypeLibModel.h"

namespace com::typelib {

class TypeLibrary;
struct PreparedCall;

// Where a library was loaded from, so that the libraries it imports can be found there too: a
// module (whose other resources it may import) or a .tlb file (beside which they may lie); an
// empty path for neither.
struct Origin {
    std::u16string path;
    bool module = false;
};

class TypeDescription final : public ITypeInfo {
public:
    TypeDescription(TypeLibrary *library, const Type &type, UINT index);
    ~TypeDescription();

    HRESULT QueryInterface(REFIID riid, void **ppvObject) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetTypeAttr(TYPEATTR **ppTypeAttr) override;
    HRESULT GetTypeComp(ITypeComp **ppTComp) override;
    HRESULT GetFuncDesc(UINT index, FUNCDESC **ppFuncDesc) override;
    HRESULT GetVarDesc(UINT index, VARDESC **ppVarDesc) override;
    HRESULT GetNames(MEMBERID memid, BSTR *rgBstrNames, UINT cMaxNames, UINT *pcNames) override;
    HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE *pRefType) override;
    HRESULT GetImplTypeFlags(UINT index, INT *pImplTypeFlags) override;
    HRESULT GetIDsOfNames(LPOLESTR *rgszNames, UINT cNames, MEMBERID *pMemId) override;
    HRESULT Invoke(PVOID pvInstance, MEMBERID memid, WORD wFlags, DISPPARAMS *pDispParams,
                   VARIANT *pVarResult, EXCEPINFO *pExcepInfo, UINT *puArgErr) override;
    HRESULT GetDocumentation(MEMBERID memid, BSTR *pBstrName, BSTR *pBstrDocString,
                             DWORD *pdwHelpContext, BSTR *pBstrHelpFile) override;
    HRESULT GetDllEntry(MEMBERID memid, INVOKEKIND invKind, BSTR *pBstrDllName, BSTR *pBstrName,
                        WORD *pwOrdinal) override;
    HRESULT GetRefTypeInfo(HREFTYPE hRefType, ITypeInfo **ppTInfo) override;
    HRESULT AddressOfMember(MEMBERID memid, INVOKEKIND invKind, PVOID *ppv) override;
    HRESULT CreateInstance(IUnknown *pUnkOuter, REFIID riid, PVOID *ppvObj) override;
    HRESULT GetMops(MEMBERID memid, BSTR *pBstrMops) override;
    HRESULT GetContainingTypeLib(ITypeLib **ppTLib, UINT *pIndex) override;
    void ReleaseTypeAttr(TYPEATTR *pTypeAttr) override;
    void ReleaseFuncDesc(FUNCDESC *pFuncDesc) override;
    void ReleaseVarDesc(VARDESC *pVarDesc) override;

    const Type &type() const { return type_; }

private:
    // The prepared call of function `index`, made on first use.
    const PreparedCall *Prepared(std::size_t index);
    // The base interface whose members this interface serves too, looked up once: null for
    // none, for IDispatch and IUnknown, whose own functions are not reached by name, and for a
    // chain of bases that does not end within 64 steps (a cycle in a corrupt library).
    ITypeInfo *Base();

    TypeLibrary *library_;
    const Type &type_;
    UINT index_;
    std::unordered_map<std::u16string, MEMBERID> memberIds_;  // folded names
    FuncIndex funcs_;
    std::vector<std::unique_ptr<PreparedCall>> prepared_;
    std::unique_ptr<std::atomic<const PreparedCall *>[]> ready_;  // published, read unlocked
    std::mutex preparing_;
    // Base(): not looked up yet, none to serve, or found (a failed look-up is tried again).
    enum class BaseState { kUnknown, kNone, kFound };
    std::mutex findingBase_;
    std::atomic<BaseState> baseState_{BaseState::kUnknown};
    ITypeInfo *base_ = nullptr;
    bool ownsBase_ = false;  // a reference to another library's type; ours are not counted
};

class TypeLibrary final : public ITypeLib {
public:
    // A new library with one reference.
    static HRESULT Create(std::unique_ptr<Library> model, Origin origin, ITypeLib **library);

    HRESULT QueryInterface(REFIID riid, void **ppvObject) override;
    ULONG AddRef() override;
    ULONG Release() override;

    UINT GetTypeInfoCount() override;
    HRESULT GetTypeInfo(UINT index, ITypeInfo **ppTInfo) override;
    HRESULT GetTypeInfoType(UINT index, TYPEKIND *pTKind) override;
    HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo **ppTinfo) override;
    HRESULT GetLibAttr(TLIBATTR **ppTLibAttr) override;
    HRESULT GetTypeComp(ITypeComp **ppTComp) override;
    HRESULT GetDocumentation(INT index, BSTR *pBstrName, BSTR *pBstrDocString,
                             DWORD *pdwHelpContext, BSTR *pBstrHelpFile) override;
    HRESULT IsName(LPOLESTR szNameBuf, ULONG lHashVal, BOOL *pfName) override;
    HRESULT FindName(LPOLESTR szNameBuf, ULONG lHashVal, ITypeInfo **ppTInfo, MEMBERID *rgMemId,
                     USHORT *pcFound) override;
    void ReleaseTLibAttr(TLIBATTR *pTLibAttr) override;

    const Library &model() const { return *model_; }
    // The type that `reference` names: one of ours, or one of an imported library.
    HRESULT ReferencedType(HREFTYPE reference, ITypeInfo **type);
    // The kind of the type that `reference` names.
    TYPEKIND ReferencedKind(std::uint32_t reference) const;
    // True when the interface that `reference` names can be called through IDispatch (dual, a
    // dispinterface, or with IDispatch as its base); false too when it cannot be looked up.
    bool ReferencedDispatchable(HREFTYPE reference);

private:
    TypeLibrary(std::unique_ptr<Library> model, Origin origin);
    ~TypeLibrary() = default;

    // An imported library: registered, else where this library came from, else by its name.
    HRESULT LoadImport(const Import &import, ITypeLib **library);
    HRESULT LoadImportFromOrigin(const Import &import, ITypeLib **library);
    static HRESULT TypeOfName(ITypeLib *library, const External &external, ITypeInfo **type);

    std::unique_ptr<Library> model_;
    Origin origin_;
    std::vector<std::unique_ptr<TypeDescription>> types_;
    std::atomic<ULONG> references_{1};
};

// The text in a new BSTR, or null for a null `out`. False when it cannot be allocated.
bool HandOutText(const std::u16string &text, BSTR *out);

}  // namespace com::typelib

namespace com::typelib {

// A constant as a VARIANT (a BSTR is a new copy that the VARIANT owns).
HRESULT ValueToVariant(const Value &value, VARIANT *variant);

}  // namespace com::typelib

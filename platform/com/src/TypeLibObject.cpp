#include "TypeLibObject.h"

#include <new>
#include <string>

#include <winapi/ComErrors.h>
#include <winapi/OleAuto.h>
#include <winapi/Owners.h>
#include <winapi/TypeLib.h>

#include "Utf16.h"

namespace com::typelib {

bool HandOutText(const std::u16string &text, BSTR *out) {
    // A null target counts as success, so callers of GetDocumentation can ask for just the texts
    // they want.
    if (out == nullptr) return true;
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out != nullptr;
}

HRESULT TypeLibrary::Create(std::unique_ptr<Library> model, Origin origin, ITypeLib **library) {
    auto *created = new (std::nothrow) TypeLibrary(std::move(model), std::move(origin));
    *library = created;
    return created == nullptr ? E_OUTOFMEMORY : S_OK;
}

TypeLibrary::TypeLibrary(std::unique_ptr<Library> model, Origin origin)
    : model_(std::move(model)), origin_(std::move(origin)) {
    for (UINT i = 0; i < model_->types.size(); ++i)
        types_.push_back(std::make_unique<TypeDescription>(this, model_->types[i], i));
}

HRESULT TypeLibrary::QueryInterface(REFIID riid, void **ppvObject) {
    if (ppvObject == nullptr) return E_POINTER;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_ITypeLib)) {
        *ppvObject = nullptr;
        return E_NOINTERFACE;
    }
    *ppvObject = static_cast<ITypeLib *>(this);
    AddRef();
    return S_OK;
}

ULONG TypeLibrary::AddRef() {
    return ++references_;
}

ULONG TypeLibrary::Release() {
    // The count is read once, in the decrement itself: after it another thread may free the
    // object, so no member may be touched except by the thread that got 0.
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
}

UINT TypeLibrary::GetTypeInfoCount() {
    return static_cast<UINT>(types_.size());
}

HRESULT TypeLibrary::GetTypeInfo(UINT index, ITypeInfo **ppTInfo) {
    if (ppTInfo == nullptr) return E_INVALIDARG;
    *ppTInfo = nullptr;
    if (index >= types_.size()) return TYPE_E_ELEMENTNOTFOUND;
    *ppTInfo = types_[index].get();
    // The description has no count of its own. This reference on the library is the one that the
    // caller's Release of the type gives back.
    AddRef();
    return S_OK;
}

HRESULT TypeLibrary::GetTypeInfoType(UINT index, TYPEKIND *pTKind) {
    if (pTKind == nullptr) return E_INVALIDARG;
    if (index >= types_.size()) return TYPE_E_ELEMENTNOTFOUND;
    *pTKind = model_->types[index].kind;
    return S_OK;
}

HRESULT TypeLibrary::GetTypeInfoOfGuid(REFGUID guid, ITypeInfo **ppTinfo) {
    if (ppTinfo == nullptr) return E_INVALIDARG;
    *ppTinfo = nullptr;
    for (UINT i = 0; i < types_.size(); ++i) {
        // Types without a GUID hold all zeros, so GUID_NULL is refused as a match; otherwise it
        // would find the first of them.
        if (model_->types[i].guid == guid && !(guid == GUID_NULL)) return GetTypeInfo(i, ppTinfo);
    }
    return TYPE_E_ELEMENTNOTFOUND;
}

HRESULT TypeLibrary::GetLibAttr(TLIBATTR **ppTLibAttr) {
    if (ppTLibAttr == nullptr) return E_INVALIDARG;
    auto *attributes = new (std::nothrow) TLIBATTR{model_->libid, model_->lcid, model_->syskind,
                                                   model_->major, model_->minor, model_->flags};
    *ppTLibAttr = attributes;
    return attributes == nullptr ? E_OUTOFMEMORY : S_OK;
}

HRESULT TypeLibrary::GetTypeComp(ITypeComp **ppTComp) {
    if (ppTComp != nullptr) *ppTComp = nullptr;
    return E_NOTIMPL;
}

// Index -1 is the library itself.
HRESULT TypeLibrary::GetDocumentation(INT index, BSTR *pBstrName, BSTR *pBstrDocString,
                                      DWORD *pdwHelpContext, BSTR *pBstrHelpFile) {
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // one. Negative values fall through to the library's own texts.
    if (index >= 0 && static_cast<std::size_t>(index) >= types_.size())
        return TYPE_E_ELEMENTNOTFOUND;
    if (index >= 0)
        return types_[index]->GetDocumentation(MEMBERID_NIL, pBstrName, pBstrDocString,
                                               pdwHelpContext, pBstrHelpFile);
    if (pdwHelpContext != nullptr) *pdwHelpContext = model_->helpContext;
    bool ok = HandOutText(model_->name, pBstrName) && HandOutText(model_->doc, pBstrDocString) &&
              HandOutText(model_->helpFile, pBstrHelpFile);
    return ok ? S_OK : E_OUTOFMEMORY;
}

HRESULT TypeLibrary::IsName(LPOLESTR szNameBuf, ULONG, BOOL *pfName) {
    if (szNameBuf == nullptr || pfName == nullptr) return E_INVALIDARG;
    std::u16string_view name(szNameBuf);
    *pfName = FALSE;
    for (const Type &type : model_->types) {
        bool found = EqualFolded(type.name, name);
        for (const Func &func : type.funcs) found = found || EqualFolded(func.name, name);
        for (const Var &var : type.vars) found = found || EqualFolded(var.name, name);
        if (found) *pfName = TRUE;
    }
    return S_OK;
}

HRESULT TypeLibrary::FindName(LPOLESTR, ULONG, ITypeInfo **, MEMBERID *, USHORT *) {
    return E_NOTIMPL;
}

void TypeLibrary::ReleaseTLibAttr(TLIBATTR *pTLibAttr) {
    delete pTLibAttr;
}

// Indexes without a range check, so the reference must come from a valid model. 0x40000002 gives
// externals[2], and 2 gives types[2].
TYPEKIND TypeLibrary::ReferencedKind(std::uint32_t reference) const {
    if (reference & kExternalReference)
        return model_->externals[reference - kExternalReference].kind;
    return model_->types[reference].kind;
}

bool TypeLibrary::ReferencedDispatchable(HREFTYPE reference) {
    winapi::Owned<ITypeInfo> type;
    TYPEATTR *attributes = nullptr;
    if (FAILED(ReferencedType(reference, type.Out())) ||
        FAILED(type->GetTypeAttr(&attributes)))
        return false;
    constexpr WORD kDispatchable = TYPEFLAG_FDUAL | TYPEFLAG_FDISPATCHABLE;
    bool dispatchable =
        attributes->typekind == TKIND_DISPATCH || (attributes->wTypeFlags & kDispatchable) != 0;
    type->ReleaseTypeAttr(attributes);
    return dispatchable;
}

HRESULT TypeLibrary::ReferencedType(HREFTYPE reference, ITypeInfo **type) {
    if (reference < kExternalReference) return GetTypeInfo(reference, type);
    std::size_t index = reference - kExternalReference;
    if (index >= model_->externals.size()) return TYPE_E_ELEMENTNOTFOUND;
    const External &external = model_->externals[index];
    winapi::Owned<ITypeLib> imported;
    const HRESULT status = LoadImport(model_->imports[external.import], imported.Out());
    if (FAILED(status)) return status;
    if (!(external.guid == GUID_NULL)) return imported->GetTypeInfoOfGuid(external.guid, type);
    return TypeOfName(imported.Get(), external, type);
}

// A type without an identifier of its own (an enumeration, say) is found by its name and kind.
HRESULT TypeLibrary::TypeOfName(ITypeLib *library, const External &external, ITypeInfo **type) {
    for (UINT index = 0; index < library->GetTypeInfoCount(); ++index) {
        TYPEKIND kind;
        winapi::OwnedBstr name;
        if (FAILED(library->GetTypeInfoType(index, &kind)) || kind != external.kind ||
            FAILED(library->GetDocumentation(static_cast<INT>(index), name.Out(), nullptr, nullptr,
                                             nullptr)))
            continue;
        if (name && external.name == name.Get()) return library->GetTypeInfo(index, type);
    }
    return TYPE_E_ELEMENTNOTFOUND;
}

HRESULT TypeLibrary::LoadImport(const Import &import, ITypeLib **library) {
    HRESULT status = LoadRegTypeLib(import.libid, import.major, import.minor, import.lcid, library);
    if (FAILED(status)) status = LoadImportFromOrigin(import, library);
    if (FAILED(status)) status = LoadTypeLib(import.file.c_str(), library);
    return status;
}

namespace {

bool IsLibrary(ITypeLib *library, REFGUID libid) {
    TLIBATTR *attributes = nullptr;
    if (FAILED(library->GetLibAttr(&attributes))) return false;
    const bool same = attributes->guid == libid;
    library->ReleaseTLibAttr(attributes);
    return same;
}

// The name of a module's resource `index`: the module's own path for the first.
std::u16string ResourceName(const std::u16string &module, unsigned index) {
    if (index == 1) return module;
    std::u16string name = module + u'\\';
    for (char digit : std::to_string(index))
        name += static_cast<char16_t>(digit);
    return name;
}

}  // namespace

// A module's resources are tried in order until one is the library or there are no more; a
// .tlb file's folder is looked in for the import's file name.
HRESULT TypeLibrary::LoadImportFromOrigin(const Import &import, ITypeLib **library) {
    if (origin_.path.empty()) return TYPE_E_CANTLOADLIBRARY;
    if (!origin_.module) {
        const std::size_t folderEnd = origin_.path.find_last_of(u'/') + 1;
        const std::u16string beside = origin_.path.substr(0, folderEnd) + import.file;
        return LoadTypeLib(beside.c_str(), library);
    }
    for (unsigned index = 1;; ++index) {
        winapi::Owned<ITypeLib> resource;
        const HRESULT status =
            LoadTypeLib(ResourceName(origin_.path, index).c_str(), resource.Out());
        if (FAILED(status)) return status;
        if (IsLibrary(resource.Get(), import.libid)) {
            *library = resource.Take();
            return S_OK;
        }
    }
}

}  // namespace com::typelib

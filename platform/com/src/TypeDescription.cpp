// ITypeInfo: attributes, descriptions, names and documentation of one type.
#include <new>

#include <winapi/ComErrors.h>
#include <winapi/OleAuto.h>
#include <winapi/Owners.h>

#include "PreparedCall.h"
#include "TypeLibObject.h"
#include "Utf16.h"

namespace com::typelib {

namespace {

constexpr WORD kPointerSize = sizeof(void *);

// A FUNCDESC or VARDESC with everything it points to; the description comes first, so the
// pointer handed out is the block's.
template <typename Description>
struct DescriptionBlock {
    // The Release methods cast the description's address back to the block, so no field may be put
    // before this one.
    Description desc;
    // One for each parameter of a function; null for a variable, whose single element lies in the
    // description.
    ELEMDESC *elements;
    // One entry for each pointer level of all the types described, allocated at once because the
    // entries are linked by address.
    TYPEDESC *chain;
    // Default values of parameters, or a variable's value; the variants may own strings.
    PARAMDESCEX *defaults;
};

// Fills `element` for `ref`, taking the pointer levels' descriptions from `*chain`.
void DescribeType(const TypeRef &ref, ELEMDESC *element, TYPEDESC **chain) {
    // A type with two pointer levels over VT_I4 becomes VT_PTR in the element, VT_PTR in the first
    // chain entry and VT_I4 in the second. It uses exactly `ref.pointers` entries and leaves
    // `*chain` at the next free one.
    TYPEDESC *target = &element->tdesc;
    for (std::uint16_t level = 0; level < ref.pointers; ++level) {
        target->vt = VT_PTR;
        target->lptdesc = (*chain)++;
        target = target->lptdesc;
    }
    target->vt = ref.vt;
    // The reference shares its storage with the pointer to the next level, so it is set only on
    // the innermost description.
    if (ref.vt == VT_USERDEFINED) target->hreftype = ref.reference;
}

template <typename Block>
void FreeBlock(Block *block, std::size_t defaults) {
    // `defaults` is the number of variants to clear. Those never filled are still VT_EMPTY from
    // the zeroed allocation, and clearing them does nothing.
    for (std::size_t i = 0; i < defaults; ++i) VariantClear(&block->defaults[i].varDefaultValue);
    delete[] block->elements;
    delete[] block->chain;
    delete[] block->defaults;
    delete block;
}

// Tells the two interfaces by their GUID, whatever library describes them. A type whose attributes
// cannot be read counts as not standard.
bool IsStandardInterface(ITypeInfo *type) {
    TYPEATTR *attributes = nullptr;
    if (FAILED(type->GetTypeAttr(&attributes))) return false;
    const bool standard =
        IsEqualIID(attributes->guid, IID_IDispatch) || IsEqualIID(attributes->guid, IID_IUnknown);
    type->ReleaseTypeAttr(attributes);
    return standard;
}

// The longest chain of bases served; a longer one is taken for a cycle.
constexpr int kDeepestBase = 64;

// Whether the chain of bases from `type` ends within kDeepestBase steps.
bool EndsWithinDeepest(ITypeInfo *type) {
    winapi::Owned<ITypeInfo> step(type);
    // The owner releases what it holds, so it gets a reference of its own and the caller's stays
    // untouched.
    type->AddRef();
    for (int depth = 0; depth < kDeepestBase; ++depth) {
        HREFTYPE reference = 0;
        winapi::Owned<ITypeInfo> next;
        // A failed step is taken for the end of the chain. A type with 63 bases fails on the 64th
        // step and passes; with 64, or with a cycle, all steps succeed and the answer is false.
        if (FAILED(step->GetRefTypeOfImplType(0, &reference)) ||
            FAILED(step->GetRefTypeInfo(reference, next.Out())))
            return true;
        step = std::move(next);
    }
    return false;
}

}  // namespace

// Makes a variant that owns its string, so the receiver must clear it.
HRESULT ValueToVariant(const Value &value, VARIANT *variant) {
    VariantInit(variant);
    switch (value.vt) {
        case VT_BSTR:
            variant->bstrVal = SysAllocStringLen(value.text.data(),
                                                 static_cast<UINT>(value.text.size()));
            if (variant->bstrVal == nullptr) return E_OUTOFMEMORY;
            break;
        case VT_R4:
            variant->fltVal = static_cast<float>(value.real);
            break;
        case VT_R8:
            variant->dblVal = value.real;
            break;
        case VT_I1: case VT_UI1:
            // Signed and unsigned values share the storage, so the low byte serves both: -1 is
            // stored as 0xFF.
            variant->bVal = static_cast<BYTE>(value.integer);
            break;
        case VT_I2: case VT_UI2: case VT_BOOL:
            variant->iVal = static_cast<SHORT>(value.integer);
            break;
        case VT_I8: case VT_UI8:
            variant->llVal = value.integer;
            break;
        default:
            // The remaining types are stored as 32 bits.
            variant->lVal = static_cast<LONG>(value.integer);
            break;
    }
    // The type is set last, so that a failed string allocation leaves an empty variant which can
    // still be cleared.
    variant->vt = value.vt;
    return S_OK;
}

TypeDescription::TypeDescription(TypeLibrary *library, const Type &type, UINT index)
    : library_(library),
      type_(type),
      index_(index),
      funcs_(type.funcs),
      prepared_(type.funcs.size()),
      ready_(new std::atomic<const PreparedCall *>[type.funcs.size()]()) {
    // emplace keeps the first entry of a folded name: the accessors of one property share an
    // entry, and a function wins over a variable of the same name.
    for (const Func &func : type.funcs) memberIds_.emplace(FoldCase(func.name), func.memid);
    for (const Var &var : type.vars) memberIds_.emplace(FoldCase(var.name), var.memid);
}

TypeDescription::~TypeDescription() {
    // Only a base from another library is counted; see Base.
    if (ownsBase_) base_->Release();
}

// Finds the base interface once and remembers it, none included. The acquire load pairs with the
// release stores below, so a thread that sees a known state also sees `base_` as it was written
// before it. The result is borrowed: callers must not release it.
ITypeInfo *TypeDescription::Base() {
    BaseState state = baseState_.load(std::memory_order_acquire);
    if (state != BaseState::kUnknown) return base_;
    std::lock_guard<std::mutex> hold(findingBase_);
    // Another thread may have finished while this one waited; under the lock a relaxed load is
    // enough.
    if (baseState_.load(std::memory_order_relaxed) != BaseState::kUnknown) return base_;
    // Types of other kinds get no base here, even when they list implemented types.
    if (type_.kind != TKIND_INTERFACE || type_.impls.empty()) {
        baseState_.store(BaseState::kNone, std::memory_order_release);
        return nullptr;
    }
    const std::uint32_t reference = type_.impls[0].reference;
    winapi::Owned<ITypeInfo> base;
    // The state stays unknown after a failure, so the next call tries again.
    if (FAILED(library_->ReferencedType(reference, base.Out()))) return nullptr;
    // IUnknown and IDispatch are not searched for names, and a chain that may be a cycle is cut
    // off here, because GetIDsOfNames recurses along the bases.
    const bool serves = !IsStandardInterface(base.Get()) && EndsWithinDeepest(base.Get());
    // A reference on a type is a reference on its library, so counting a base from the same
    // library would keep that library alive through itself. Such a base is held uncounted, and a
    // base from elsewhere is owned and released in the destructor.
    ownsBase_ = (reference & kExternalReference) != 0 && serves;
    base_ = !serves ? nullptr : ownsBase_ ? base.Take() : base.Get();
    baseState_.store(serves ? BaseState::kFound : BaseState::kNone, std::memory_order_release);
    return base_;
}

HRESULT TypeDescription::QueryInterface(REFIID riid, void **ppvObject) {
    if (ppvObject == nullptr) return E_POINTER;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_ITypeInfo)) {
        *ppvObject = nullptr;
        return E_NOINTERFACE;
    }
    *ppvObject = static_cast<ITypeInfo *>(this);
    AddRef();
    return S_OK;
}

ULONG TypeDescription::AddRef() {
    // The type has no count of its own: holding it holds the whole library.
    return library_->AddRef();
}

ULONG TypeDescription::Release() {
    return library_->Release();
}

HRESULT TypeDescription::GetTypeAttr(TYPEATTR **ppTypeAttr) {
    if (ppTypeAttr == nullptr) return E_INVALIDARG;
    // The allocation is zeroed, so the fields not set below read as zero. The caller gives it back
    // through ReleaseTypeAttr.
    auto *attributes = new (std::nothrow) TYPEATTR();
    *ppTypeAttr = attributes;
    if (attributes == nullptr) return E_OUTOFMEMORY;
    attributes->guid = type_.guid;
    attributes->lcid = library_->model().lcid;
    attributes->memidConstructor = MEMBERID_NIL;
    attributes->memidDestructor = MEMBERID_NIL;
    attributes->typekind = type_.kind;
    attributes->cFuncs = static_cast<WORD>(type_.funcs.size());
    attributes->cVars = static_cast<WORD>(type_.vars.size());
    attributes->cImplTypes = static_cast<WORD>(type_.impls.size());
    // The table's size in bytes: 7 slots make 56 with 8-byte pointers.
    attributes->cbSizeVft = static_cast<WORD>(type_.slots * kPointerSize);
    // An enum has the size of a 32-bit integer; the other kinds report a pointer's size.
    attributes->cbSizeInstance = type_.kind == TKIND_ENUM ? 4 : kPointerSize;
    attributes->cbAlignment = type_.kind == TKIND_ENUM ? 4 : kPointerSize;
    attributes->wTypeFlags = type_.flags;
    attributes->wMajorVerNum = type_.major;
    attributes->wMinorVerNum = type_.minor;
    attributes->tdescAlias.vt = VT_EMPTY;
    return S_OK;
}

HRESULT TypeDescription::GetTypeComp(ITypeComp **ppTComp) {
    if (ppTComp != nullptr) *ppTComp = nullptr;
    return E_NOTIMPL;
}

// Builds the description in one block of four allocations, which ReleaseFuncDesc frees together.
// `*ppFuncDesc` stays null until all of it is complete.
HRESULT TypeDescription::GetFuncDesc(UINT index, FUNCDESC **ppFuncDesc) {
    if (ppFuncDesc == nullptr) return E_INVALIDARG;
    *ppFuncDesc = nullptr;
    if (index >= type_.funcs.size()) return TYPE_E_ELEMENTNOTFOUND;
    const Func &func = type_.funcs[index];
    // Counts the chain entries that the result and parameters need together: a plain result with
    // parameters of one and two pointer levels needs 3.
    std::size_t levels = func.result.pointers;
    for (const Param &param : func.params) levels += param.type.pointers;
    auto *block = new (std::nothrow) DescriptionBlock<FUNCDESC>();
    if (block == nullptr) return E_OUTOFMEMORY;
    block->elements = new (std::nothrow) ELEMDESC[func.params.size() + 1]();
    block->chain = new (std::nothrow) TYPEDESC[levels + 1]();
    block->defaults = new (std::nothrow) PARAMDESCEX[func.params.size() + 1]();
    if (block->elements == nullptr || block->chain == nullptr || block->defaults == nullptr) {
        // No variant is filled yet and the array itself may be missing, so none is cleared.
        FreeBlock(block, 0);
        return E_OUTOFMEMORY;
    }
    FUNCDESC &desc = block->desc;
    desc.memid = func.memid;
    desc.lprgelemdescParam = func.params.empty() ? nullptr : block->elements;
    desc.funckind = FUNC_PUREVIRTUAL;
    desc.invkind = func.invkind;
    desc.callconv = CC_STDCALL;
    desc.cParams = static_cast<SHORT>(func.params.size());
    // The offset in bytes, not the slot's number: slot 3 is 24 with 8-byte pointers.
    desc.oVft = static_cast<SHORT>(func.slot * kPointerSize);
    desc.wFuncFlags = func.flags;
    TYPEDESC *chain = block->chain;
    // The result takes its chain entries first and each parameter continues where the one before
    // stopped.
    DescribeType(func.result, &desc.elemdescFunc, &chain);
    for (std::size_t i = 0; i < func.params.size(); ++i) {
        const Param &param = func.params[i];
        ELEMDESC &element = block->elements[i];
        DescribeType(param.type, &element, &chain);
        element.paramdesc.wParamFlags = param.flags;
        if ((param.flags & PARAMFLAG_FOPT) != 0) ++desc.cParamsOpt;
        // Without a default the pointer to it stays null from the zeroed allocation.
        if ((param.flags & PARAMFLAG_FHASDEFAULT) == 0) continue;
        block->defaults[i].cBytes = sizeof(PARAMDESCEX);
        if (FAILED(ValueToVariant(param.defaultValue, &block->defaults[i].varDefaultValue))) {
            // All variants are cleared: the ones before this parameter may own strings, the later
            // ones are still empty.
            FreeBlock(block, func.params.size());
            return E_OUTOFMEMORY;
        }
        element.paramdesc.pparamdescex = &block->defaults[i];
    }
    *ppFuncDesc = &block->desc;
    return S_OK;
}

void TypeDescription::ReleaseFuncDesc(FUNCDESC *pFuncDesc) {
    if (pFuncDesc == nullptr) return;
    auto *block = reinterpret_cast<DescriptionBlock<FUNCDESC> *>(pFuncDesc);
    // The parameter count tells how many defaults to clear, so the caller must hand back the
    // description from GetFuncDesc with that field unchanged.
    FreeBlock(block, static_cast<std::size_t>(pFuncDesc->cParams));
}

// Pairs with ReleaseVarDesc. The variable's value is copied into a variant inside the block, so
// `lpvarValue` is valid only until the release.
HRESULT TypeDescription::GetVarDesc(UINT index, VARDESC **ppVarDesc) {
    if (ppVarDesc == nullptr) return E_INVALIDARG;
    *ppVarDesc = nullptr;
    if (index >= type_.vars.size()) return TYPE_E_ELEMENTNOTFOUND;
    const Var &var = type_.vars[index];
    auto *block = new (std::nothrow) DescriptionBlock<VARDESC>();
    if (block == nullptr) return E_OUTOFMEMORY;
    block->elements = nullptr;
    block->chain = new (std::nothrow) TYPEDESC[var.type.pointers + 1]();
    block->defaults = new (std::nothrow) PARAMDESCEX[1]();
    if (block->chain == nullptr || block->defaults == nullptr ||
        FAILED(ValueToVariant(var.value, &block->defaults[0].varDefaultValue))) {
        FreeBlock(block, 1);
        return E_OUTOFMEMORY;
    }
    VARDESC &desc = block->desc;
    desc.memid = var.memid;
    desc.lpvarValue = &block->defaults[0].varDefaultValue;
    desc.wVarFlags = var.flags;
    desc.varkind = var.varkind;
    TYPEDESC *chain = block->chain;
    DescribeType(var.type, &desc.elemdescVar, &chain);
    *ppVarDesc = &block->desc;
    return S_OK;
}

void TypeDescription::ReleaseVarDesc(VARDESC *pVarDesc) {
    if (pVarDesc != nullptr) FreeBlock(reinterpret_cast<DescriptionBlock<VARDESC> *>(pVarDesc), 1);
}

void TypeDescription::ReleaseTypeAttr(TYPEATTR *pTypeAttr) {
    delete pTypeAttr;
}

// A function's name and then its parameters' names; a variable's name.
HRESULT TypeDescription::GetNames(MEMBERID memid, BSTR *rgBstrNames, UINT cMaxNames,
                                  UINT *pcNames) {
    if (rgBstrNames == nullptr || pcNames == nullptr) return E_INVALIDARG;
    std::vector<const std::u16string *> names;
    for (const Func &func : type_.funcs) {
        // Accessors of one property share a member id, and the first function with it supplies the
        // names. Members of the base are not searched.
        if (func.memid != memid || !names.empty()) continue;
        names.push_back(&func.name);
        for (const Param &param : func.params) names.push_back(&param.name);
    }
    for (const Var &var : type_.vars) {
        if (var.memid == memid && names.empty()) names.push_back(&var.name);
    }
    if (names.empty()) return TYPE_E_ELEMENTNOTFOUND;
    // A smaller array gets the leading names and still success: room for 1 gives the member's name
    // alone.
    UINT count = std::min<UINT>(cMaxNames, static_cast<UINT>(names.size()));
    // The strings are made under owners first and handed over only when all exist, so a failure
    // frees them and leaves the caller's array untouched.
    std::vector<winapi::OwnedBstr> texts(count);
    for (UINT i = 0; i < count; ++i) {
        if (!HandOutText(*names[i], texts[i].Out())) return E_OUTOFMEMORY;
    }
    for (UINT i = 0; i < count; ++i) rgBstrNames[i] = texts[i].Take();
    *pcNames = count;
    return S_OK;
}

HRESULT TypeDescription::GetRefTypeOfImplType(UINT index, HREFTYPE *pRefType) {
    if (pRefType == nullptr) return E_INVALIDARG;
    if (index >= type_.impls.size()) return TYPE_E_ELEMENTNOTFOUND;
    *pRefType = type_.impls[index].reference;
    return S_OK;
}

HRESULT TypeDescription::GetImplTypeFlags(UINT index, INT *pImplTypeFlags) {
    if (pImplTypeFlags == nullptr) return E_INVALIDARG;
    if (index >= type_.impls.size()) return TYPE_E_ELEMENTNOTFOUND;
    *pImplTypeFlags = type_.impls[index].flags;
    return S_OK;
}

// The first name is a member, the others that member's parameters, without regard to case.
HRESULT TypeDescription::GetIDsOfNames(LPOLESTR *rgszNames, UINT cNames, MEMBERID *pMemId) {
    if (cNames == 0) return S_OK;
    if (rgszNames == nullptr || pMemId == nullptr || rgszNames[0] == nullptr)
        return E_INVALIDARG;
    // Every id starts as unknown, so a name that matches nothing below needs no further handling.
    for (UINT i = 0; i < cNames; ++i) pMemId[i] = DISPID_UNKNOWN;
    auto found = memberIds_.find(FoldCase(rgszNames[0]));
    // The whole request goes to the base, parameter names included, since they belong to the
    // member found there. Without a base the ids stay unknown.
    if (found == memberIds_.end()) {
        ITypeInfo *base = Base();
        return base != nullptr ? base->GetIDsOfNames(rgszNames, cNames, pMemId)
                               : DISP_E_UNKNOWNNAME;
    }
    pMemId[0] = found->second;
    constexpr WORD kAnyKind =
        INVOKE_FUNC | INVOKE_PROPERTYGET | INVOKE_PROPERTYPUT | INVOKE_PROPERTYPUTREF;
    // Any accessor with this id will do for the parameter names. A variable has no function, so
    // further names asked with it stay unknown.
    std::size_t index = funcs_.Find(found->second, kAnyKind);
    const Func *func = index != FuncIndex::kNone ? &type_.funcs[index] : nullptr;
    HRESULT status = S_OK;
    for (UINT i = 1; i < cNames; ++i) {
        std::u16string_view name = TerminatedText(rgszNames[i]);
        for (std::size_t p = 0; func != nullptr && p < func->params.size(); ++p) {
            // A parameter's id is its position from 0: for a member f(a, b), the names f and b
            // give f's member id and 1.
            if (EqualFolded(func->params[p].name, name)) pMemId[i] = static_cast<MEMBERID>(p);
        }
        // One unknown name makes the call fail, but the loop goes on, so the other ids are still
        // filled in.
        if (pMemId[i] == DISPID_UNKNOWN) status = DISP_E_UNKNOWNNAME;
    }
    return status;
}

// MEMBERID_NIL documents the type itself.
HRESULT TypeDescription::GetDocumentation(MEMBERID memid, BSTR *pBstrName, BSTR *pBstrDocString,
                                          DWORD *pdwHelpContext, BSTR *pBstrHelpFile) {
    const std::u16string *name = nullptr;
    const std::u16string *doc = nullptr;
    DWORD context = 0;
    if (memid == MEMBERID_NIL) {
        name = &type_.name;
        doc = &type_.doc;
        context = type_.helpContext;
    }
    for (const Func &func : type_.funcs) {
        // The first match wins, and a name already set for the type itself makes both loops pass
        // over all members.
        if (func.memid != memid || name != nullptr) continue;
        name = &func.name;
        doc = &func.doc;
        context = func.helpContext;
    }
    for (const Var &var : type_.vars) {
        if (var.memid != memid || name != nullptr) continue;
        name = &var.name;
        doc = &var.doc;
        context = var.helpContext;
    }
    if (name == nullptr) return TYPE_E_ELEMENTNOTFOUND;
    if (pdwHelpContext != nullptr) *pdwHelpContext = context;
    // The help file is the library's, whichever member is asked for.
    bool ok = HandOutText(*name, pBstrName) && HandOutText(*doc, pBstrDocString) &&
              HandOutText(library_->model().helpFile, pBstrHelpFile);
    return ok ? S_OK : E_OUTOFMEMORY;
}

// Only types of module kind have entries in a DLL, and none is served here.
HRESULT TypeDescription::GetDllEntry(MEMBERID, INVOKEKIND, BSTR *, BSTR *, WORD *) {
    return TYPE_E_BADMODULEKIND;
}

HRESULT TypeDescription::GetRefTypeInfo(HREFTYPE hRefType, ITypeInfo **ppTInfo) {
    if (ppTInfo == nullptr) return E_INVALIDARG;
    *ppTInfo = nullptr;
    // Takes numbers from GetRefTypeOfImplType or from a description's `hreftype`; the type handed
    // out is the caller's to release.
    return library_->ReferencedType(hRefType, ppTInfo);
}

HRESULT TypeDescription::AddressOfMember(MEMBERID, INVOKEKIND, PVOID *ppv) {
    if (ppv != nullptr) *ppv = nullptr;
    return TYPE_E_BADMODULEKIND;
}

HRESULT TypeDescription::CreateInstance(IUnknown *, REFIID, PVOID *ppvObj) {
    // The result is nulled before the refusal, so that a caller which releases it regardless finds
    // no stray pointer.
    if (ppvObj != nullptr) *ppvObj = nullptr;
    return E_NOTIMPL;
}

HRESULT TypeDescription::GetMops(MEMBERID, BSTR *pBstrMops) {
    if (pBstrMops != nullptr) *pBstrMops = nullptr;
    return E_NOTIMPL;
}

HRESULT TypeDescription::GetContainingTypeLib(ITypeLib **ppTLib, UINT *pIndex) {
    if (ppTLib == nullptr) return E_INVALIDARG;
    *ppTLib = library_;
    // The pointer handed out carries its own reference, which the caller releases. The index is
    // optional.
    library_->AddRef();
    if (pIndex != nullptr) *pIndex = index_;
    return S_OK;
}

}  // namespace com::typelib

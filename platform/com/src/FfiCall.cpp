/*
 * Makes calls whose signature is known only at run time by describing them to libffi. DispCallFunc
 * checks its input, builds parallel lists of argument types and value addresses, makes the call
 * and converts the raw result into a VARIANT. FfiType is both the translation from VARTYPE and the
 * filter for types that cannot be passed, so it has to be asked before a value is addressed or a
 * result is stored.
 */
#include "FfiCall.h"

#include <vector>

#include <winapi/OleAuto.h>
#include <winapi/TypeLib.h>

namespace com {

namespace {

// Sizes and alignments are set here, so that libffi never fills them in (and never writes to
// these shared descriptions).
ffi_type *kWordTriple[] = {&ffi_type_uint64, &ffi_type_uint64, &ffi_type_uint64, nullptr};
// Three 64-bit words cover the 24 bytes of a VARIANT, which is passed by value as one structure.
ffi_type kVariantType = {sizeof(VARIANT), alignof(VARIANT), FFI_TYPE_STRUCT, kWordTriple};
ffi_type *kWordPair[] = {&ffi_type_uint64, &ffi_type_uint64, nullptr};
ffi_type kDecimalType = {sizeof(DECIMAL), alignof(DECIMAL), FFI_TYPE_STRUCT, kWordPair};

}  // namespace

ffi_type *FfiType(VARTYPE vt) {
    // Tested before the switch because the flag bits change the number: VT_BYREF | VT_I4 is 0x4003
    // and would match no case.
    if ((vt & (VT_BYREF | VT_ARRAY)) != 0) return &ffi_type_pointer;
    switch (vt) {
        case VT_EMPTY: case VT_VOID: return &ffi_type_void;
        case VT_I1: return &ffi_type_sint8;
        case VT_UI1: return &ffi_type_uint8;
        case VT_I2: case VT_BOOL: return &ffi_type_sint16;
        case VT_UI2: return &ffi_type_uint16;
        case VT_I4: case VT_INT: case VT_ERROR: case VT_HRESULT: return &ffi_type_sint32;
        case VT_UI4: case VT_UINT: return &ffi_type_uint32;
        case VT_I8: case VT_CY: return &ffi_type_sint64;
        case VT_UI8: return &ffi_type_uint64;
        case VT_R4: return &ffi_type_float;
        case VT_R8: case VT_DATE: return &ffi_type_double;
        case VT_BSTR: case VT_DISPATCH: case VT_UNKNOWN: case VT_PTR: case VT_LPSTR:
        case VT_LPWSTR: case VT_INT_PTR: case VT_UINT_PTR: case VT_SAFEARRAY:
            return &ffi_type_pointer;
        case VT_VARIANT: return &kVariantType;
        case VT_DECIMAL: return &kDecimalType;
        default: return nullptr;
    }
}

// A DECIMAL overlays the VARIANT from its first byte, so it shares the address of the whole. Other
// values lie in the inner union, whose members all start where `llVal` does.
void *ArgumentAddress(VARIANTARG *argument, VARTYPE vt) {
    if (vt == VT_VARIANT || vt == VT_DECIMAL) return argument;
    return &argument->llVal;
}

// `vt` must be a type that FfiType knows, and not one of the two structures: `type` is used
// without a null check.
void StoreResult(const CallResult &result, VARTYPE vt, VARIANT *variant) {
    VariantInit(variant);
    variant->vt = vt;
    ffi_type *type = FfiType(vt);
    if (type == &ffi_type_float) {
        variant->fltVal = result.real4;
    } else if (type == &ffi_type_double) {
        variant->dblVal = result.real8;
    } else if (type == &ffi_type_pointer) {
        variant->byref = result.pointer;
    } else if (type->size == 8) {
        variant->llVal = result.integer8;
    } else if (type->size == 4) {
        // libffi widens integer results smaller than a register, so they are read at full width
        // and then cut down to the type.
        variant->lVal = static_cast<LONG>(result.signedInteger);
    } else if (type->size == 2) {
        variant->iVal = static_cast<SHORT>(result.signedInteger);
    } else if (type->size == 1) {
        variant->bVal = static_cast<BYTE>(result.integer);
    }
}

}  // namespace com

extern "C" {

HRESULT DispCallFunc(void *pvInstance, ULONG_PTR oVft, CALLCONV cc, VARTYPE vtReturn,
                     UINT cActuals, VARTYPE *prgvt, VARIANTARG **prgpvarg,
                     VARIANT *pvargResult) {
    // Both conventions are called in the same way, through the platform's default ABI.
    if (cc != CC_STDCALL && cc != CC_CDECL) return E_INVALIDARG;
    if (cActuals != 0 && (prgvt == nullptr || prgpvarg == nullptr)) return E_INVALIDARG;
    ffi_type *resultType = com::FfiType(vtReturn);
    // CallResult has no room for the structures: a VARIANT takes 24 bytes.
    if (resultType == nullptr || vtReturn == VT_VARIANT || vtReturn == VT_DECIMAL)
        return DISP_E_BADVARTYPE;
    void *function = pvInstance != nullptr ? com::TableEntry(pvInstance, oVft)
                                           : reinterpret_cast<void *>(oVft);
    std::vector<ffi_type *> types;
    std::vector<void *> values;
    if (pvInstance != nullptr) {
        types.push_back(&ffi_type_pointer);
        // libffi wants the address of each value, so this is the address of the local pointer and
        // not the object itself.
        values.push_back(&pvInstance);
    }
    for (UINT i = 0; i < cActuals; ++i) {
        ffi_type *type = com::FfiType(prgvt[i]);
        if (type == nullptr || type == &ffi_type_void || prgpvarg[i] == nullptr)
            return DISP_E_BADVARTYPE;
        types.push_back(type);
        values.push_back(com::ArgumentAddress(prgpvarg[i], prgvt[i]));
    }
    ffi_cif cif;
    // `cif` keeps the pointer to the list of types, so `types` must stay unchanged until the call
    // is done.
    if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, static_cast<unsigned>(types.size()), resultType,
                     types.data()) != FFI_OK)
        return E_INVALIDARG;
    com::CallResult result{};
    ffi_call(&cif, FFI_FN(function), &result, values.data());
    if (pvargResult != nullptr) com::StoreResult(result, vtReturn, pvargResult);
    // Says only that the call was made; an HRESULT returned by the function itself is in
    // `pvargResult`.
    return S_OK;
}

}  // extern "C"

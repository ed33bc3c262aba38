// ITypeInfo::Invoke: a dispatch call turned into a call through the table of functions.
//
// Positional arguments come in reverse order, named ones first in rgvarg; omitted optional
// parameters take their default, or a VT_ERROR DISP_E_PARAMNOTFOUND VARIANT when they have
// none; arguments are coerced to the parameter's type with VariantChangeType; a VARIANT *
// parameter receives the caller's VARIANT (the referenced one for VT_BYREF | VT_VARIANT); the
// retval goes to pVarResult. A failure HRESULT of the method is DISP_E_EXCEPTION with EXCEPINFO
// filled from the thread's error object.
#include <winapi/ComErrors.h>
#include <winapi/ErrorInfo.h>
#include <winapi/OleAuto.h>

#include <algorithm>

#include "FfiCall.h"
#include "FuncIndex.h"
#include "PreparedCall.h"
#include "ShapedCall.h"
#include "TypeLibObject.h"

namespace com::typelib {

namespace {

// The most parameters a function may have for Invoke; their storage lives on the stack.
constexpr std::size_t kMostParams = 32;

bool IsMissing(const VARIANTARG &argument) {
    return argument.vt == VT_ERROR && argument.scode == DISP_E_PARAMNOTFOUND;
}

VARTYPE PassedType(const TypeLibrary &library, const TypeRef &ref) {
    if (ref.vt != VT_USERDEFINED) return ref.vt;
    TYPEKIND kind = library.ReferencedKind(ref.reference);
    if (kind == TKIND_ENUM) return VT_I4;
    if (kind == TKIND_INTERFACE || kind == TKIND_DISPATCH) return VT_DISPATCH;
    return VT_EMPTY;
}

ParamPlan PlanParam(const TypeLibrary &library, const Param &param) {
    VARTYPE base = PassedType(library, param.type);
    std::uint16_t pointers = param.type.pointers;
    if (param.type.vt == VT_USERDEFINED && base == VT_DISPATCH && pointers > 0) --pointers;
    if ((param.flags & PARAMFLAG_FLCID) != 0) return {Passing::kLocale, VT_I4};
    if ((param.flags & PARAMFLAG_FRETVAL) != 0 && pointers == 1) return {Passing::kRetval, base};
    if (pointers == 0) return {base == VT_VARIANT ? Passing::kVariant : Passing::kValue, base};
    if (pointers == 1 && base == VT_VARIANT) return {Passing::kVariantPointer, base};
    if (pointers == 1) return {Passing::kReference, base};
    return {Passing::kValue, VT_EMPTY};
}

// The argument as passed for a plan: its type for libffi.
ffi_type *PassedFfiType(const ParamPlan &plan) {
    bool byValue = plan.passing == Passing::kValue || plan.passing == Passing::kVariant ||
                   plan.passing == Passing::kLocale;
    return byValue ? FfiType(plan.vt) : &ffi_type_pointer;
}

// Fills EXCEPINFO from the thread's error object for a method that failed with `status`.
void FillException(HRESULT status, EXCEPINFO *exception) {
    IErrorInfo *error = nullptr;
    bool haveError = GetErrorInfo(0, &error) == S_OK;
    if (exception == nullptr) {
        if (haveError) error->Release();
        return;
    }
    *exception = EXCEPINFO();
    exception->scode = status;
    if (!haveError) return;
    error->GetSource(&exception->bstrSource);
    error->GetDescription(&exception->bstrDescription);
    error->GetHelpFile(&exception->bstrHelpFile);
    error->GetHelpContext(&exception->dwHelpContext);
    error->Release();
}

// The storage of one call: coerced arguments and defaults that the call owns, and the
// results' storage. Only the owned VARIANTs that were used are cleared.
struct CallFrame {
    VARIANT owned[kMostParams];  // coerced values and defaults
    void *pointers[kMostParams];
    void *values[kMostParams + 1];
    LONG locale = static_cast<LONG>(LOCALE_USER_DEFAULT);
    VARIANT result{};
    std::uint32_t used = 0;

    VARIANT *Own(std::size_t index) {
        used |= 1u << index;
        VariantInit(&owned[index]);
        return &owned[index];
    }
    void Clear() {
        for (std::size_t i = 0; used != 0; ++i, used >>= 1) {
            if ((used & 1u) != 0) VariantClear(&owned[i]);
        }
    }
};

// Calls the prepared function in the table of `instance` with the frame's values.
void CallPrepared(const PreparedCall &call, void *instance, CallFrame &frame,
                  CallResult *returned) {
    void *function = TableEntry(instance, call.func->slot * sizeof(void *));
    if (call.shaped != nullptr) {
        returned->signedInteger = call.shaped(function, frame.values);
    } else {
        ffi_call(const_cast<ffi_cif *>(&call.cif), FFI_FN(function), returned, frame.values);
    }
}

// Frees a result that no one takes.
void DropResult(VARIANT *result) {
    VariantClear(result);
}

}  // namespace

const PreparedCall *TypeDescription::Prepared(std::size_t index) {
    const PreparedCall *ready = ready_[index].load(std::memory_order_acquire);
    if (ready != nullptr) return ready;
    std::lock_guard<std::mutex> hold(preparing_);
    if (prepared_[index]) return prepared_[index].get();
    auto call = std::make_unique<PreparedCall>();
    const Func &func = type_.funcs[index];
    call->func = &func;
    call->resultVt = PassedType(*library_, func.result);
    call->types.push_back(&ffi_type_pointer);
    bool valid = func.params.size() <= kMostParams && func.result.pointers == 0;
    for (std::size_t i = 0; i < func.params.size(); ++i) {
        ParamPlan plan = PlanParam(*library_, func.params[i]);
        call->params.push_back(plan);
        if (plan.passing == Passing::kRetval) call->retval = static_cast<int>(i);
        if (plan.passing != Passing::kRetval && plan.passing != Passing::kLocale)
            call->callerParams.push_back(i);
        ffi_type *type = PassedFfiType(plan);
        valid = valid && type != nullptr && type != &ffi_type_void;
        call->types.push_back(type);
    }
    ffi_type *resultType = FfiType(call->resultVt);
    valid = valid && resultType != nullptr && call->resultVt != VT_VARIANT &&
            call->resultVt != VT_DECIMAL;
    call->valid = valid && ffi_prep_cif(&call->cif, FFI_DEFAULT_ABI,
                                        static_cast<unsigned>(call->types.size()), resultType,
                                        call->types.data()) == FFI_OK;
    if (call->valid && call->resultVt == VT_HRESULT)
        call->shaped = FindShapedCaller(resultType, call->types.data(), call->types.size());
    prepared_[index] = std::move(call);
    ready_[index].store(prepared_[index].get(), std::memory_order_release);
    return prepared_[index].get();
}

HRESULT TypeDescription::Invoke(PVOID pvInstance, MEMBERID memid, WORD wFlags,
                                DISPPARAMS *pDispParams, VARIANT *pVarResult,
                                EXCEPINFO *pExcepInfo, UINT *puArgErr) {
    if (pvInstance == nullptr || pDispParams == nullptr) return E_INVALIDARG;
    if (pDispParams->cArgs < pDispParams->cNamedArgs ||
        (pDispParams->cArgs != 0 && pDispParams->rgvarg == nullptr) ||
        (pDispParams->cNamedArgs != 0 && pDispParams->rgdispidNamedArgs == nullptr))
        return E_INVALIDARG;
    std::size_t index = funcs_.Find(memid, wFlags);
    if (index == FuncIndex::kNone) return DISP_E_MEMBERNOTFOUND;
    const PreparedCall &call = *Prepared(index);
    if (!call.valid) return DISP_E_BADVARTYPE;
    const Func &func = *call.func;
    std::size_t count = func.params.size();
    if (pDispParams->cArgs > call.callerParams.size()) return DISP_E_BADPARAMCOUNT;

    // The caller's argument for each parameter, or null; only the function's parameters are
    // set, since clearing the whole arrays costs more than the rest of a short call.
    VARIANTARG *given[kMostParams];
    UINT argumentIndex[kMostParams];
    std::fill_n(given, count, nullptr);
    std::fill_n(argumentIndex, count, 0u);
    UINT positional = pDispParams->cArgs - pDispParams->cNamedArgs;
    for (UINT i = 0; i < positional; ++i) {
        std::size_t param = call.callerParams[i];
        argumentIndex[param] = pDispParams->cArgs - 1 - i;
        given[param] = &pDispParams->rgvarg[argumentIndex[param]];
    }
    for (UINT i = 0; i < pDispParams->cNamedArgs; ++i) {
        DISPID id = pDispParams->rgdispidNamedArgs[i];
        if (id == DISPID_PROPERTYPUT && (func.invkind & (INVOKE_PROPERTYPUT |
                                                          INVOKE_PROPERTYPUTREF)) != 0)
            id = static_cast<DISPID>(call.callerParams.back());
        bool known = id >= 0 && static_cast<std::size_t>(id) < count &&
                     call.params[id].passing != Passing::kRetval &&
                     call.params[id].passing != Passing::kLocale && given[id] == nullptr;
        if (!known) {
            if (puArgErr != nullptr) *puArgErr = i;
            return DISP_E_PARAMNOTFOUND;
        }
        given[id] = &pDispParams->rgvarg[i];
        argumentIndex[id] = i;
    }

    CallFrame frame;
    void *instance = pvInstance;
    frame.values[0] = &instance;
    HRESULT status = S_OK;
    for (std::size_t i = 0; i < count && SUCCEEDED(status); ++i) {
        const Param &param = func.params[i];
        const ParamPlan &plan = call.params[i];
        VARIANTARG *argument = given[i];
        if (plan.passing == Passing::kRetval) {
            bool whole = plan.vt == VT_VARIANT || plan.vt == VT_DECIMAL;
            frame.pointers[i] = whole ? static_cast<void *>(&frame.result) : &frame.result.llVal;
            frame.values[i + 1] = &frame.pointers[i];
            continue;
        }
        if (plan.passing == Passing::kLocale) {
            frame.values[i + 1] = &frame.locale;
            continue;
        }
        if (argument == nullptr || IsMissing(*argument)) {
            if ((param.flags & PARAMFLAG_FOPT) == 0) {
                status = DISP_E_PARAMNOTOPTIONAL;
                break;
            }
            argument = frame.Own(i);
            if ((param.flags & PARAMFLAG_FHASDEFAULT) != 0) {
                status = ValueToVariant(param.defaultValue, argument);
            } else {
                argument->vt = VT_ERROR;
                argument->scode = DISP_E_PARAMNOTFOUND;
            }
        }
        switch (plan.passing) {
            case Passing::kVariant:
                frame.values[i + 1] = argument;
                break;
            case Passing::kVariantPointer:
                frame.pointers[i] =
                    argument->vt == (VT_BYREF | VT_VARIANT) ? argument->pvarVal : argument;
                frame.values[i + 1] = &frame.pointers[i];
                break;
            case Passing::kReference:
                if (argument->vt != (VT_BYREF | plan.vt)) {
                    status = DISP_E_TYPEMISMATCH;
                    break;
                }
                frame.pointers[i] = argument->byref;
                frame.values[i + 1] = &frame.pointers[i];
                break;
            default:
                if (argument->vt != plan.vt) {
                    VARIANT *coerced = frame.Own(i);
                    if (FAILED(VariantChangeType(coerced, argument, 0, plan.vt))) {
                        status = DISP_E_TYPEMISMATCH;
                        break;
                    }
                    argument = coerced;
                }
                frame.values[i + 1] = ArgumentAddress(argument, plan.vt);
                break;
        }
        if (status == DISP_E_TYPEMISMATCH && puArgErr != nullptr) *puArgErr = argumentIndex[i];
    }
    if (FAILED(status)) {
        frame.Clear();
        return status;
    }

    CallResult returned{};
    CallPrepared(call, pvInstance, frame, &returned);
    frame.Clear();

    VARIANT result;
    if (call.retval >= 0) {
        VARTYPE vt = call.params[call.retval].vt;
        result = frame.result;
        if (vt != VT_VARIANT) result.vt = vt;
    } else {
        StoreResult(returned, call.resultVt, &result);
    }
    if (call.resultVt == VT_HRESULT && FAILED(static_cast<HRESULT>(returned.signedInteger))) {
        if (call.retval >= 0) DropResult(&result);
        FillException(static_cast<HRESULT>(returned.signedInteger), pExcepInfo);
        return DISP_E_EXCEPTION;
    }
    if (call.retval < 0 && call.resultVt == VT_HRESULT) VariantInit(&result);
    if (pVarResult != nullptr) {
        VariantClear(pVarResult);
        *pVarResult = result;
    } else {
        DropResult(&result);
    }
    return S_OK;
}

}  // namespace com::typelib

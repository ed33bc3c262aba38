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
#include <winapi/Owners.h>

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

// An argument of this form counts as left out, just like a null entry in `given`, so a caller can
// skip an optional parameter and still pass a later one by position.
bool IsMissing(const VARIANTARG &argument) {
    return argument.vt == VT_ERROR && argument.scode == DISP_E_PARAMNOTFOUND;
}

// How a value of `ref` is passed: an enumeration as VT_I4, an interface that can be called
// through IDispatch as VT_DISPATCH and any other interface as VT_UNKNOWN.
VARTYPE PassedType(TypeLibrary &library, const TypeRef &ref) {
    if (ref.vt != VT_USERDEFINED) return ref.vt;
    TYPEKIND kind = library.ReferencedKind(ref.reference);
    if (kind == TKIND_ENUM) return VT_I4;
    if (kind == TKIND_DISPATCH) return VT_DISPATCH;
    if (kind != TKIND_INTERFACE) return VT_EMPTY;
    return library.ReferencedDispatchable(ref.reference) ? VT_DISPATCH : VT_UNKNOWN;
}

ParamPlan PlanParam(TypeLibrary &library, const Param &param) {
    VARTYPE base = PassedType(library, param.type);
    std::uint16_t pointers = param.type.pointers;
    bool isInterface = base == VT_DISPATCH || base == VT_UNKNOWN;
    if (param.type.vt == VT_USERDEFINED && isInterface && pointers > 0) --pointers;
    if ((param.flags & PARAMFLAG_FLCID) != 0) return {Passing::kLocale, VT_I4};
    if ((param.flags & PARAMFLAG_FRETVAL) != 0 && pointers == 1) return {Passing::kRetval, base};
    if (pointers == 0) return {base == VT_VARIANT ? Passing::kVariant : Passing::kValue, base};
    if (pointers == 1 && base == VT_VARIANT) return {Passing::kVariantPointer, base};
    if (pointers == 1) return {Passing::kReference, base};
    return {Passing::kValue, VT_EMPTY};
}

// The argument as passed for a plan: its type for libffi.
ffi_type *PassedFfiType(const ParamPlan &plan) {
    // Retval, VARIANT pointer and reference arguments are addresses, so what they point to makes
    // no difference to libffi.
    bool byValue = plan.passing == Passing::kValue || plan.passing == Passing::kVariant ||
                   plan.passing == Passing::kLocale;
    return byValue ? FfiType(plan.vt) : &ffi_type_pointer;
}

// Fills EXCEPINFO from the thread's error object for a method that failed with `status`; the
// error object is taken either way.
void FillException(HRESULT status, EXCEPINFO *exception) {
    winapi::Owned<IErrorInfo> error;
    bool haveError = GetErrorInfo(0, error.Out()) == S_OK;
    if (exception == nullptr) return;
    *exception = EXCEPINFO();
    exception->scode = status;
    if (!haveError) return;
    error->GetSource(&exception->bstrSource);
    error->GetDescription(&exception->bstrDescription);
    error->GetHelpFile(&exception->bstrHelpFile);
    error->GetHelpContext(&exception->dwHelpContext);
}

// The caller's argument for each parameter, or null, with its index in rgvarg for puArgErr.
// Only the function's parameters are set, since clearing the whole arrays costs more than the
// rest of a short call.
struct Arguments {
    VARIANTARG *given[kMostParams];
    UINT index[kMostParams];
};

// An IDispatch pointer is an IUnknown pointer: it goes to a VT_UNKNOWN parameter as it is.
bool IsUnknownAsDispatch(const ParamPlan &plan, const VARIANTARG &argument) {
    return plan.vt == VT_UNKNOWN && argument.vt == VT_DISPATCH;
}

// Positional arguments come last in rgvarg, in reverse order.
void MatchPositional(const PreparedCall &call, const DISPPARAMS &params, Arguments *arguments) {
    UINT positional = params.cArgs - params.cNamedArgs;
    for (UINT i = 0; i < positional; ++i) {
        std::size_t param = call.callerParams[i];
        arguments->index[param] = params.cArgs - 1 - i;
        arguments->given[param] = &params.rgvarg[arguments->index[param]];
    }
}

// Named arguments come first in rgvarg; each names a parameter that no other argument gave.
HRESULT MatchNamed(const PreparedCall &call, const DISPPARAMS &params, Arguments *arguments,
                   UINT *puArgErr) {
    const Func &func = *call.func;
    bool settable = (func.invkind & (INVOKE_PROPERTYPUT | INVOKE_PROPERTYPUTREF)) != 0;
    for (UINT i = 0; i < params.cNamedArgs; ++i) {
        DISPID id = params.rgdispidNamedArgs[i];
        if (id == DISPID_PROPERTYPUT && settable)
            id = static_cast<DISPID>(call.callerParams.back());
        bool known = id >= 0 && static_cast<std::size_t>(id) < func.params.size() &&
                     call.params[id].passing != Passing::kRetval &&
                     call.params[id].passing != Passing::kLocale &&
                     arguments->given[id] == nullptr;
        if (!known) {
            if (puArgErr != nullptr) *puArgErr = i;
            return DISP_E_PARAMNOTFOUND;
        }
        arguments->given[id] = &params.rgvarg[i];
        arguments->index[id] = i;
    }
    return S_OK;
}

// The storage of one call: the VARIANTs that the call owns (defaults and coerced values, one slot
// per parameter), the pointers and values handed to the function, and the retval's storage.
// Only the owned slots that were used are cleared, when the frame goes.
class CallFrame {
public:
    explicit CallFrame(void *instance) : instance_(instance) { values[0] = &instance_; }
    ~CallFrame() {
        for (std::size_t i = 0; used_ != 0; ++i, used_ >>= 1) {
            if ((used_ & 1u) != 0) VariantClear(&owned_[i]);
        }
    }
    CallFrame(const CallFrame &) = delete;
    CallFrame &operator=(const CallFrame &) = delete;

    // Sets the value of parameter `i` from the caller's `argument` (null when not given).
    HRESULT Pass(std::size_t i, const Param &param, const ParamPlan &plan,
                 VARIANTARG *argument) {
        if (plan.passing == Passing::kRetval) return PassRetval(i, plan);
        if (plan.passing == Passing::kLocale) {
            values[i + 1] = &locale_;
            return S_OK;
        }
        if (argument == nullptr || IsMissing(*argument)) {
            HRESULT status = Omitted(i, param, &argument);
            if (FAILED(status)) return status;
        }
        switch (plan.passing) {
            case Passing::kVariant:
                values[i + 1] = argument;
                return S_OK;
            case Passing::kVariantPointer:
                pointers_[i] = argument->vt == (VT_BYREF | VT_VARIANT) ? argument->pvarVal
                                                                        : argument;
                values[i + 1] = &pointers_[i];
                return S_OK;
            case Passing::kReference:
                if (argument->vt != (VT_BYREF | plan.vt)) return DISP_E_TYPEMISMATCH;
                pointers_[i] = argument->byref;
                values[i + 1] = &pointers_[i];
                return S_OK;
            default:
                return PassValue(i, plan, argument);
        }
    }

    // The result: the retval's, or what the function returned; an HRESULT alone gives VT_EMPTY.
    winapi::OwnedVariant TakeResult(const PreparedCall &call, const CallResult &returned) {
        winapi::OwnedVariant result(result_);
        if (call.retval >= 0) {
            VARTYPE vt = call.params[call.retval].vt;
            if (vt != VT_VARIANT) result.vt = vt;
        } else if (call.resultVt != VT_HRESULT) {
            StoreResult(returned, call.resultVt, &result);
        }
        return result;
    }

    void *values[kMostParams + 1];  // the instance, then each parameter

private:
    HRESULT PassRetval(std::size_t i, const ParamPlan &plan) {
        bool whole = plan.vt == VT_VARIANT || plan.vt == VT_DECIMAL;
        pointers_[i] = whole ? static_cast<void *>(&result_) : &result_.llVal;
        values[i + 1] = &pointers_[i];
        return S_OK;
    }

    // An omitted optional parameter takes its default, or the marker of a missing argument.
    HRESULT Omitted(std::size_t i, const Param &param, VARIANTARG **argument) {
        if ((param.flags & PARAMFLAG_FOPT) == 0) return DISP_E_PARAMNOTOPTIONAL;
        *argument = Own(i);
        if ((param.flags & PARAMFLAG_FHASDEFAULT) != 0)
            return ValueToVariant(param.defaultValue, *argument);
        (*argument)->vt = VT_ERROR;
        (*argument)->scode = DISP_E_PARAMNOTFOUND;
        return S_OK;
    }

    // A value passed as such, coerced to the parameter's type first: the caller's into a slot of
    // the frame, a default in its own slot.
    HRESULT PassValue(std::size_t i, const ParamPlan &plan, VARIANTARG *argument) {
        if (argument->vt != plan.vt && !IsUnknownAsDispatch(plan, *argument)) {
            VARIANT *coerced = Owns(i) ? argument : Own(i);
            if (FAILED(VariantChangeType(coerced, argument, 0, plan.vt)))
                return DISP_E_TYPEMISMATCH;
            argument = coerced;
        }
        values[i + 1] = ArgumentAddress(argument, plan.vt);
        return S_OK;
    }

    VARIANT *Own(std::size_t i) {
        used_ |= 1u << i;
        VariantInit(&owned_[i]);
        return &owned_[i];
    }
    bool Owns(std::size_t i) const { return (used_ & (1u << i)) != 0; }

    void *instance_;
    VARIANT owned_[kMostParams];
    void *pointers_[kMostParams];
    LONG locale_ = static_cast<LONG>(LOCALE_USER_DEFAULT);
    VARIANT result_{};
    std::uint32_t used_ = 0;
};

// Calls the prepared function in the table of `instance` with the frame's values.
CallResult CallPrepared(const PreparedCall &call, void *instance, CallFrame &frame) {
    CallResult returned{};
    void *function = TableEntry(instance, call.func->slot * sizeof(void *));
    if (call.shaped != nullptr) {
        returned.signedInteger = call.shaped(function, frame.values);
    } else {
        ffi_call(const_cast<ffi_cif *>(&call.cif), FFI_FN(function), &returned, frame.values);
    }
    return returned;
}

// Checks the shape of the call's parameters.
bool WellFormed(const DISPPARAMS &params) {
    return params.cArgs >= params.cNamedArgs && (params.cArgs == 0 || params.rgvarg != nullptr) &&
           (params.cNamedArgs == 0 || params.rgdispidNamedArgs != nullptr);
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
    if (pvInstance == nullptr || pDispParams == nullptr || !WellFormed(*pDispParams))
        return E_INVALIDARG;
    std::size_t index = funcs_.Find(memid, wFlags);
    if (index == FuncIndex::kNone) {
        ITypeInfo *base = Base();
        return base != nullptr ? base->Invoke(pvInstance, memid, wFlags, pDispParams, pVarResult,
                                              pExcepInfo, puArgErr)
                               : DISP_E_MEMBERNOTFOUND;
    }
    const PreparedCall &call = *Prepared(index);
    if (!call.valid) return DISP_E_BADVARTYPE;
    if (pDispParams->cArgs > call.callerParams.size()) return DISP_E_BADPARAMCOUNT;

    // Plan: which argument goes to which parameter.
    const std::vector<Param> &params = call.func->params;
    Arguments arguments;
    std::fill_n(arguments.given, params.size(), nullptr);
    std::fill_n(arguments.index, params.size(), 0u);
    MatchPositional(call, *pDispParams, &arguments);
    HRESULT status = MatchNamed(call, *pDispParams, &arguments, puArgErr);
    if (FAILED(status)) return status;

    // Coerce each argument to its parameter.
    CallFrame frame(pvInstance);
    for (std::size_t i = 0, count = params.size(); i < count; ++i) {
        status = frame.Pass(i, params[i], call.params[i], arguments.given[i]);
        if (status == DISP_E_TYPEMISMATCH && puArgErr != nullptr) *puArgErr = arguments.index[i];
        if (FAILED(status)) return status;
    }

    // Call, and hand back the results.
    CallResult returned = CallPrepared(call, pvInstance, frame);
    winapi::OwnedVariant result = frame.TakeResult(call, returned);
    if (call.resultVt == VT_HRESULT && FAILED(static_cast<HRESULT>(returned.signedInteger))) {
        FillException(static_cast<HRESULT>(returned.signedInteger), pExcepInfo);
        return DISP_E_EXCEPTION;
    }
    if (pVarResult != nullptr) {
        VariantClear(pVarResult);
        *pVarResult = result.Take();
    }
    return S_OK;
}

}  // namespace com::typelib

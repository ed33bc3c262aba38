/*
 * Walks a type library through ITypeLib and ITypeInfo and copies what it finds into Python dicts,
 * lists and tuples. DescribeLibrary runs Type on each type of the library, and Type gathers
 * functions, constants, implemented interfaces and the base through helpers that mostly share the
 * loop in ListOf. The helpers that build values give a new reference, or null with an exception
 * set, and callers pass the null on, so one member that fails makes the whole description fail.
 * Descriptors borrowed from a type info are given back only after their content has been copied.
 */
#include "TypeDescription.h"

#include <winapi/Guid.h>
#include <winapi/Owners.h>

#include <memory>

#include "Conversion.h"
#include "Hooks.h"
#include "Text.h"

namespace zavrix_python {
namespace {

struct Release {
    void operator()(PyObject *object) const { Py_XDECREF(object); }
};
// A new reference, released when it goes out of scope.
using Owned = std::unique_ptr<PyObject, Release>;

// A list of what `describe(index)` gives for each index below `count`, None left out; null with
// the exception set when one fails.
template <typename Describe>
PyObject *ListOf(UINT count, Describe describe) {
    // The list starts empty and grows, because items that are None are dropped and the final
    // length is not known in advance.
    PyObject *list = PyList_New(0);
    for (UINT index = 0; list != nullptr && index < count; ++index) {
        Owned item(describe(index));
        // The null test comes first, so a failed item is never appended. PyList_Append takes its
        // own reference and `item` releases the original. Py_CLEAR sets the list to null, which
        // both ends the loop and reports the failure.
        if (item == nullptr || (item.get() != Py_None && PyList_Append(list, item.get()) != 0))
            Py_CLEAR(list);
    }
    return list;
}

// The name and help string of a description.
struct Texts {
    winapi::OwnedBstr name;
    winapi::OwnedBstr doc;
};

// "{...}": the text of a GUID, which is ASCII.
PyObject *GuidText(const GUID &guid) {
    // The text of a GUID has 38 characters and a terminator, so 40 units are enough. The loop
    // below stops before the last element, which leaves `text` terminated in any case.
    OLECHAR units[40] = {};
    char text[40] = {};
    StringFromGUID2(guid, units, 40);
    for (int index = 0; index < 39 && units[index] != 0; ++index)
        text[index] = static_cast<char>(units[index]);
    return PyUnicode_FromString(text);
}

// Fills `texts` for one member, or for the type itself when `member` is MEMBERID_NIL. False means
// that an exception is set.
bool Documentation(ITypeInfo *type, MEMBERID member, Texts *texts) {
    const HRESULT status =
        type->GetDocumentation(member, texts->name.Out(), texts->doc.Out(), nullptr, nullptr);
    if (FAILED(status)) RaiseComError(status);
    return SUCCEEDED(status);
}

// Gives the IDL spelling of a simple type. A type without a case here, such as VT_SAFEARRAY,
// becomes "?" instead of an error, so it does not stop the description of its library.
const char *NameOfType(VARTYPE type) {
    switch (type) {
        case VT_I1:
            return "char";
        case VT_UI1:
            return "unsigned char";
        case VT_I2:
            return "short";
        case VT_UI2:
            return "unsigned short";
        case VT_I4:
            return "long";
        case VT_UI4:
            return "unsigned long";
        case VT_INT:
            return "int";
        case VT_UINT:
            return "unsigned int";
        case VT_I8:
            return "hyper";
        case VT_UI8:
            return "unsigned hyper";
        case VT_R4:
            return "float";
        case VT_R8:
            return "double";
        case VT_BOOL:
            return "VARIANT_BOOL";
        case VT_BSTR:
            return "BSTR";
        case VT_DATE:
            return "DATE";
        case VT_CY:
            return "CURRENCY";
        case VT_DECIMAL:
            return "DECIMAL";
        case VT_VARIANT:
            return "VARIANT";
        case VT_DISPATCH:
            return "IDispatch";
        case VT_UNKNOWN:
            return "IUnknown";
        case VT_HRESULT:
            return "HRESULT";
        case VT_VOID:
            return "void";
    }
    return "?";
}

// The name of the type that `description` gives, pointers looked through.
PyObject *NameOf(ITypeInfo *owner, const TYPEDESC &description) {
    // Each VT_PTR level leads to the type it points to, so BSTR, BSTR* and BSTR** are all named
    // "BSTR".
    const TYPEDESC *type = &description;
    while (type->vt == VT_PTR && type->lptdesc != nullptr)
        type = type->lptdesc;
    if (type->vt != VT_USERDEFINED) return PyUnicode_FromString(NameOfType(type->vt));
    winapi::Owned<ITypeInfo> referenced;
    // An HREFTYPE has a meaning only within the type info it came from, so `owner` must be the one
    // that holds the description.
    const HRESULT status = owner->GetRefTypeInfo(type->hreftype, referenced.Out());
    if (FAILED(status)) return RaiseComError(status);
    Texts texts;
    const bool found = Documentation(referenced.Get(), MEMBERID_NIL, &texts);
    return found ? TextOf(texts.name.Get()) : nullptr;
}

// (name, flags, type name, default value or None)
PyObject *Parameter(ITypeInfo *type, BSTR name, const ELEMDESC &element) {
    const USHORT flags = element.paramdesc.wParamFlags;
    // The pointer to the default is meaningful only when the flag is set, so the flag is tested
    // first.
    const bool has_default =
        (flags & PARAMFLAG_FHASDEFAULT) && element.paramdesc.pparamdescex != nullptr;
    Owned fallback(has_default
                       ? FromVariant(element.paramdesc.pparamdescex->varDefaultValue, nullptr)
                       : Py_NewRef(Py_None));
    Owned type_name(NameOf(type, element.tdesc));
    Owned text(TextOf(name));
    if (!fallback || !type_name || !text) return nullptr;
    // "O" adds references of its own; the three owners release theirs on return, here as on
    // failure.
    return Py_BuildValue("(OiOO)", text.get(), flags, type_name.get(), fallback.get());
}

// GetNames puts the function's own name first and the parameters after it, so parameter `index`
// has its name at `index + 1`.
PyObject *Parameters(ITypeInfo *type, const FUNCDESC &function) {
    // Room for the function's name and 63 parameters; parameters beyond that are still listed,
    // with an empty name.
    constexpr UINT kMostNames = 64;
    winapi::OwnedBstrs names(kMostNames);
    if (!names) return PyErr_NoMemory();
    UINT found = 0;
    const HRESULT status = type->GetNames(function.memid, names.Get(), kMostNames, &found);
    if (FAILED(status)) return RaiseComError(status);
    return ListOf(function.cParams, [&](UINT index) {
        // The value parameter of a property setter usually has no name: with `found` 1 and one
        // parameter, 1 < 1 is false and the null BSTR becomes the empty text.
        return Parameter(type, index + 1 < found ? names[index + 1] : nullptr,
                         function.lprgelemdescParam[index]);
    });
}

// Describes one function as a dict, where "member" is the MEMBERID as a number. The caller still
// owns `function` and may release it afterwards, since nothing in the result points into it.
PyObject *Function(ITypeInfo *type, const FUNCDESC &function) {
    Texts texts;
    if (!Documentation(type, function.memid, &texts)) return nullptr;
    Owned parameters(Parameters(type, function));
    Owned name(TextOf(texts.name.Get()));
    Owned doc(TextOf(texts.doc.Get()));
    if (!parameters || !name || !doc) return nullptr;
    return Py_BuildValue("{sOsisOsO}", "name", name.get(), "member", function.memid, "doc",
                         doc.get(), "parameters", parameters.get());
}

PyObject *Functions(ITypeInfo *type, WORD count) {
    return ListOf(count, [type](UINT index) -> PyObject * {
        FUNCDESC *function = nullptr;
        const HRESULT status = type->GetFuncDesc(index, &function);
        if (FAILED(status)) return RaiseComError(status);
        // The FUNCDESC belongs to the type info and must go back through ReleaseFuncDesc, so the
        // result is kept in a variable and returned after the release, even when it is null.
        PyObject *described = Function(type, *function);
        type->ReleaseFuncDesc(function);
        return described;
    });
}

// (name, value, help string) of a constant; None for a variable that is none.
PyObject *Constant(ITypeInfo *type, const VARDESC &variable) {
    // The value pointer shares a union with other data and is valid only for VAR_CONST, so the
    // kind is tested first. The None given for others, such as the fields of a record, makes
    // ListOf leave them out.
    if (variable.varkind != VAR_CONST || variable.lpvarValue == nullptr) Py_RETURN_NONE;
    Texts texts;
    if (!Documentation(type, variable.memid, &texts)) return nullptr;
    Owned value(FromVariant(*variable.lpvarValue, nullptr));
    Owned name(TextOf(texts.name.Get()));
    Owned doc(TextOf(texts.doc.Get()));
    if (!value || !name || !doc) return nullptr;
    return PyTuple_Pack(3, name.get(), value.get(), doc.get());
}

PyObject *Constants(ITypeInfo *type, WORD count) {
    return ListOf(count, [type](UINT index) -> PyObject * {
        VARDESC *variable = nullptr;
        const HRESULT status = type->GetVarDesc(index, &variable);
        if (FAILED(status)) return RaiseComError(status);
        // The constant's value lives inside the VARDESC, so it has to be converted before the
        // release.
        PyObject *constant = Constant(type, *variable);
        type->ReleaseVarDesc(variable);
        return constant;
    });
}

// The names of the interfaces that a class implements.
PyObject *Implemented(ITypeInfo *type, WORD count) {
    return ListOf(count, [type](UINT index) -> PyObject * {
        // The reference is wrapped in a TYPEDESC so that NameOf resolves it in the same way as the
        // type of a parameter.
        TYPEDESC description{};
        description.vt = VT_USERDEFINED;
        const HRESULT status = type->GetRefTypeOfImplType(index, &description.hreftype);
        if (FAILED(status)) return RaiseComError(status);
        return NameOf(type, description);
    });
}

// The GUID of the interface that an interface derives from, or None when it has none or its
// library cannot be had.
PyObject *BaseGuid(ITypeInfo *type, const TYPEATTR &attributes) {
    HREFTYPE reference = 0;
    ITypeInfo *base = nullptr;
    // The order matters: the first call fills `reference`, which the second one resolves. For an
    // interface, implemented type 0 is its base. Other kinds, TKIND_DISPATCH included, give None.
    if (attributes.typekind != TKIND_INTERFACE || attributes.cImplTypes == 0 ||
        FAILED(type->GetRefTypeOfImplType(0, &reference)) ||
        FAILED(type->GetRefTypeInfo(reference, &base)))
        Py_RETURN_NONE;
    // Once the base has been found, a failure to read its GUID is raised and no longer turned into
    // None.
    PyObject *guid = GuidOfType(base);
    base->Release();
    return guid;
}

const char *NameOfKind(TYPEKIND kind) {
    switch (kind) {
        case TKIND_ENUM:
            return "enum";
        case TKIND_RECORD:
            return "record";
        case TKIND_MODULE:
            return "module";
        case TKIND_INTERFACE:
            return "interface";
        case TKIND_DISPATCH:
            return "dispatch";
        case TKIND_COCLASS:
            return "coclass";
        case TKIND_ALIAS:
            return "alias";
        case TKIND_UNION:
            return "union";
        default:
            return "?";
    }
}

// Builds the dict of one type with the same keys for each kind. What does not apply stays empty:
// an enumeration normally has no functions, an empty "interfaces" list and None as its "base".
PyObject *Type(ITypeInfo *type) {
    TYPEATTR *attributes = nullptr;
    const HRESULT status = type->GetTypeAttr(&attributes);
    if (FAILED(status)) return RaiseComError(status);
    Texts texts;
    // Stays null unless all parts succeed, so that every path after GetTypeAttr goes through the
    // one ReleaseTypeAttr at the end.
    PyObject *described = nullptr;
    if (Documentation(type, MEMBERID_NIL, &texts)) {
        Owned name(TextOf(texts.name.Get()));
        Owned doc(TextOf(texts.doc.Get()));
        Owned guid(GuidText(attributes->guid));
        Owned functions(Functions(type, attributes->cFuncs));
        Owned constants(Constants(type, attributes->cVars));
        // For an interface cImplTypes counts its base, so only a coclass has it read as a list of
        // implemented interfaces.
        Owned interfaces(attributes->typekind == TKIND_COCLASS
                             ? Implemented(type, attributes->cImplTypes)
                             : PyList_New(0));
        Owned base(BaseGuid(type, *attributes));
        // A missing base is the object None, not null, so this test fails only when an exception
        // is set.
        if (name && doc && guid && functions && constants && interfaces && base)
            described = Py_BuildValue(
                "{sssOsOsOsOsOsOsO}", "kind", NameOfKind(attributes->typekind), "name", name.get(),
                "doc", doc.get(), "guid", guid.get(), "functions", functions.get(), "constants",
                constants.get(), "interfaces", interfaces.get(), "base", base.get());
    }
    type->ReleaseTypeAttr(attributes);
    return described;
}

}  // namespace

PyObject *DescribeLibrary(ITypeLib *library) {
    Texts texts;
    // Index -1 asks for the name and help string of the library itself, not of one of its types.
    const HRESULT status =
        library->GetDocumentation(-1, texts.name.Out(), texts.doc.Out(), nullptr, nullptr);
    if (FAILED(status)) return RaiseComError(status);
    Owned types(ListOf(library->GetTypeInfoCount(), [library](UINT index) -> PyObject * {
        winapi::Owned<ITypeInfo> type;
        const HRESULT found = library->GetTypeInfo(index, type.Out());
        // `type` holds its reference until Type has returned and is released on each exit of the
        // lambda.
        if (FAILED(found)) return RaiseComError(found);
        return Type(type.Get());
    }));
    Owned name(TextOf(texts.name.Get()));
    Owned doc(TextOf(texts.doc.Get()));
    if (!types || !name || !doc) return nullptr;
    return Py_BuildValue("{sOsOsO}", "name", name.get(), "doc", doc.get(), "types", types.get());
}

PyObject *GuidOfType(ITypeInfo *type) {
    TYPEATTR *attributes = nullptr;
    const HRESULT status = type->GetTypeAttr(&attributes);
    if (FAILED(status)) return RaiseComError(status);
    // The GUID is copied into a Python text before the attributes that hold it are released.
    PyObject *guid = GuidText(attributes->guid);
    type->ReleaseTypeAttr(attributes);
    return guid;
}

}  // namespace zavrix_python

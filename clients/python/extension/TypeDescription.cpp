#include "TypeDescription.h"

#include <winapi/Guid.h>

#include "Conversion.h"
#include "Hooks.h"

namespace zavrix_python {
namespace {

// Releases what a description holds when the scope ends.
struct Texts {
    BSTR name = nullptr;
    BSTR doc = nullptr;
    ~Texts() {
        SysFreeString(name);
        SysFreeString(doc);
    }
};

PyObject *Text(BSTR bstr) {
    VARIANT value;
    value.vt = VT_BSTR;
    value.bstrVal = bstr;
    return FromVariant(value, nullptr);
}

// "{...}": the text of a GUID, which is ASCII.
PyObject *GuidText(const GUID &guid) {
    OLECHAR units[40] = {};
    char text[40] = {};
    StringFromGUID2(guid, units, 40);
    for (int index = 0; index < 39 && units[index] != 0; ++index)
        text[index] = static_cast<char>(units[index]);
    return PyUnicode_FromString(text);
}

bool Documentation(ITypeInfo *type, MEMBERID member, Texts *texts) {
    const HRESULT status = type->GetDocumentation(member, &texts->name, &texts->doc, nullptr,
                                                  nullptr);
    if (FAILED(status)) RaiseComError(status);
    return SUCCEEDED(status);
}

const char *NameOfType(VARTYPE type) {
    switch (type) {
        case VT_I1: return "char";
        case VT_UI1: return "unsigned char";
        case VT_I2: return "short";
        case VT_UI2: return "unsigned short";
        case VT_I4: return "long";
        case VT_UI4: return "unsigned long";
        case VT_INT: return "int";
        case VT_UINT: return "unsigned int";
        case VT_I8: return "hyper";
        case VT_UI8: return "unsigned hyper";
        case VT_R4: return "float";
        case VT_R8: return "double";
        case VT_BOOL: return "VARIANT_BOOL";
        case VT_BSTR: return "BSTR";
        case VT_DATE: return "DATE";
        case VT_CY: return "CURRENCY";
        case VT_DECIMAL: return "DECIMAL";
        case VT_VARIANT: return "VARIANT";
        case VT_DISPATCH: return "IDispatch";
        case VT_UNKNOWN: return "IUnknown";
        case VT_HRESULT: return "HRESULT";
        case VT_VOID: return "void";
    }
    return "?";
}

// The name of the type that `description` gives, pointers looked through.
PyObject *NameOf(ITypeInfo *owner, const TYPEDESC &description) {
    const TYPEDESC *type = &description;
    while (type->vt == VT_PTR && type->lptdesc != nullptr) type = type->lptdesc;
    if (type->vt != VT_USERDEFINED) return PyUnicode_FromString(NameOfType(type->vt));
    ITypeInfo *referenced = nullptr;
    const HRESULT status = owner->GetRefTypeInfo(type->hreftype, &referenced);
    if (FAILED(status)) return RaiseComError(status);
    Texts texts;
    const bool found = Documentation(referenced, MEMBERID_NIL, &texts);
    referenced->Release();
    return found ? Text(texts.name) : nullptr;
}

// (name, flags, type name, default value or None)
PyObject *Parameter(ITypeInfo *type, BSTR name, const ELEMDESC &element) {
    const USHORT flags = element.paramdesc.wParamFlags;
    PyObject *fallback = nullptr;
    if ((flags & PARAMFLAG_FHASDEFAULT) && element.paramdesc.pparamdescex != nullptr)
        fallback = FromVariant(element.paramdesc.pparamdescex->varDefaultValue, nullptr);
    else
        fallback = Py_NewRef(Py_None);
    PyObject *type_name = NameOf(type, element.tdesc);
    PyObject *text = Text(name);
    PyObject *parameter = fallback != nullptr && type_name != nullptr && text != nullptr
                              ? Py_BuildValue("(OiOO)", text, flags, type_name, fallback)
                              : nullptr;
    Py_XDECREF(fallback);
    Py_XDECREF(type_name);
    Py_XDECREF(text);
    return parameter;
}

PyObject *Parameters(ITypeInfo *type, const FUNCDESC &function) {
    constexpr UINT kMostNames = 64;
    BSTR names[kMostNames] = {};
    UINT found = 0;
    const HRESULT status = type->GetNames(function.memid, names, kMostNames, &found);
    if (FAILED(status)) return RaiseComError(status);
    PyObject *parameters = PyList_New(0);
    for (SHORT index = 0; parameters != nullptr && index < function.cParams; ++index) {
        const UINT slot = static_cast<UINT>(index) + 1;
        PyObject *parameter = Parameter(type, slot < found ? names[slot] : nullptr,
                                        function.lprgelemdescParam[index]);
        if (parameter == nullptr || PyList_Append(parameters, parameter) != 0)
            Py_CLEAR(parameters);
        Py_XDECREF(parameter);
    }
    for (UINT index = 0; index < found; ++index) SysFreeString(names[index]);
    return parameters;
}

PyObject *Function(ITypeInfo *type, const FUNCDESC &function) {
    Texts texts;
    if (!Documentation(type, function.memid, &texts)) return nullptr;
    PyObject *parameters = Parameters(type, function);
    PyObject *name = Text(texts.name);
    PyObject *doc = Text(texts.doc);
    PyObject *described =
        parameters != nullptr && name != nullptr && doc != nullptr
            ? Py_BuildValue("{sOsisOsO}", "name", name, "member", function.memid, "doc", doc,
                            "parameters", parameters)
            : nullptr;
    Py_XDECREF(parameters);
    Py_XDECREF(name);
    Py_XDECREF(doc);
    return described;
}

PyObject *Functions(ITypeInfo *type, WORD count) {
    PyObject *functions = PyList_New(0);
    for (WORD index = 0; functions != nullptr && index < count; ++index) {
        FUNCDESC *function = nullptr;
        const HRESULT status = type->GetFuncDesc(index, &function);
        if (FAILED(status)) {
            Py_CLEAR(functions);
            return RaiseComError(status);
        }
        PyObject *described = Function(type, *function);
        type->ReleaseFuncDesc(function);
        if (described == nullptr || PyList_Append(functions, described) != 0)
            Py_CLEAR(functions);
        Py_XDECREF(described);
    }
    return functions;
}

PyObject *Constant(ITypeInfo *type, const VARDESC &variable) {
    if (variable.varkind != VAR_CONST || variable.lpvarValue == nullptr) Py_RETURN_NONE;
    Texts texts;
    if (!Documentation(type, variable.memid, &texts)) return nullptr;
    PyObject *value = FromVariant(*variable.lpvarValue, nullptr);
    PyObject *name = Text(texts.name);
    PyObject *doc = Text(texts.doc);
    PyObject *constant = value != nullptr && name != nullptr && doc != nullptr
                             ? PyTuple_Pack(3, name, value, doc)
                             : nullptr;
    Py_XDECREF(value);
    Py_XDECREF(name);
    Py_XDECREF(doc);
    return constant;
}

PyObject *Constants(ITypeInfo *type, WORD count) {
    PyObject *constants = PyList_New(0);
    for (WORD index = 0; constants != nullptr && index < count; ++index) {
        VARDESC *variable = nullptr;
        const HRESULT status = type->GetVarDesc(index, &variable);
        if (FAILED(status)) {
            Py_CLEAR(constants);
            return RaiseComError(status);
        }
        PyObject *constant = Constant(type, *variable);
        type->ReleaseVarDesc(variable);
        if (constant == nullptr || (constant != Py_None && PyList_Append(constants, constant) != 0))
            Py_CLEAR(constants);
        Py_XDECREF(constant);
    }
    return constants;
}

// The names of the interfaces that a class implements.
PyObject *Implemented(ITypeInfo *type, WORD count) {
    PyObject *names = PyList_New(0);
    for (WORD index = 0; names != nullptr && index < count; ++index) {
        HREFTYPE reference = 0;
        TYPEDESC description{};
        if (FAILED(type->GetRefTypeOfImplType(index, &reference))) continue;
        description.vt = VT_USERDEFINED;
        description.hreftype = reference;
        PyObject *name = NameOf(type, description);
        if (name == nullptr || PyList_Append(names, name) != 0) Py_CLEAR(names);
        Py_XDECREF(name);
    }
    return names;
}

const char *NameOfKind(TYPEKIND kind) {
    switch (kind) {
        case TKIND_ENUM: return "enum";
        case TKIND_RECORD: return "record";
        case TKIND_MODULE: return "module";
        case TKIND_INTERFACE: return "interface";
        case TKIND_DISPATCH: return "dispatch";
        case TKIND_COCLASS: return "coclass";
        case TKIND_ALIAS: return "alias";
        case TKIND_UNION: return "union";
        default: return "?";
    }
}

PyObject *Type(ITypeInfo *type) {
    TYPEATTR *attributes = nullptr;
    const HRESULT status = type->GetTypeAttr(&attributes);
    if (FAILED(status)) return RaiseComError(status);
    Texts texts;
    PyObject *described = nullptr;
    if (Documentation(type, MEMBERID_NIL, &texts)) {
        PyObject *name = Text(texts.name);
        PyObject *doc = Text(texts.doc);
        PyObject *guid_text = GuidText(attributes->guid);
        PyObject *functions = Functions(type, attributes->cFuncs);
        PyObject *constants = Constants(type, attributes->cVars);
        PyObject *interfaces = attributes->typekind == TKIND_COCLASS
                                   ? Implemented(type, attributes->cImplTypes)
                                   : PyList_New(0);
        if (name && doc && guid_text && functions && constants && interfaces)
            described = Py_BuildValue("{sssOsOsOsOsOsO}", "kind",
                                      NameOfKind(attributes->typekind), "name", name, "doc", doc,
                                      "guid", guid_text, "functions", functions, "constants",
                                      constants, "interfaces", interfaces);
        Py_XDECREF(name);
        Py_XDECREF(doc);
        Py_XDECREF(guid_text);
        Py_XDECREF(functions);
        Py_XDECREF(constants);
        Py_XDECREF(interfaces);
    }
    type->ReleaseTypeAttr(attributes);
    return described;
}

}  // namespace

PyObject *DescribeLibrary(ITypeLib *library) {
    Texts texts;
    HRESULT status = library->GetDocumentation(-1, &texts.name, &texts.doc, nullptr, nullptr);
    if (FAILED(status)) return RaiseComError(status);
    PyObject *types = PyList_New(0);
    for (UINT index = 0; types != nullptr && index < library->GetTypeInfoCount(); ++index) {
        ITypeInfo *type = nullptr;
        status = library->GetTypeInfo(index, &type);
        if (FAILED(status)) {
            Py_CLEAR(types);
            return RaiseComError(status);
        }
        PyObject *described = Type(type);
        type->Release();
        if (described == nullptr || PyList_Append(types, described) != 0) Py_CLEAR(types);
        Py_XDECREF(described);
    }
    PyObject *name = Text(texts.name);
    PyObject *doc = Text(texts.doc);
    PyObject *described = types && name && doc
                              ? Py_BuildValue("{sOsOsO}", "name", name, "doc", doc, "types", types)
                              : nullptr;
    Py_XDECREF(types);
    Py_XDECREF(name);
    Py_XDECREF(doc);
    return described;
}

PyObject *GuidOfType(ITypeInfo *type) {
    TYPEATTR *attributes = nullptr;
    const HRESULT status = type->GetTypeAttr(&attributes);
    if (FAILED(status)) return RaiseComError(status);
    PyObject *guid = GuidText(attributes->guid);
    type->ReleaseTypeAttr(attributes);
    return guid;
}

}  // namespace zavrix_python

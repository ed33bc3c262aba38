// The type library loader on arbitrary bytes, then the library's and each description's queries.
#include <cstdint>
#include <string>

#include <winapi/OleAuto.h>
#include <winapi/TypeInfo.h>
#include <winapi/TypeLib.h>

#include "common/ScratchFile.h"

namespace {

// SysFreeString accepts null, so callers may pass strings that a query left unset.
void FreeDocumentation(BSTR name, BSTR doc, BSTR helpFile) {
    SysFreeString(name);
    SysFreeString(doc);
    SysFreeString(helpFile);
}

// Asks for the names and the documentation of one member. The strings returned belong to the
// caller and are freed at once.
void QueryMember(ITypeInfo *info, MEMBERID memid) {
    BSTR names[4] = {};
    UINT count = 0;
    if (info->GetNames(memid, names, 4, &count) == S_OK) {
        // Limited by the array as well as by the reported count, so a count above 4 cannot lead
        // past the names.
        for (UINT i = 0; i < count && i < 4; ++i) SysFreeString(names[i]);
    }
    BSTR name = nullptr, doc = nullptr, helpFile = nullptr;
    DWORD context = 0;
    if (info->GetDocumentation(memid, &name, &doc, &context, &helpFile) == S_OK) {
        FreeDocumentation(name, doc, helpFile);
    }
}

void QueryFunctions(ITypeInfo *info, WORD count) {
    for (UINT i = 0; i < count; ++i) {
        FUNCDESC *func = nullptr;
        if (info->GetFuncDesc(i, &func) != S_OK) continue;
        // The description must be held until its memid has been used, so the release comes after
        // the query.
        QueryMember(info, func->memid);
        info->ReleaseFuncDesc(func);
    }
}

void QueryVariables(ITypeInfo *info, WORD count) {
    for (UINT i = 0; i < count; ++i) {
        VARDESC *var = nullptr;
        if (info->GetVarDesc(i, &var) != S_OK) continue;
        QueryMember(info, var->memid);
        info->ReleaseVarDesc(var);
    }
}

// Follows each reference one step, to the type it names, and releases that type without querying
// it, so types that refer to each other cause no endless recursion.
void QueryImplementedTypes(ITypeInfo *info, WORD count) {
    for (UINT i = 0; i < count; ++i) {
        INT flags = 0;
        info->GetImplTypeFlags(i, &flags);
        HREFTYPE ref = 0;
        if (info->GetRefTypeOfImplType(i, &ref) != S_OK) continue;
        ITypeInfo *base = nullptr;
        if (info->GetRefTypeInfo(ref, &base) == S_OK) base->Release();
    }
}

void QueryTypeInfo(ITypeInfo *info) {
    TYPEATTR *attr = nullptr;
    if (info->GetTypeAttr(&attr) != S_OK) return;
    // The counts lie in the attribute block, which stays valid until ReleaseTypeAttr; the three
    // queries therefore come before it.
    QueryFunctions(info, attr->cFuncs);
    QueryVariables(info, attr->cVars);
    QueryImplementedTypes(info, attr->cImplTypes);
    info->ReleaseTypeAttr(attr);
    // GetIDsOfNames takes non-const strings, hence the local array in place of a literal.
    OLECHAR name[] = u"Name";
    LPOLESTR names[] = {name};
    MEMBERID memid = 0;
    info->GetIDsOfNames(names, 1, &memid);
}

// Walks the descriptions by index. One that cannot be loaded is skipped and the rest are still
// queried.
void QueryLibrary(ITypeLib *library) {
    TLIBATTR *attr = nullptr;
    if (library->GetLibAttr(&attr) == S_OK) library->ReleaseTLibAttr(attr);
    const UINT count = library->GetTypeInfoCount();
    for (UINT i = 0; i < count; ++i) {
        TYPEKIND kind;
        library->GetTypeInfoType(i, &kind);
        BSTR name = nullptr, doc = nullptr, helpFile = nullptr;
        DWORD context = 0;
        if (library->GetDocumentation(static_cast<INT>(i), &name, &doc, &context, &helpFile) ==
            S_OK) {
            FreeDocumentation(name, doc, helpFile);
        }
        ITypeInfo *info = nullptr;
        if (library->GetTypeInfo(i, &info) != S_OK) continue;
        QueryTypeInfo(info);
        info->Release();
    }
    OLECHAR name[] = u"Item";
    BOOL found = FALSE;
    library->IsName(name, 0, &found);
    ITypeInfo *infos[2] = {};
    MEMBERID memids[2] = {};
    // On the way in this is the room in the two arrays, on the way out the number of matches. Each
    // match returned carries a reference that has to be released.
    USHORT wanted = 2;
    if (library->FindName(name, 0, infos, memids, &wanted) == S_OK) {
        for (USHORT i = 0; i < wanted && i < 2; ++i) infos[i]->Release();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (!WriteScratch(data, size)) return 0;
    // Converted once and kept for later inputs, so the scratch path has to stay the same for the
    // whole process.
    static const std::u16string path(ScratchPath().begin(), ScratchPath().end());
    ITypeLib *library = nullptr;
    // Bytes that the loader refuses are an ordinary result and end the input here, with no library
    // to release.
    if (LoadTypeLib(path.c_str(), &library) != S_OK) return 0;
    QueryLibrary(library);
    library->Release();
    return 0;
}

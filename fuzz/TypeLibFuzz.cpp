// The type library loader on arbitrary bytes, then the library's and each description's queries.
// The loader's memory is held to ten times its input: the peak of the heap bytes that LoadTypeLib
// holds at once may exceed ten times the input's size only by a fixed allowance for the objects
// that every library has.
#include <sanitizer/allocator_interface.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include <winapi/OleAuto.h>
#include <winapi/TypeInfo.h>
#include <winapi/TypeLib.h>

#include "common/ScratchFile.h"

namespace {

// The limit for an input of 1000 bytes is 10 * 1000 + 16384 = 26384 bytes.
constexpr std::size_t kMemoryPerInputByte = 10;
constexpr std::size_t kFixedAllowance = 16 * 1024;

// Heap bytes allocated while counting and not yet freed, and their peak. The fuzzer runs one
// input at a time on one thread.
bool g_counting = false;
std::size_t g_live = 0;
std::size_t g_peak = 0;

// Called by the sanitizer for each allocation of the process, so it must not allocate itself;
// outside LoadMeasured's window it returns at once.
void OnMalloc(const volatile void *, std::size_t size) {
    if (!g_counting) return;
    g_live += size;
    g_peak = std::max(g_peak, g_live);
}

void OnFree(const volatile void *block) {
    if (!g_counting || block == nullptr) return;
    // A block allocated before counting began may be freed during it; the clamp keeps its size
    // from wrapping the unsigned total below 0.
    g_live -= std::min(g_live, __sanitizer_get_allocated_size(block));
}

// LoadTypeLib with its peak of heap bytes measured.
HRESULT LoadMeasured(const std::u16string &path, ITypeLib **library, std::size_t *peak) {
    // The static initializer installs the hooks on the first input only. A second installation
    // would add another pair and count each block twice.
    static const int installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
    static_cast<void>(installed);
    g_live = 0;
    g_peak = 0;
    g_counting = true;
    // Counting spans this call alone, so neither the fuzzer's own allocations nor the later
    // queries enter the peak.
    const HRESULT status = LoadTypeLib(path.c_str(), library);
    g_counting = false;
    *peak = g_peak;
    return status;
}

// SysFreeString accepts null, so texts that the library does not have need no test.
void FreeDocumentation(BSTR name, BSTR doc, BSTR helpFile) {
    SysFreeString(name);
    SysFreeString(doc);
    SysFreeString(helpFile);
}

void QueryMember(ITypeInfo *info, MEMBERID memid) {
    BSTR names[4] = {};
    UINT count = 0;
    if (info->GetNames(memid, names, 4, &count) == S_OK) {
        // The second bound keeps the loop inside `names` whatever count comes back.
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
        // The member id is read from the description, so the release has to come after this call.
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

void QueryImplementedTypes(ITypeInfo *info, WORD count) {
    for (UINT i = 0; i < count; ++i) {
        INT flags = 0;
        info->GetImplTypeFlags(i, &flags);
        HREFTYPE ref = 0;
        if (info->GetRefTypeOfImplType(i, &ref) != S_OK) continue;
        ITypeInfo *base = nullptr;
        // The referenced type is released at once and not queried in turn, so types that refer to
        // each other in a circle cannot cause endless recursion.
        if (info->GetRefTypeInfo(ref, &base) == S_OK) base->Release();
    }
}

void QueryTypeInfo(ITypeInfo *info) {
    TYPEATTR *attr = nullptr;
    if (info->GetTypeAttr(&attr) != S_OK) return;
    // The three counts live in `attr`, which is released only after the last of them is used.
    QueryFunctions(info, attr->cFuncs);
    QueryVariables(info, attr->cVars);
    QueryImplementedTypes(info, attr->cImplTypes);
    info->ReleaseTypeAttr(attr);
    // GetIDsOfNames takes non-const strings, hence a local array instead of a literal.
    OLECHAR name[] = u"Name";
    LPOLESTR names[] = {name};
    MEMBERID memid = 0;
    info->GetIDsOfNames(names, 1, &memid);
}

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
        // A description that fails to load is skipped, and the rest are still queried.
        if (library->GetTypeInfo(i, &info) != S_OK) continue;
        QueryTypeInfo(info);
        info->Release();
    }
    OLECHAR name[] = u"Item";
    BOOL found = FALSE;
    library->IsName(name, 0, &found);
    ITypeInfo *infos[2] = {};
    MEMBERID memids[2] = {};
    // In and out: the room in both arrays on entry, the number of matches on return. Each match
    // comes with a reference to release.
    USHORT wanted = 2;
    if (library->FindName(name, 0, infos, memids, &wanted) == S_OK) {
        for (USHORT i = 0; i < wanted && i < 2; ++i) infos[i]->Release();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (!WriteScratch(data, size)) return 0;
    // Converted on the first input and reused, which needs a scratch path that stays the same for
    // the whole run.
    static const std::u16string path(ScratchPath().begin(), ScratchPath().end());
    ITypeLib *library = nullptr;
    std::size_t peak = 0;
    const HRESULT status = LoadMeasured(path, &library, &peak);
    // Tested before the status, so input that the loader refuses is held to the limit too.
    if (peak > kMemoryPerInputByte * size + kFixedAllowance) {
        std::fprintf(stderr, "the loader held %zu bytes for an input of %zu bytes\n", peak, size);
        __builtin_trap();
    }
    if (status != S_OK) return 0;
    QueryLibrary(library);
    library->Release();
    return 0;
}

// Registration: the module's two type libraries loaded from its own file (or the .tlb files
// beside it), the script's keys, then the libraries registered with the module's folder as help
// folder. A registration that fails leaves nothing behind; an unregistration that fails says so.
#include "Registration.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>

#include <winapi/ComErrors.h>
#include <winapi/Kernel32.h>
#include <winapi/Owners.h>
#include <winapi/Registrar.h>
#include <winapi/TypeLib.h>

namespace {

// The module's full path as the system names it.
std::string ModulePath() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&ModulePath), &info) == 0 || info.dli_fname == nullptr)
        return {};
    std::error_code failed;
    const std::filesystem::path path = std::filesystem::absolute(info.dli_fname, failed);
    return failed ? std::string(info.dli_fname) : path.string();
}

std::u16string Wide(const std::string &text) {
    const int length = winapi::MultiByteToWideChar(winapi::CP_UTF8, 0, text.data(),
                                                   static_cast<int>(text.size()), nullptr, 0);
    std::u16string wide(static_cast<std::size_t>(length), u'\0');
    winapi::MultiByteToWideChar(winapi::CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                wide.data(), length);
    return wide;
}

// The script's quoting: a quote inside quotes is doubled.
std::string Quoted(const std::string &text) {
    std::string quoted;
    for (char c : text) {
        quoted += c;
        if (c == '\'') quoted += c;
    }
    return quoted;
}

HRESULT RunScript(BOOL doRegister) {
    const std::string module = Quoted(ModulePath());
    const REGISTRAR_REPLACEMENT replacement{"MODULE", module.c_str()};
    return RegistrarRunScript(kRegistryScript, &replacement, 1, doRegister);
}

// The module's type library resources: IZavrix's library, then IZavrix2's.
constexpr char16_t kResources[] = u"12";

// The path with its extension replaced by ".tlb", after the resource number for all but the
// first (zavrix.so: zavrix.tlb, zavrix2.tlb).
std::u16string BesideTlb(const std::u16string &path, char16_t resource) {
    const std::size_t folderEnd = path.find_last_of(u'/') + 1;
    const std::size_t dot = path.find_last_of(u'.');
    const std::size_t stem = dot != std::u16string::npos && dot > folderEnd ? dot : path.size();
    const std::u16string number = resource == u'1' ? u"" : std::u16string(1, resource);
    return path.substr(0, stem) + number + u".tlb";
}

// A library from the module's file ("module\N" for resource N after the first), else from the
// .tlb beside it; `loadedFrom` names which.
HRESULT LoadOwnTypeLib(char16_t resource, ITypeLib **library, std::u16string &loadedFrom) {
    const std::u16string module = Wide(ModulePath());
    loadedFrom = resource == u'1' ? module : module + u'\\' + resource;
    if (SUCCEEDED(LoadTypeLib(loadedFrom.c_str(), library))) return S_OK;
    loadedFrom = BesideTlb(module, resource);
    return LoadTypeLib(loadedFrom.c_str(), library);
}

// The path cut after its last separator, which stays.
std::u16string HelpFolder(const std::u16string &path) {
    const std::size_t last = path.find_last_of(u"\\/:");
    return last == std::u16string::npos ? std::u16string() : path.substr(0, last + 1);
}

// A library that is not registered is no failure of unregistration.
HRESULT UnregisterLibrary(ITypeLib *library) {
    TLIBATTR *attributes = nullptr;
    HRESULT status = library->GetLibAttr(&attributes);
    if (FAILED(status)) return status;
    status = UnRegisterTypeLib(attributes->guid, attributes->wMajorVerNum,
                               attributes->wMinorVerNum, attributes->lcid, attributes->syskind);
    library->ReleaseTLibAttr(attributes);
    return status == TYPE_E_LIBNOTREGISTERED ? S_OK : status;
}

// Each resource's library, loaded, and the path it was loaded from.
struct OwnLibraries {
    winapi::Owned<ITypeLib> libraries[2];
    std::u16string paths[2];

    HRESULT Load() {
        HRESULT status = S_OK;
        for (std::size_t i = 0; i < 2 && SUCCEEDED(status); ++i)
            status = LoadOwnTypeLib(kResources[i], libraries[i].Out(), paths[i]);
        return status;
    }
    // The help folder is the module's, where the .tlb files lie too.
    HRESULT Register() {
        const std::u16string helpFolder = HelpFolder(Wide(ModulePath()));
        HRESULT status = S_OK;
        for (std::size_t i = 0; i < 2 && SUCCEEDED(status); ++i)
            status = RegisterTypeLib(libraries[i].Get(), paths[i].c_str(), helpFolder.c_str());
        return status;
    }
    // Every library that was loaded is unregistered; the first failure.
    HRESULT Unregister() {
        HRESULT first = S_OK;
        for (winapi::Owned<ITypeLib> &library : libraries) {
            const HRESULT status = library ? UnregisterLibrary(library.Get()) : S_OK;
            if (SUCCEEDED(first)) first = status;
        }
        return first;
    }
};

}  // namespace

// The libraries are loaded first, so that a module whose libraries cannot be had writes
// nothing; a failure after the script's keys were written takes everything away again.
HRESULT RegisterModule() {
    OwnLibraries own;
    HRESULT status = own.Load();
    if (FAILED(status)) return status;
    status = RunScript(TRUE);
    if (SUCCEEDED(status)) {
        status = own.Register();
        if (FAILED(status)) {
            own.Unregister();
            RunScript(FALSE);
        }
    }
    return status;
}

HRESULT UnregisterModule() {
    const HRESULT script = RunScript(FALSE);
    OwnLibraries own;
    const HRESULT loaded = own.Load();
    const HRESULT status = own.Unregister();
    if (FAILED(script)) return script;
    return FAILED(status) ? status : loaded;
}

// Registration: the type library loaded from the module's own file (or the .tlb beside it), the
// script's keys, then the library registered with the module's folder as help folder. A
// registration that fails leaves nothing behind; an unregistration that fails says so.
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

// The path with its extension replaced by ".tlb".
std::u16string BesideTlb(const std::u16string &path) {
    const std::size_t folderEnd = path.find_last_of(u'/') + 1;
    const std::size_t dot = path.find_last_of(u'.');
    const std::size_t stem = dot != std::u16string::npos && dot > folderEnd ? dot : path.size();
    return path.substr(0, stem) + u".tlb";
}

// The library from the module's file, else from the .tlb beside it; `loadedFrom` names which.
HRESULT LoadOwnTypeLib(ITypeLib **library, std::u16string &loadedFrom) {
    loadedFrom = Wide(ModulePath());
    if (SUCCEEDED(LoadTypeLib(loadedFrom.c_str(), library))) return S_OK;
    loadedFrom = BesideTlb(loadedFrom);
    return LoadTypeLib(loadedFrom.c_str(), library);
}

// The path cut after its last separator, which stays.
std::u16string HelpFolder(const std::u16string &path) {
    const std::size_t last = path.find_last_of(u"\\/:");
    return last == std::u16string::npos ? std::u16string() : path.substr(0, last + 1);
}

}  // namespace

// The library is loaded first, so that a module whose library cannot be had writes nothing; a
// failure after the script's keys were written takes them away again.
HRESULT RegisterModule() {
    winapi::Owned<ITypeLib> library;
    std::u16string path;
    HRESULT status = LoadOwnTypeLib(library.Out(), path);
    if (FAILED(status)) return status;
    status = RunScript(TRUE);
    if (SUCCEEDED(status)) {
        status = RegisterTypeLib(library.Get(), path.c_str(), HelpFolder(path).c_str());
        if (FAILED(status)) RunScript(FALSE);
    }
    return status;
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

HRESULT UnregisterModule() {
    const HRESULT script = RunScript(FALSE);
    winapi::Owned<ITypeLib> library;
    std::u16string path;
    HRESULT status = LoadOwnTypeLib(library.Out(), path);
    if (SUCCEEDED(status)) status = UnregisterLibrary(library.Get());
    return FAILED(script) ? script : status;
}

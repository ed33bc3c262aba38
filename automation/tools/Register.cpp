// zavrix-register: registers or unregisters an in-process server by calling its
// DllRegisterServer or DllUnregisterServer, and says what it did.
//
//   zavrix-register MODULE       register
//   zavrix-register -u MODULE    unregister
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include <winapi/ComRuntime.h>
#include <winapi/ErrorInfo.h>
#include <winapi/OleAuto.h>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: zavrix-register [-u] MODULE\n");
    return 2;
}

// The description of the thread's error object, after a dash, when the failure left one.
std::string Reason() {
    IErrorInfo *error = nullptr;
    if (GetErrorInfo(0, &error) != S_OK || error == nullptr) return {};
    BSTR description = nullptr;
    error->GetDescription(&description);
    std::string text;
    for (const char16_t *unit = description; unit != nullptr && *unit != u'\0'; ++unit)
        text += *unit < 0x80 ? static_cast<char>(*unit) : '?';
    SysFreeString(description);
    error->Release();
    return text.empty() ? text : " - " + text;
}

// Loads the module and calls its server function `name`; the exit status.
int CallServerFunction(const std::string &module, const char *name, const char *done) {
    void *handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "zavrix-register: cannot load %s: %s\n", module.c_str(), dlerror());
        return 1;
    }
    auto function = reinterpret_cast<DllRegisterServerFunction>(dlsym(handle, name));
    if (function == nullptr) {
        std::fprintf(stderr, "zavrix-register: %s has no %s\n", module.c_str(), name);
        dlclose(handle);
        return 1;
    }
    const HRESULT status = function();
    dlclose(handle);
    if (FAILED(status)) {
        std::fprintf(stderr, "zavrix-register: %s of %s failed: 0x%08X%s\n", name, module.c_str(),
                     static_cast<unsigned>(status), Reason().c_str());
        return 1;
    }
    std::printf("%s %s\n", done, module.c_str());
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    const bool unregister = argc == 3 && std::strcmp(argv[1], "-u") == 0;
    if (argc != 2 && !unregister) return Usage();
    std::error_code failed;
    const std::filesystem::path module = std::filesystem::absolute(argv[argc - 1], failed);
    if (failed) return Usage();
    return unregister ? CallServerFunction(module.string(), "DllUnregisterServer", "Unregistered")
                      : CallServerFunction(module.string(), "DllRegisterServer", "Registered");
}

/*
 * Keeps a list, under one mutex, of the modules that have been loaded and the entry points found
 * in them. ClassObjectEntry searches the list by path, and loads and adds a module only when it is
 * missing; UnloadUnusedModules closes and drops entries. The mutex is held during dlopen and the
 * modules' own DllCanUnloadNow, so neither may call back into these functions on the same thread.
 */
#include "Modules.h"

#include <dlfcn.h>

#include <mutex>
#include <vector>

#include <winapi/ComErrors.h>

namespace com {

namespace {

struct LoadedModule {
    std::string path;
    void *handle;
    DllGetClassObjectFunction getClassObject;
    DllCanUnloadNowFunction canUnloadNow;
};

std::mutex modulesLock;
std::vector<LoadedModule> modules;

template <typename Function>
Function Entry(void *handle, const char *name) {
    return reinterpret_cast<Function>(dlsym(handle, name));
}

}  // namespace

HRESULT ClassObjectEntry(const std::string &path, DllGetClassObjectFunction *entry) {
    std::lock_guard<std::mutex> hold(modulesLock);
    for (const LoadedModule &module : modules) {
        // Paths are compared as text, so two spellings of one file get two entries.
        if (module.path == path) {
            *entry = module.getClassObject;
            return S_OK;
        }
    }
    void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return CO_E_DLLNOTFOUND;
    auto getClassObject = Entry<DllGetClassObjectFunction>(handle, "DllGetClassObject");
    if (getClassObject == nullptr) {
        dlclose(handle);
        return CO_E_ERRORINDLL;
    }
    modules.push_back({path, handle, getClassObject,
                       Entry<DllCanUnloadNowFunction>(handle, "DllCanUnloadNow")});
    *entry = getClassObject;
    return S_OK;
}

void UnloadUnusedModules() {
    std::lock_guard<std::mutex> hold(modulesLock);
    std::erase_if(modules, [](const LoadedModule &module) {
        if (module.canUnloadNow == nullptr || module.canUnloadNow() != S_OK) return false;
        dlclose(module.handle);
        return true;
    });
}

}  // namespace com

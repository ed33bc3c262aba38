// The in-process servers that the runtime has loaded, one entry per module path.
#pragma once

#include <string>

#include <winapi/ComRuntime.h>

namespace com {

// The module's DllGetClassObject, loading the module on first use. CO_E_DLLNOTFOUND when it
// cannot be loaded, CO_E_ERRORINDLL when it exports no DllGetClassObject.
HRESULT ClassObjectEntry(const std::string &path, DllGetClassObjectFunction *entry);

// Unloads the modules whose DllCanUnloadNow gives S_OK (a module without one stays).
void UnloadUnusedModules();

}  // namespace com

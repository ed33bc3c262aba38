// Self-registration: the registry script run by the registrar and the type library.
#pragma once

#include <winapi/HResult.h>

// The registry script, whose %MODULE% is the module's full path.
extern const char kRegistryScript[];

HRESULT RegisterModule();
// Removes the script's keys and the type library's registration; reports nothing.
void UnregisterModule();

// Self-registration: the registry script run by the registrar and the type library.
#pragma once

#include <winapi/HResult.h>

// The registry script, whose %MODULE% is the module's full path.
extern const char kRegistryScript[];

// Writes the script's keys and registers the type library; on failure, nothing stays written.
HRESULT RegisterModule();
// Removes the script's keys and the type library's registration; the first failure, if any.
HRESULT UnregisterModule();

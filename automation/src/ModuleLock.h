// The module's lock count: live objects, LockServer locks and client references to the class
// factory. The module may be unloaded when it is 0.
#pragma once

#include <winapi/Types.h>

void LockModule();
void UnlockModule();
LONG ModuleLockCount();

// One lock for the life of its holder.
class ModuleLock {
public:
    ModuleLock() { LockModule(); }
    ~ModuleLock() { UnlockModule(); }
    ModuleLock(const ModuleLock &) = delete;
    ModuleLock &operator=(const ModuleLock &) = delete;
};

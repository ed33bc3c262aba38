// Fault plan: makes chosen calls of the file services fail or move fewer bytes, so that tests can
// reach every failure path on real files. A test program links it with the static platform
// libraries, whose services it reaches through their fault seam.
#pragma once

#include "FaultSeam.h"

namespace faultplan {

// Arms the plan: counting of calls starts again at 0 and no rule is set.
void Arm();
// Disarms the plan and forgets every rule and count.
void Disarm();
// The nth call (1 = the next one) of the service from now fails with the Windows error number.
void FailCall(Service service, DWORD nth, DWORD error);
// The nth call of ReadFile or WriteFile from now moves at most `bytes` bytes and succeeds.
void ShortenCall(Service service, DWORD nth, DWORD bytes);
// Calls of the service since the plan was armed.
DWORD Calls(Service service);

// Arms the plan for the lifetime of a scope.
class Scope {
public:
    Scope() { Arm(); }
    ~Scope() { Disarm(); }
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;
};

}  // namespace faultplan

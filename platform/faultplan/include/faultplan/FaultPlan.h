// Fault plan: makes chosen calls of the file services, or of the system calls under them, fail or
// move fewer bytes, so that tests can reach every failure path on real files. A test program links
// it with the static platform libraries, whose services it reaches through their fault seam.
#pragma once

#include "FaultSeam.h"

namespace faultplan {

// The most rules the plan holds at once; a rule set beyond them is refused.
constexpr std::size_t kMostRules = 64;

// Arms the plan: counting of calls starts again at 0 and no rule is set.
void Arm();
// Disarms the plan and forgets every rule and count.
void Disarm();

// Each rule applies to the nth call (1 = the next one) from now and returns whether the plan
// holds it: it refuses a rule beyond kMostRules, for call 0, or that the call cannot follow.

// The service fails with the Windows error number, before any system call is made.
[[nodiscard]] bool FailCall(Service service, DWORD nth, DWORD error);
// The system call fails with the errno value, which the service then meets as the system's own.
[[nodiscard]] bool FailCall(SystemCall call, DWORD nth, int error);
// ReadFile or WriteFile, or read(2) or write(2), moves at most `bytes` bytes and succeeds.
[[nodiscard]] bool ShortenCall(Service service, DWORD nth, DWORD bytes);
[[nodiscard]] bool ShortenCall(SystemCall call, DWORD nth, DWORD bytes);

// Calls of the service or system call since the plan was armed.
DWORD Calls(Service service);
DWORD Calls(SystemCall call);

// Arms the plan for the lifetime of a scope.
class Scope {
public:
    Scope() { Arm(); }
    ~Scope() { Disarm(); }
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;
};

}  // namespace faultplan

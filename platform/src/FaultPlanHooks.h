// The services' side of the fault plan: each covered service asks for a verdict on entry.
#pragma once

#include <atomic>

#include <winapi/FaultPlan.h>

namespace faultplan::detail {

// What the plan decides for one call of a service.
struct Verdict {
    enum class Kind { Proceed, Fail, Shorten };
    Kind kind = Kind::Proceed;
    DWORD value = 0;  // The error number to fail with, or the byte limit of a shortened call.

    bool Fails() const { return kind == Kind::Fail; }
    bool Shortens() const { return kind == Kind::Shorten; }
};

extern std::atomic<bool> g_armed;

// Counts the call and applies the rule set for it, if any.
Verdict DecideArmed(Service service);

// With no plan armed this is one relaxed load and a branch.
inline Verdict Decide(Service service) {
    if (!g_armed.load(std::memory_order_relaxed)) [[likely]] {
        return {};
    }
    return DecideArmed(service);
}

}  // namespace faultplan::detail

// Rules and call counts of the fault plan. Arming installs the plan as the services' decider.
#include <algorithm>
#include <array>
#include <mutex>

#include <faultplan/FaultPlan.h>

namespace faultplan {
namespace detail {

namespace {

constexpr auto kServiceCount = static_cast<std::size_t>(Service::Count);
constexpr std::size_t kMaxRules = 64;

struct Rule {
    Service service;
    DWORD call;  // The call number, counted since Arm, that the rule applies to.
    Verdict verdict;
};

struct Plan {
    std::mutex mutex;
    std::array<DWORD, kServiceCount> calls{};
    std::array<Rule, kMaxRules> rules{};
    std::size_t ruleCount = 0;

    void Reset() {
        calls.fill(0);
        ruleCount = 0;
    }

    // Adds a rule for the nth call from now; rules beyond the capacity are dropped.
    void AddRule(Service service, DWORD nth, Verdict verdict) {
        if (ruleCount == rules.size() || nth == 0) return;
        rules[ruleCount++] = {service, calls[Index(service)] + nth, verdict};
    }

    // The verdict of the first rule set for this call; every rule for the call is used up.
    Verdict TakeVerdict(Service service, DWORD call) {
        auto matches = [&](const Rule &rule) {
            return rule.service == service && rule.call == call;
        };
        const auto pending = rules.begin() + static_cast<std::ptrdiff_t>(ruleCount);
        const auto first = std::find_if(rules.begin(), pending, matches);
        if (first == pending) return {};
        const Verdict verdict = first->verdict;
        ruleCount =
            static_cast<std::size_t>(std::remove_if(first, pending, matches) - rules.begin());
        return verdict;
    }

    static std::size_t Index(Service service) { return static_cast<std::size_t>(service); }
};

Plan &ThePlan() {
    static Plan plan;
    return plan;
}

bool IsService(Service service) {
    return static_cast<std::size_t>(service) < kServiceCount;
}

bool MovesBytes(Service service) {
    return service == Service::ReadFile || service == Service::WriteFile;
}

// The plan's verdict for a call of a service, counted while the plan is armed.
Verdict DecideArmed(Service service) {
    Plan &plan = ThePlan();
    std::lock_guard lock(plan.mutex);
    if (g_decider.load(std::memory_order_relaxed) == nullptr) return {};
    const DWORD call = ++plan.calls[Plan::Index(service)];
    return plan.TakeVerdict(service, call);
}

void SetArmed(bool armed) {
    g_decider.store(armed ? &DecideArmed : nullptr, std::memory_order_relaxed);
}

// Rules may be set before Arm: the plan is then armed by the first rule.
void ArmLocked(Plan &plan) {
    if (g_decider.load(std::memory_order_relaxed) != nullptr) return;
    plan.Reset();
    SetArmed(true);
}

}  // namespace

}  // namespace detail

using detail::ThePlan;
using detail::Verdict;

void Arm() {
    auto &plan = ThePlan();
    std::lock_guard lock(plan.mutex);
    plan.Reset();
    detail::SetArmed(true);
}

void Disarm() {
    auto &plan = ThePlan();
    std::lock_guard lock(plan.mutex);
    detail::SetArmed(false);
    plan.Reset();
}

void FailCall(Service service, DWORD nth, DWORD error) {
    if (!detail::IsService(service)) return;
    auto &plan = ThePlan();
    std::lock_guard lock(plan.mutex);
    detail::ArmLocked(plan);
    plan.AddRule(service, nth, {Verdict::Kind::Fail, error});
}

void ShortenCall(Service service, DWORD nth, DWORD bytes) {
    if (!detail::MovesBytes(service)) return;
    auto &plan = ThePlan();
    std::lock_guard lock(plan.mutex);
    detail::ArmLocked(plan);
    plan.AddRule(service, nth, {Verdict::Kind::Shorten, bytes});
}

DWORD Calls(Service service) {
    if (!detail::IsService(service)) return 0;
    auto &plan = ThePlan();
    std::lock_guard lock(plan.mutex);
    return plan.calls[detail::Plan::Index(service)];
}

}  // namespace faultplan

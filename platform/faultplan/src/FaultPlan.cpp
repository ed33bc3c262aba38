// Rules and call counts of the fault plan, by site of the seam. Arming installs the plan as the
// seam's decider.
#include <algorithm>
#include <array>
#include <mutex>

#include <faultplan/FaultPlan.h>

namespace faultplan {
namespace detail {

namespace {

struct Rule {
    std::size_t site;
    DWORD call;  // The call number, counted since Arm, that the rule applies to.
    Verdict verdict;
};

struct Plan {
    std::mutex mutex;
    std::array<DWORD, kSiteCount> calls{};
    std::array<Rule, kMostRules> rules{};
    std::size_t ruleCount = 0;

    void Reset() {
        calls.fill(0);
        ruleCount = 0;
    }

    // Adds a rule for the nth call from now, unless the plan is full or there is no such call.
    bool AddRule(std::size_t site, DWORD nth, Verdict verdict) {
        if (ruleCount == rules.size() || nth == 0) return false;
        rules[ruleCount++] = {site, calls[site] + nth, verdict};
        return true;
    }

    // The verdict of the first rule set for this call; every rule for the call is used up.
    Verdict TakeVerdict(std::size_t site, DWORD call) {
        auto matches = [&](const Rule &rule) { return rule.site == site && rule.call == call; };
        const auto pending = rules.begin() + static_cast<std::ptrdiff_t>(ruleCount);
        const auto first = std::find_if(rules.begin(), pending, matches);
        if (first == pending) return {};
        const Verdict verdict = first->verdict;
        ruleCount =
            static_cast<std::size_t>(std::remove_if(first, pending, matches) - rules.begin());
        return verdict;
    }
};

Plan &ThePlan() {
    static Plan plan;
    return plan;
}

template <typename Site>
bool IsSite(Site site) {
    return static_cast<std::size_t>(site) < static_cast<std::size_t>(Site::Count);
}

bool MovesBytes(Service service) {
    return service == Service::ReadFile || service == Service::WriteFile;
}
bool MovesBytes(SystemCall call) {
    return call == SystemCall::Read || call == SystemCall::Write;
}

// The plan's verdict for a call at a site, counted while the plan is armed.
Verdict DecideArmed(std::size_t site) {
    Plan &plan = ThePlan();
    std::lock_guard lock(plan.mutex);
    if (g_decider.load(std::memory_order_relaxed) == nullptr) return {};
    return plan.TakeVerdict(site, ++plan.calls[site]);
}

void SetArmed(bool armed) {
    g_decider.store(armed ? &DecideArmed : nullptr, std::memory_order_relaxed);
}

// Rules may be set before Arm: the plan is then armed by the first rule.
bool AddArmed(std::size_t site, DWORD nth, Verdict verdict) {
    Plan &plan = ThePlan();
    std::lock_guard lock(plan.mutex);
    if (g_decider.load(std::memory_order_relaxed) == nullptr) {
        plan.Reset();
        SetArmed(true);
    }
    return plan.AddRule(site, nth, verdict);
}

template <typename Site>
bool Fail(Site site, DWORD nth, DWORD value) {
    return IsSite(site) && AddArmed(SiteOf(site), nth, {Verdict::Kind::Fail, value});
}

template <typename Site>
bool Shorten(Site site, DWORD nth, DWORD bytes) {
    return MovesBytes(site) && AddArmed(SiteOf(site), nth, {Verdict::Kind::Shorten, bytes});
}

template <typename Site>
DWORD CallsAt(Site site) {
    if (!IsSite(site)) return 0;
    Plan &plan = ThePlan();
    std::lock_guard lock(plan.mutex);
    return plan.calls[SiteOf(site)];
}

}  // namespace

}  // namespace detail

void Arm() {
    auto &plan = detail::ThePlan();
    std::lock_guard lock(plan.mutex);
    plan.Reset();
    detail::SetArmed(true);
}

void Disarm() {
    auto &plan = detail::ThePlan();
    std::lock_guard lock(plan.mutex);
    detail::SetArmed(false);
    plan.Reset();
}

bool FailCall(Service service, DWORD nth, DWORD error) {
    return detail::Fail(service, nth, error);
}

bool FailCall(SystemCall call, DWORD nth, int error) {
    return error > 0 && detail::Fail(call, nth, static_cast<DWORD>(error));
}

bool ShortenCall(Service service, DWORD nth, DWORD bytes) {
    return detail::Shorten(service, nth, bytes);
}

bool ShortenCall(SystemCall call, DWORD nth, DWORD bytes) {
    return detail::Shorten(call, nth, bytes);
}

DWORD Calls(Service service) {
    return detail::CallsAt(service);
}

DWORD Calls(SystemCall call) {
    return detail::CallsAt(call);
}

}  // namespace faultplan

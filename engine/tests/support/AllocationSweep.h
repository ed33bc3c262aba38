// The allocation-failure sweep: an operation runs with its 1st, 2nd, ... allocation failing until
// a run goes through. Every run before that must fail with a failure code that the object records,
// must leave no block of its own behind, and must leave the object usable.
#pragma once

#include <cstdint>
#include <functional>

#include <gtest/gtest.h>

#include "support/AllocationHook.h"

namespace allochook {

// One run of an operation with one allocation set to fail.
struct FailingRun {
    std::uint64_t nth = 0;          // the allocation set to fail
    std::int32_t result = 0;        // what the operation returned
    std::uint64_t allocations = 0;  // allocations the run asked for, the failed one included
    std::int64_t liveBlocks = 0;    // blocks the run left allocated

    // The run asked for fewer allocations than the one set to fail: it was granted them all.
    bool Granted() const { return allocations < nth; }
};

// Runs `prepare` (outside the hook's count), then `call` with allocation n failing, for n = 1, 2,
// ..., and hands each run to `goOn`, which checks it and says whether the series goes on. Returns
// the last run.
template <typename Prepare, typename Call, typename GoOn>
FailingRun FailEachAllocation(Prepare prepare, Call call, GoOn goOn) {
    for (std::uint64_t nth = 1;; ++nth) {
        SCOPED_TRACE(::testing::Message() << "allocation " << nth << " fails");
        prepare();
        FailingRun run{nth};
        {
            const Scope failing(nth);
            run.result = call();
            run.allocations = Allocations();
            run.liveBlocks = LiveBlocks();
        }
        if (!goOn(run)) return run;
    }
}

// Runs `prepare`, then `call` with allocation n failing, for n = 1, 2, ... until a run succeeds,
// and checks each failed run and then `usable`. `call` returns the operation's result and the
// object's failure code. Returns the failed runs, or -1 when a run failed without reaching its
// failing allocation.
inline int Sweep(const std::function<void()> &prepare,
                 const std::function<std::pair<std::int32_t, std::int32_t>()> &call,
                 const std::function<void()> &usable) {
    std::int32_t failure = 0;
    const auto callRecordingFailure = [&] {
        const auto [result, recorded] = call();
        failure = recorded;
        return result;
    };
    const FailingRun last =
        FailEachAllocation(prepare, callRecordingFailure, [&](const FailingRun &run) {
            if (run.result >= 0) return false;
            EXPECT_GE(run.allocations, run.nth) << "the run failed before the failing allocation";
            EXPECT_EQ(failure, run.result) << "the object records the failure it returns";
            EXPECT_EQ(run.liveBlocks, 0) << "the failed run leaves no block behind";
            usable();
            return !run.Granted() && !::testing::Test::HasFatalFailure();
        });
    return last.result >= 0 ? static_cast<int>(last.nth - 1) : -1;
}

}  // namespace allochook

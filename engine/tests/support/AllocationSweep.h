// The allocation-failure sweep: an operation runs with its 1st, 2nd, ... allocation failing until
// a run goes through. Every run before that must fail with a failure code that the object records,
// must leave no block of its own behind, and must leave the object usable.
#pragma once

#include <cstdint>
#include <functional>

#include <gtest/gtest.h>

#include "support/AllocationHook.h"

namespace allochook {

struct SweepStep {
    std::int32_t result = 0;        // what the operation returned
    std::int32_t failure = 0;       // the failure code the object recorded
    std::uint64_t allocations = 0;  // allocations the run asked for, the failed one included
    std::int64_t liveBlocks = 0;    // blocks the run left allocated
};

// Runs `prepare` (outside the hook's count), then `call` with allocation n failing, for n = 1, 2,
// ... until a run succeeds, and checks each failed run and then `usable`. `call` returns the
// operation's result and the object's failure code. Returns the failed runs.
inline int Sweep(const std::function<void()> &prepare,
                 const std::function<std::pair<std::int32_t, std::int32_t>()> &call,
                 const std::function<void()> &usable) {
    for (std::uint64_t nth = 1;; ++nth) {
        SCOPED_TRACE(::testing::Message() << "allocation " << nth << " fails");
        prepare();
        SweepStep step;
        {
            const Scope failing(nth);
            const auto [result, failure] = call();
            step = {result, failure, Allocations(), LiveBlocks()};
        }
        if (step.result >= 0) return static_cast<int>(nth - 1);
        EXPECT_GE(step.allocations, nth) << "the run failed before the failing allocation";
        EXPECT_EQ(step.failure, step.result) << "the object records the failure it returns";
        EXPECT_EQ(step.liveBlocks, 0) << "the failed run leaves no block behind";
        usable();
        if (step.allocations < nth || ::testing::Test::HasFatalFailure()) return -1;
    }
}

}  // namespace allochook

// Runs a sequence of engine steps that each return a signed result.
#pragma once

#include <cstdint>

namespace intro {

// Calls the steps in order until one returns a negative result; returns that result, or 0.
template <typename... Step>
std::int32_t RunSteps(Step &&...steps) {
    std::int32_t result = 0;
    static_cast<void>((((result = steps()) >= 0) && ...));
    return result < 0 ? result : 0;
}

}  // namespace intro

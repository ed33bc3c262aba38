// Settings shared by every case: one iteration is one whole pass over a file, timed by the wall
// clock since the passes wait on the kernel.
#pragma once

#include <benchmark/benchmark.h>

namespace bench {

inline benchmark::internal::Benchmark *AsPass(benchmark::internal::Benchmark *case_) {
    return case_->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(0.2);
}

}  // namespace bench

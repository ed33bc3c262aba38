// Allocation fault hook: the test program's global operator new and delete families count every
// allocation and can make a chosen one fail. The engine takes all its memory through operator new,
// so that every allocation failure of the engine is reachable in tests, under the sanitizers too.
#pragma once

#include <cstddef>
#include <cstdint>

namespace allochook {

// The nth allocation from now (1 = the next one) fails: the nothrow forms return null, the
// throwing forms throw std::bad_alloc. 0 lets every allocation succeed. Counting restarts at 0.
void FailAllocation(std::uint64_t nth);
// Lets every allocation succeed and restarts counting.
void Reset();
// Allocations made through operator new since the last FailAllocation or Reset, failed ones too.
std::uint64_t Allocations();
// Blocks allocated since the last FailAllocation or Reset less blocks freed since then.
std::int64_t LiveBlocks();
// Bytes asked for by the latest allocation.
std::size_t LastAllocationSize();
// Bytes asked for by the largest allocation since the last FailAllocation or Reset.
std::size_t LargestAllocationSize();

// Sets a failing allocation for the lifetime of a scope.
class Scope {
public:
    explicit Scope(std::uint64_t failingAllocation = 0) { FailAllocation(failingAllocation); }
    ~Scope() { Reset(); }
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;
};

}  // namespace allochook

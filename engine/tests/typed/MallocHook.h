// C heap fault hook: this program's malloc, calloc, realloc and free forward to the C library and
// can make a chosen allocation fail, so that the C heap's failures are reachable in tests.
#pragma once

#include <cstdint>

namespace mallochook {

// The nth malloc, calloc or realloc from now (1 = the next one) returns null; the count of blocks
// made and freed starts again at 0.
void FailAllocation(std::uint64_t nth);
// Lets every allocation succeed.
void Disarm();
// Allocations asked for since FailAllocation, failed ones too.
std::uint64_t Allocations();
// Blocks allocated since FailAllocation less blocks freed since then.
std::int64_t LiveBlocks();

// Arms the hook for the lifetime of a scope; keep it around the call under test only.
class Scope {
public:
    explicit Scope(std::uint64_t failingAllocation) { FailAllocation(failingAllocation); }
    ~Scope() { Disarm(); }
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;
};

}  // namespace mallochook

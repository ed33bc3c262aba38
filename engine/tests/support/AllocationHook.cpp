// Replaces every global operator new and delete of the test program. All memory comes from
// malloc, aligned_alloc and free, so AddressSanitizer still sees every block and no form
// mismatches.
#include "AllocationHook.h"

#include <atomic>
#include <cstdlib>
#include <new>

// Default visibility keeps the operators exported even in a build that hides symbols, so shared
// libraries loaded by the program can bind to them too.
#define HOOK_VISIBLE __attribute__((visibility("default")))

namespace allochook {
namespace {

// Relaxed order is enough for these counters: each update is atomic on its own, and no other data
// is published through them. Their constant initialisation means allocations made by static
// constructors before main already find them ready.
std::atomic<std::uint64_t> g_allocations{0};
// Compared with numbers that start at 1, so 0 matches no allocation.
std::atomic<std::uint64_t> g_failingAllocation{0};
std::atomic<std::size_t> g_lastSize{0};
std::atomic<std::size_t> g_largestSize{0};
// Signed, because a block allocated before a reset may be freed after it: one such free takes the
// count from 0 to -1.
std::atomic<std::int64_t> g_liveBlocks{0};

// Counts the allocation and tells whether it is the one that must fail.
bool CountAndDecideFailure(std::size_t size) {
    // Both sizes are recorded before the failure is decided, so a refused request shows up in them
    // as well, with the size the caller asked for and not the rounded one.
    g_lastSize.store(size, std::memory_order_relaxed);
    std::size_t largest = g_largestSize.load(std::memory_order_relaxed);
    // A failed exchange reloads largest with the current value, so the loop ends as soon as
    // another thread has stored a size at least as big.
    while (size > largest &&
           !g_largestSize.compare_exchange_weak(largest, size, std::memory_order_relaxed)) {
    }
    // fetch_add returns the old count, hence the + 1. With 3 set to fail, the third call reads 2,
    // gets number 3 and fails; the fourth gets 4 and goes through.
    const std::uint64_t number = g_allocations.fetch_add(1, std::memory_order_relaxed) + 1;
    return number == g_failingAllocation.load(std::memory_order_relaxed);
}

void *Counted(void *memory) {
    // A null from malloc or aligned_alloc is no block, so it must not raise the live count.
    if (memory != nullptr) g_liveBlocks.fetch_add(1, std::memory_order_relaxed);
    return memory;
}

void Free(void *memory) {
    // Deleting null is legal and frees nothing; counting it would make the balance too low.
    if (memory != nullptr) g_liveBlocks.fetch_sub(1, std::memory_order_relaxed);
    std::free(memory);
}

void *Allocate(std::size_t size) {
    if (CountAndDecideFailure(size)) return nullptr;
    // malloc(0) may return null, which the callers would take for a failure, while operator new
    // has to give a real pointer for size 0.
    return Counted(std::malloc(size == 0 ? 1 : size));
}

// aligned_alloc wants a size that is a multiple of the alignment.
void *AllocateAligned(std::size_t size, std::align_val_t alignment) {
    if (CountAndDecideFailure(size)) return nullptr;
    const auto align = static_cast<std::size_t>(alignment);
    // Rounds up to the next multiple: 100 bytes at alignment 64 give 163 / 64 = 2 units, so 128
    // bytes. Size 0 takes one whole unit.
    const std::size_t rounded = size == 0 ? align : (size + align - 1) / align * align;
    return Counted(std::aligned_alloc(align, rounded));
}

void *AllocateOrThrow(std::size_t size) {
    void *memory = Allocate(size);
    // A chosen failure and a real shortage of memory both arrive here as null and look the same to
    // the caller.
    if (memory == nullptr) throw std::bad_alloc();
    return memory;
}

void *AllocateAlignedOrThrow(std::size_t size, std::align_val_t alignment) {
    void *memory = AllocateAligned(size, alignment);
    if (memory == nullptr) throw std::bad_alloc();
    return memory;
}

}  // namespace

// The stores are separate steps, so call this while no other thread allocates. The last size is
// not cleared and may still describe an earlier allocation.
void FailAllocation(std::uint64_t nth) {
    g_allocations.store(0, std::memory_order_relaxed);
    g_liveBlocks.store(0, std::memory_order_relaxed);
    g_largestSize.store(0, std::memory_order_relaxed);
    g_failingAllocation.store(nth, std::memory_order_relaxed);
}

void Reset() {
    FailAllocation(0);
}

std::uint64_t Allocations() {
    return g_allocations.load(std::memory_order_relaxed);
}

std::int64_t LiveBlocks() {
    return g_liveBlocks.load(std::memory_order_relaxed);
}

std::size_t LastAllocationSize() {
    return g_lastSize.load(std::memory_order_relaxed);
}

std::size_t LargestAllocationSize() {
    return g_largestSize.load(std::memory_order_relaxed);
}

}  // namespace allochook

using allochook::Allocate;
using allochook::AllocateAligned;
using allochook::AllocateAlignedOrThrow;
using allochook::AllocateOrThrow;
using allochook::Free;

HOOK_VISIBLE void *operator new(std::size_t size) {
    return AllocateOrThrow(size);
}
HOOK_VISIBLE void *operator new[](std::size_t size) {
    return AllocateOrThrow(size);
}
// The nothrow forms use the null-returning helpers directly, so a chosen failure raises no
// exception on the way.
HOOK_VISIBLE void *operator new(std::size_t size, const std::nothrow_t &) noexcept {
    return Allocate(size);
}
HOOK_VISIBLE void *operator new[](std::size_t size, const std::nothrow_t &) noexcept {
    return Allocate(size);
}
HOOK_VISIBLE void *operator new(std::size_t size, std::align_val_t alignment) {
    return AllocateAlignedOrThrow(size, alignment);
}
HOOK_VISIBLE void *operator new[](std::size_t size, std::align_val_t alignment) {
    return AllocateAlignedOrThrow(size, alignment);
}
HOOK_VISIBLE void *operator new(std::size_t size, std::align_val_t alignment,
                                const std::nothrow_t &) noexcept {
    return AllocateAligned(size, alignment);
}
HOOK_VISIBLE void *operator new[](std::size_t size, std::align_val_t alignment,
                                  const std::nothrow_t &) noexcept {
    return AllocateAligned(size, alignment);
}

// free takes blocks from malloc and aligned_alloc alike, so the delete forms can ignore the size
// and alignment they are given.
HOOK_VISIBLE void operator delete(void *memory) noexcept {
    Free(memory);
}
HOOK_VISIBLE void operator delete[](void *memory) noexcept {
    Free(memory);
}
HOOK_VISIBLE void operator delete(void *memory, std::size_t) noexcept {
    Free(memory);
}
HOOK_VISIBLE void operator delete[](void *memory, std::size_t) noexcept {
    Free(memory);
}
// The language calls the nothrow deletes when a constructor throws inside a nothrow new
// expression; without them that block would miss the live count.
HOOK_VISIBLE void operator delete(void *memory, const std::nothrow_t &) noexcept {
    Free(memory);
}
HOOK_VISIBLE void operator delete[](void *memory, const std::nothrow_t &) noexcept {
    Free(memory);
}
HOOK_VISIBLE void operator delete(void *memory, std::align_val_t) noexcept {
    Free(memory);
}
HOOK_VISIBLE void operator delete[](void *memory, std::align_val_t) noexcept {
    Free(memory);
}
HOOK_VISIBLE void operator delete(void *memory, std::size_t, std::align_val_t) noexcept {
    Free(memory);
}
HOOK_VISIBLE void operator delete[](void *memory, std::size_t, std::align_val_t) noexcept {
    Free(memory);
}
HOOK_VISIBLE void operator delete(void *memory, std::align_val_t, const std::nothrow_t &) noexcept {
    Free(memory);
}
HOOK_VISIBLE void operator delete[](void *memory, std::align_val_t,
                                    const std::nothrow_t &) noexcept {
    Free(memory);
}

// Replaces the C heap functions of the program. While armed, every call is counted; blocks are
// counted only then, so LiveBlocks shows what the armed calls left behind.
#include "MallocHook.h"

#include <atomic>
#include <cstddef>

// Exports the replacements even in a build that hides its symbols by default, so that calls from
// shared libraries bind to them too.
#define HOOK_VISIBLE __attribute__((visibility("default")))

extern "C" {
// The C library's own entry points. Forwarding to malloc or free by name would come back into the
// replacements and recurse without end.
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *block, std::size_t size);
void __libc_free(void *block);
}

namespace mallochook {
namespace {

// Atomics with constant initial values are ready before any constructor runs, which matters
// because malloc may be called that early.
std::atomic<bool> g_armed{false};
std::atomic<std::uint64_t> g_allocations{0};
std::atomic<std::uint64_t> g_failingAllocation{0};
std::atomic<std::int64_t> g_liveBlocks{0};

// Counts an allocation and tells whether it must fail.
bool CountAndDecideFailure() {
    if (!g_armed.load(std::memory_order_relaxed)) return false;
    // fetch_add returns the value before the addition, so 1 is added to number the calls from 1. A
    // failing number of 0 therefore matches none.
    const std::uint64_t number = g_allocations.fetch_add(1, std::memory_order_relaxed) + 1;
    return number == g_failingAllocation.load(std::memory_order_relaxed);
}

// A block made before arming and freed while armed still counts as -1, so the balance can fall
// below zero.
void CountBlocks(std::int64_t change) {
    if (g_armed.load(std::memory_order_relaxed)) {
        g_liveBlocks.fetch_add(change, std::memory_order_relaxed);
    }
}

}  // namespace

void FailAllocation(std::uint64_t nth) {
    g_allocations.store(0, std::memory_order_relaxed);
    g_liveBlocks.store(0, std::memory_order_relaxed);
    g_failingAllocation.store(nth, std::memory_order_relaxed);
    // Armed last, after the counters are reset, so the calls of this thread start from fresh
    // numbers.
    g_armed.store(true, std::memory_order_relaxed);
}

void Disarm() {
    // The counters keep their values and can still be read after disarming.
    g_armed.store(false, std::memory_order_relaxed);
}

std::uint64_t Allocations() {
    return g_allocations.load(std::memory_order_relaxed);
}

std::int64_t LiveBlocks() {
    return g_liveBlocks.load(std::memory_order_relaxed);
}

}  // namespace mallochook

using mallochook::CountAndDecideFailure;
using mallochook::CountBlocks;

extern "C" {

HOOK_VISIBLE void *malloc(std::size_t size) noexcept {
    if (CountAndDecideFailure()) return nullptr;
    void *block = __libc_malloc(size);
    if (block != nullptr) CountBlocks(1);
    return block;
}

HOOK_VISIBLE void *calloc(std::size_t count, std::size_t size) noexcept {
    if (CountAndDecideFailure()) return nullptr;
    void *block = __libc_calloc(count, size);
    if (block != nullptr) CountBlocks(1);
    return block;
}

HOOK_VISIBLE void *realloc(void *block, std::size_t size) noexcept {
    // Refused before the C library is called, so the old block stays valid and still counts as
    // live, as realloc promises.
    if (CountAndDecideFailure()) return nullptr;
    void *moved = __libc_realloc(block, size);
    // A null block makes realloc an allocation (+1), and size 0 on a block frees it (-1). Any
    // other resize replaces one block by one, so the balance stays.
    if (block == nullptr && moved != nullptr) CountBlocks(1);
    if (block != nullptr && size == 0) CountBlocks(-1);
    return moved;
}

HOOK_VISIBLE void free(void *block) noexcept {
    if (block != nullptr) CountBlocks(-1);
    __libc_free(block);
}

}  // extern "C"

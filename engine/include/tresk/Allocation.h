// The one place where the engine takes memory and gives it back: every block goes through the
// global operator new in its nothrow form and back through operator delete, so that a program
// that replaces those operators sees, and can refuse, each allocation of the engine.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace tresk_memory {

// `bytes` bytes, or null when there is no memory.
inline void *Allocate(std::size_t bytes) noexcept {
    return ::operator new(bytes, std::nothrow);
}

inline void Release(void *memory) noexcept {
    ::operator delete(memory);
}

// `count` elements of a trivial type, uninitialised, or null.
template <typename T>
T *AllocateArray(std::size_t count) noexcept {
    return static_cast<T *>(Allocate(count * sizeof(T)));
}

// An object made in memory of its own, or null when there is no memory.
template <typename T, typename... Arguments>
T *Create(Arguments &&...arguments) noexcept {
    void *memory = Allocate(sizeof(T));
    return memory == nullptr ? nullptr : new (memory) T(std::forward<Arguments>(arguments)...);
}

template <typename T>
void Destroy(T *object) noexcept {
    if (object == nullptr) return;
    object->~T();
    Release(object);
}

}  // namespace tresk_memory

// IData: the engine's growable array of small plain elements, grown in whole granules, with a
// cursor, and optionally releasing what its elements own when they are removed.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include <tresk/Allocation.h>

template <typename T>
class IData {
    static_assert(std::is_trivially_copyable_v<T>, "elements are moved with memcpy");

public:
    static constexpr std::int32_t kGranule = 256;
    static constexpr std::int32_t kOutOfMemory = 14;      // ERROR_OUTOFMEMORY
    static constexpr std::int32_t kInvalidArgument = 87;  // ERROR_INVALID_PARAMETER

    explicit IData(void (*Release)(T) = nullptr, std::int32_t OwnsItems = 0)
        : m_release(Release), m_ownsItems(OwnsItems) {}
    ~IData() { RemoveAll(); }
    IData(const IData &) = delete;
    IData &operator=(const IData &) = delete;

    std::int32_t Reserve(std::int32_t NewCount);

    std::int32_t Add(T Item) {
        if (Reserve(m_count + 1) == -1) return -1;
        m_items[m_count] = Item;
        return ++m_count;
    }

    T GetCurrent() {
        m_lastError = 0;
        if (m_count < 0 || m_current < 0 || m_current >= m_count) {
            m_lastError = kInvalidArgument;
            return T();
        }
        return m_items[m_current];
    }

    std::int32_t MoveNext() {
        if (m_current < 0) {
            m_lastError = kInvalidArgument;
            return -1;
        }
        if (m_current >= m_count - 1) return 0;
        ++m_current;
        return 1;
    }

    std::int32_t Truncate(std::int32_t NewCount) {
        if (NewCount < m_count) return Reserve(NewCount);
        m_lastError = 0;
        return m_count;
    }

    void RemoveAll() { Reserve(0); }

    // Elements the storage holds without growing.
    std::int64_t Capacity() const { return static_cast<std::int64_t>(m_blocks) * m_growBy; }

    void (*m_release)(T) = nullptr;  // releases what one element owns
    T (*m_create)() = nullptr;       // supplies a value for an inserted zero element; unused here
    T *m_items = nullptr;
    std::int32_t m_count = 0;
    std::int32_t m_growBy = kGranule;
    std::int32_t m_blocks = 0;
    std::int32_t m_current = -1;
    std::int32_t m_lastError = 0;
    std::int32_t m_ownsItems = 0;

private:
    std::int32_t m_room = 0;  // granules the storage has room for, m_blocks or more

    std::int32_t GranulesFor(std::int32_t count) const {
        return static_cast<std::int32_t>((static_cast<std::int64_t>(count) + m_growBy - 1) /
                                         m_growBy);
    }
    std::int32_t Grow(std::int32_t NewCount);
    std::int32_t Shrink(std::int32_t NewCount);
    bool Resize(std::int32_t Blocks);
    bool Move(std::int32_t Room);
};

// Resizes the storage for NewCount elements. Growing keeps the count; shrinking below the count
// releases the dropped elements from the last one down.
template <typename T>
std::int32_t IData<T>::Reserve(std::int32_t NewCount) {
    m_lastError = 0;
    if (NewCount < 0) {
        m_lastError = kInvalidArgument;
        return -1;
    }
    if (NewCount == Capacity()) return m_count;
    return NewCount > Capacity() ? Grow(NewCount) : Shrink(NewCount);
}

template <typename T>
std::int32_t IData<T>::Grow(std::int32_t NewCount) {
    if (!Resize(GranulesFor(NewCount))) return -1;
    return m_count;
}

template <typename T>
std::int32_t IData<T>::Shrink(std::int32_t NewCount) {
    if (m_ownsItems && m_release != nullptr) {
        for (std::int32_t i = m_count - 1; i >= NewCount; --i) {
            if (m_items[i] == T()) continue;
            m_release(m_items[i]);
            m_items[i] = T();
        }
    }
    if (NewCount < m_count) {
        m_count = NewCount;
        if (m_current >= NewCount) m_current = NewCount - 1;
    }
    if (NewCount == 0) {
        tresk_memory::Release(m_items);
        m_items = nullptr;
        m_count = 0;
        m_blocks = 0;
        m_room = 0;
        m_current = -1;
        return 0;
    }
    if (GranulesFor(NewCount) >= m_blocks) return m_count;
    if (!Resize(GranulesFor(NewCount))) return -1;
    return m_count;
}

// Sets the storage to `Blocks` granules; new slots are zero. On failure nothing changes. Growth
// past the room takes room for twice the granules held, where there is memory for it, so that a
// long run of additions copies each element a bounded number of times.
template <typename T>
bool IData<T>::Resize(std::int32_t Blocks) {
    const std::int32_t doubled = m_blocks < INT32_MAX / 2 / m_growBy ? 2 * m_blocks : 0;
    const bool moved = Blocks > m_room    ? (doubled > Blocks && Move(doubled)) || Move(Blocks)
                       : Blocks < m_blocks ? Move(Blocks)
                                           : true;
    if (!moved) {
        m_lastError = kOutOfMemory;
        return false;
    }
    const auto capacity = static_cast<std::size_t>(Blocks) * static_cast<std::size_t>(m_growBy);
    if (static_cast<std::size_t>(m_count) < capacity) {
        std::memset(static_cast<void *>(m_items + m_count), 0, (capacity - m_count) * sizeof(T));
    }
    m_blocks = Blocks;
    return true;
}

// Moves the elements in use to new storage of `Room` granules; false when there is no memory.
template <typename T>
bool IData<T>::Move(std::int32_t Room) {
    const std::size_t capacity = static_cast<std::size_t>(Room) * static_cast<std::size_t>(m_growBy);
    T *items = tresk_memory::AllocateArray<T>(capacity);
    if (items == nullptr) return false;
    if (m_items != nullptr) {
        const std::size_t kept = static_cast<std::size_t>(m_count) < capacity ? m_count : capacity;
        std::memcpy(static_cast<void *>(items), m_items, kept * sizeof(T));
        tresk_memory::Release(m_items);
    }
    m_items = items;
    m_room = Room;
    return true;
}

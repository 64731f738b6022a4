#pragma once
// A counted array whose storage is fixed when it is set up: a block the owner hands
// over, or one taken from the system heap (then freed by the array). Nothing grows
// afterwards; an operation that needs more room is refused. Reads past the count give
// the owner's none element, so callers index without testing first.
//
// Indexes are signed 32-bit because callers pass -1 for "none": every write tests both
// bounds, so a negative index is refused rather than written before the block.
#include "platform/Assert.h"
#include "source/system/SystemHeap.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

// The caller's block, or one taken from the system heap (then *owns is set); null when
// the heap has none to give.
inline void* TakeContainerBlock(void* buffer, std::uint64_t bytes, std::uint8_t* owns) {
    if (buffer != nullptr) return buffer;
    buffer = SystemHeapAllocAligned(16, bytes);
    if (buffer != nullptr) *owns = 1;
    return buffer;
}

template <typename T>
class FixedArray {
    static_assert(std::is_trivially_copyable_v<T>, "the block is zeroed and moved bytewise");

public:
    explicit FixedArray(const T& none = T{}) : m_none(none) {}
    ~FixedArray() { Release(); }
    FixedArray(const FixedArray&) = delete;
    FixedArray& operator=(const FixedArray&) = delete;

    // Over the caller's buffer when one is given, else a block of the system heap. A
    // block the array already owns is released once the new one is had; a refusal
    // leaves the array as it was.
    bool Init(std::int32_t capacity, const T& none, T* buffer = nullptr) {
        if (capacity < 1) return false;
        std::uint8_t owns = 0;
        buffer = static_cast<T*>(TakeContainerBlock(buffer, sizeof(T) * static_cast<std::uint64_t>(capacity), &owns));
        if (buffer == nullptr) return false;
        Release();
        m_owns = owns;
        std::memset(static_cast<void*>(buffer), 0, sizeof(T) * static_cast<std::size_t>(capacity));
        m_data = buffer;
        m_capacity = capacity;
        m_count = 0;
        m_none = none;
        return true;
    }
    void Release() {
        if (m_owns != 0 && m_data != nullptr) SystemHeapFree(m_data);
        m_data = nullptr;
        m_capacity = 0;
        m_count = 0;
        m_owns = 0;
    }

    bool Add(const T& element) {
        if (m_count >= m_capacity) return false;
        m_data[m_count++] = element;
        return true;
    }
    // Inside the count the later elements move up; past it the element lands at the
    // index and the slots in between keep what the block held. Answers the count.
    std::int32_t Insert(std::int32_t index, const T& element) {
        if (IsFull() || index < 0 || index >= m_capacity) return m_count;
        if (index <= m_count) {
            std::memmove(static_cast<void*>(m_data + index + 1), m_data + index,
                         sizeof(T) * static_cast<std::size_t>(m_count - index));
            m_data[index] = element;
            return ++m_count;
        }
        m_data[index] = element;
        m_count = index + 1;
        return m_count;
    }
    void Set(std::int32_t index, const T& element) {
        if (index < 0 || index >= m_capacity) return;
        m_data[index] = element;
        if (m_count < index + 1) m_count = index + 1;
    }
    T Get(std::int32_t index) const { return IsValidIndex(index) ? m_data[index] : m_none; }
    // Outside the capacity this addresses element 0 (the none element without a block).
    T& operator[](std::int32_t index) { return *Address(index); }
    const T& operator[](std::int32_t index) const { return *const_cast<FixedArray*>(this)->Address(index); }

    std::int32_t Find(const T& key) const {
        for (std::int32_t i = 0; i < m_count; ++i) {
            if (m_data[i] == key) return i;
        }
        return -1;
    }
    bool Contains(const T& key) const { return Find(key) >= 0; }
    // A full array answers true without storing: the element counts as "taken care of".
    bool AddUnique(const T& key) {
        if (Contains(key)) return false;
        Add(key);
        return true;
    }
    bool RemoveAt(std::int32_t index) {
        if (index < 0 || index >= m_count) return false;
        if (index + 1 < m_count) {
            std::memmove(static_cast<void*>(m_data + index), m_data + index + 1,
                         sizeof(T) * static_cast<std::size_t>(m_count - index - 1));
        }
        --m_count;
        return true;
    }
    bool Remove(const T& key) { return RemoveAt(Find(key)); }
    T PopFront()
        requires std::is_integral_v<T>
    {
        if (m_count == 0) return static_cast<T>(-1);
        const T front = m_data[0];
        RemoveAt(0);
        return front;
    }

    void Clear() { Clear(m_none); }
    void Clear(const T& value) {
        for (std::int32_t i = 0; i < m_capacity; ++i) m_data[i] = value;
        m_count = 0;
    }
    void Assign(const FixedArray& other) {
        if (m_data == nullptr) return;
        std::memset(static_cast<void*>(m_data), 0, sizeof(T) * static_cast<std::size_t>(m_capacity));
        const std::int32_t n = other.m_count < m_capacity ? other.m_count : m_capacity;
        if (n > 0) std::memcpy(static_cast<void*>(m_data), other.m_data, sizeof(T) * static_cast<std::size_t>(n));
        m_count = n;
    }

    bool IsEmpty() const { return m_count == 0; }
    bool IsFull() const { return m_count == m_capacity; }
    bool IsValidIndex(std::int32_t index) const { return index >= 0 && index < m_count; }
    std::int32_t GetCount() const { return m_count; }
    std::int32_t GetCapacity() const { return m_capacity; }
    bool OwnsBlock() const { return m_owns != 0; }
    const T& GetNone() const { return m_none; }
    T* GetData() { return m_data; }
    const T* GetData() const { return m_data; }

private:
    T* Address(std::int32_t index) {
        if (m_data == nullptr) return &m_none;
        return index >= 0 && index < m_capacity ? m_data + index : m_data;
    }

    T* m_data = nullptr;
    std::int32_t m_capacity = 0;
    std::int32_t m_count = 0;
    std::uint8_t m_owns = 0;
    T m_none;
};

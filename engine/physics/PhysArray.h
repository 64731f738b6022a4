/*
 * Holds trivially copyable elements in one contiguous block, and pointers in a ring of slots. Both
 * start without storage, take 64 slots on the first push and double when full. Operations that may
 * allocate answer false on failure and keep the old block, so their result must be checked. Each
 * container frees its own block through the allocator it holds at that moment.
 */
#pragma once
// Growable arrays and a ring queue of the physics: storage through the owner's physics
// allocator, doubling, and a failed growth changes nothing.
#include <cstdint>
#include <type_traits>

#include "engine/physics/PhysMemory.h"

namespace fzgl {

template <typename T>
class CPhysArray {
    static_assert(std::is_trivially_copyable_v<T>, "elements are moved as bytes");

public:
    explicit CPhysArray(IMemoryAllocator* allocator = nullptr) : m_allocator(allocator) {}
    ~CPhysArray() { Free(); }
    // A copy would hold the same block, and both destructors would free it.
    CPhysArray(const CPhysArray&) = delete;
    CPhysArray& operator=(const CPhysArray&) = delete;

    // To be called before the first allocation: a block already held would later be resized and
    // freed through the new allocator.
    void SetAllocator(IMemoryAllocator* allocator) { m_allocator = allocator; }

    // Sets the capacity to exactly n, which may also shrink it; elements past n are then dropped.
    // Zero is refused, as is an n whose size in bytes would overflow 64 bits.
    bool Reserve(uint64_t n) {
        if (n == 0 || n > UINT64_MAX / sizeof(T)) return false;
        T* items = static_cast<T*>(PhysRealloc(m_allocator, m_items, n * sizeof(T)));
        if (items == nullptr) return false;
        m_items = items;
        m_capacity = n;
        if (m_count > n) m_count = n;
        return true;
    }
    bool EnsureRoom() {
        if (m_count > m_capacity) return false;
        if (m_count == m_capacity) return Reserve(m_capacity == 0 ? 64 : m_capacity * 2);
        return true;
    }
    bool PushBack(const T& value) {
        if (!EnsureRoom()) return false;
        m_items[m_count++] = value;
        return true;
    }
    // Grows to exactly n without doubling, and elements past the old count are left unset.
    // Shrinking keeps the storage. Resize(0) succeeds even on an empty array, because it never
    // reaches Reserve.
    bool Resize(uint64_t n) {
        if (m_capacity < n && !Reserve(n)) return false;
        m_count = n;
        return true;
    }
    bool Resize(uint64_t n, const T& fill) {
        if (m_capacity < n && !Reserve(n)) return false;
        for (uint64_t i = m_count; i < n; ++i) m_items[i] = fill;
        m_count = n;
        return true;
    }
    void Free() {
        PhysFree(m_allocator, m_items);
        m_items = nullptr;
        m_count = m_capacity = 0;
    }

    // Trades storage with another array of the same allocator.
    void Swap(CPhysArray& other) {
        const uint64_t count = m_count, capacity = m_capacity;
        T* items = m_items;
        m_count = other.m_count;
        m_capacity = other.m_capacity;
        m_items = other.m_items;
        other.m_count = count;
        other.m_capacity = capacity;
        other.m_items = items;
    }

    uint64_t Count() const { return m_count; }
    uint64_t Capacity() const { return m_capacity; }
    T* Data() { return m_items; }
    T& operator[](uint64_t i) { return m_items[i]; }
    const T& operator[](uint64_t i) const { return m_items[i]; }

private:
    uint64_t m_count = 0;
    uint64_t m_capacity = 0;
    T* m_items = nullptr;
    IMemoryAllocator* m_allocator;
};

// First in, first out over pointers. Head and tail only grow; a position's element sits
// at position modulo capacity.
template <typename T>
class CPhysRingQueue {
public:
    explicit CPhysRingQueue(IMemoryAllocator* allocator = nullptr) : m_allocator(allocator) {}
    ~CPhysRingQueue() { Free(); }
    CPhysRingQueue(const CPhysRingQueue&) = delete;
    CPhysRingQueue& operator=(const CPhysRingQueue&) = delete;

    // Moves the elements in order to the middle of the new ring. Positions are taken modulo the
    // capacity, so head and tail must be set anew with it. Growing from 64 full slots to 128 gives
    // start 32, head 160 and tail 224, which are slots 32 and 96.
    bool Reserve(uint64_t n) {
        if (m_capacity >= n) return true;
        T** items = static_cast<T**>(PhysAlloc(m_allocator, n * sizeof(T*)));
        if (items == nullptr) return false;
        if (m_capacity == 0) {
            m_head = m_tail = n + n / 2;
        } else {
            const uint64_t start = n / 2 - m_count / 2;
            for (uint64_t i = 0; i < m_count; ++i) items[start + i] = m_items[(m_head + i) % m_capacity];
            PhysFree(m_allocator, m_items);
            m_head = start + n;
            m_tail = m_head + m_count;
        }
        m_items = items;
        m_capacity = n;
        return true;
    }
    bool PushBack(T* value) {
        if (m_count == m_capacity && !Reserve(m_capacity == 0 ? 64 : m_capacity * 2)) return false;
        m_items[m_tail % m_capacity] = value;
        ++m_tail;
        ++m_count;
        return true;
    }
    void PopFront() {
        if (m_count == 0) return;
        ++m_head;
        --m_count;
    }
    // The empty test also prevents a modulo by zero before the first allocation. A stored null
    // looks the same as an empty queue, so use Count to tell them apart.
    T* Front() const { return m_count == 0 ? nullptr : m_items[m_head % m_capacity]; }
    // Releases the slots but not the objects they point to, which the queue doesn't own.
    void Free() {
        PhysFree(m_allocator, m_items);
        m_items = nullptr;
        m_count = m_capacity = m_head = m_tail = 0;
    }
    uint64_t Count() const { return m_count; }
    uint64_t Capacity() const { return m_capacity; }

private:
    uint64_t m_count = 0;
    uint64_t m_capacity = 0;
    T** m_items = nullptr;
    uint64_t m_head = 0;
    uint64_t m_tail = 0;
    IMemoryAllocator* m_allocator;
};

}  // namespace fzgl

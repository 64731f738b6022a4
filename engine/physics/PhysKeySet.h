#pragma once
// An open-addressing set of 64-bit keys with one byte of value each: linear probing
// from key modulo capacity, backward-shift deletion, key 0 kept in a flag. Keys and
// values share one block.
#include <cstdint>

namespace fzgl {

class IMemoryAllocator;

class CPhysKeySet {
public:
    struct S_FIND {
        uint64_t slot;
        bool found;
        bool full;
    };

    explicit CPhysKeySet(IMemoryAllocator* allocator = nullptr) : m_allocator(allocator) {}
    ~CPhysKeySet() { Rehash(0); }
    CPhysKeySet(const CPhysKeySet&) = delete;
    CPhysKeySet& operator=(const CPhysKeySet&) = delete;

    void SetAllocator(IMemoryAllocator* allocator) { m_allocator = allocator; }

    bool Rehash(uint64_t slots);
    bool Insert(uint64_t key);
    // No growth; 1 stored, 0 present or full. The key's value byte goes to *outValue.
    int InsertWithValue(uint64_t key, uint8_t value, uint8_t** outValue);
    S_FIND Find(uint64_t key) const;
    bool Contains(uint64_t key) const;
    uint8_t* FindValue(uint64_t key);
    bool Remove(uint64_t key, uint8_t* outValue = nullptr);
    void RemoveAt(uint64_t slot);
    void Clear();
    bool IsFull() const { return m_count + 1 == m_capacity; }

    uint64_t Capacity() const { return m_capacity; }
    uint64_t Count() const { return m_count; }
    bool HasZeroKey() const { return m_zeroPresent != 0; }
    // Slot contents, for walking every key (0 = empty).
    uint64_t KeyAt(uint64_t slot) const { return m_keys[slot]; }

private:
    uint64_t m_capacity = 0;
    uint64_t m_count = 0;
    uint8_t m_zeroPresent = 0;
    uint8_t m_zeroValue = 0;
    uint64_t* m_keys = nullptr;
    uint8_t* m_values = nullptr;
    IMemoryAllocator* m_allocator;
};

}  // namespace fzgl

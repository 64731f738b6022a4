/*
 * Open-addressing hash set of 64-bit keys with one byte of value each, probed linearly from key
 * modulo capacity. Slot value 0 means empty, so key 0 lives outside the table in its own flag and
 * value, though it counts in m_count. Lookups stop at the first empty slot, and removal therefore
 * closes gaps instead of leaving markers.
 */
#include "engine/physics/PhysKeySet.h"

#include <cstring>

#include "engine/physics/PhysMemory.h"

namespace fzgl {

namespace {

// Rounds the slots up to a multiple of 4: 75 slots take 76 keys, so the value bytes begin at
// offset 608.
uint64_t KeySetKeyBytes(uint64_t slots) { return ((slots + 3) / 4) * 4 * sizeof(uint64_t); }

// Is slot h cyclically inside (i, j]?
bool KeySetHomeBetween(uint64_t h, uint64_t i, uint64_t j) {
    // With i 73 and j 1 the range wraps, so a home of 74 or 0 lies inside and 73 does not.
    if (i <= j) return i < h && h <= j;
    return i < h || h <= j;
}

}  // namespace

bool CPhysKeySet::Rehash(uint64_t slots) {
    // The table doesn't shrink: a smaller nonzero request changes nothing, and 0 frees the block.
    if (slots <= m_capacity) {
        if (slots == 0) {
            PhysFree(m_allocator, m_keys);
            m_keys = nullptr;
            m_values = nullptr;
            m_capacity = m_count = 0;
            m_zeroPresent = m_zeroValue = 0;
        }
        return true;
    }
    const uint64_t capacity = slots + 11;
    const uint64_t keyBytes = KeySetKeyBytes(capacity);
    void* block = PhysAlloc(m_allocator, keyBytes + capacity);
    if (block == nullptr) return false;
    std::memset(block, 0, keyBytes + capacity);
    uint64_t* keys = static_cast<uint64_t*>(block);
    uint8_t* values = static_cast<uint8_t*>(block) + keyBytes;
    for (uint64_t s = 0; s < m_capacity; ++s) {
        const uint64_t key = m_keys[s];
        if (key == 0) continue;
        // A key's home depends on the capacity, so entries are probed in afresh rather than copied
        // slot by slot.
        uint64_t t = key % capacity;
        while (keys[t] != 0) t = (t + 1) % capacity;
        keys[t] = key;
        values[t] = m_values[s];
    }
    PhysFree(m_allocator, m_keys);
    m_keys = keys;
    m_values = values;
    m_capacity = capacity;
    return true;
}

bool CPhysKeySet::Insert(uint64_t key) {
    if (m_capacity == 0 || m_count == 0) {
        if (!Rehash(64)) return false;
    } else if (m_count + 1 == m_capacity) {
        // The first table has 64 + 11 = 75 slots; at 74 entries this asks for 148 and gets 159.
        if (!Rehash(m_count * 2)) return false;
    }
    if (key == 0) {
        if (!m_zeroPresent) ++m_count;
        m_zeroPresent = 1;
        return true;
    }
    if (m_count >= m_capacity) return true;
    const S_FIND at = Find(key);
    if (at.found || at.full) return true;
    m_keys[at.slot] = key;
    m_values[at.slot] = 0;
    ++m_count;
    return true;
}

// Returns 1 only for a new key; an existing one keeps its value. This path does not grow the
// table, and a pointer given out for a nonzero key is stale after a reallocation or a removal that
// shifts entries.
int CPhysKeySet::InsertWithValue(uint64_t key, uint8_t value, uint8_t** outValue) {
    if (key == 0) {
        if (outValue) *outValue = &m_zeroValue;
        if (m_zeroPresent) return 0;
        m_zeroPresent = 1;
        m_zeroValue = value;
        ++m_count;
        return 1;
    }
    if (m_capacity == 0 || m_count >= m_capacity) return 0;
    const S_FIND at = Find(key);
    if (at.full) return 0;
    if (outValue) *outValue = &m_values[at.slot];
    if (at.found) return 0;
    m_keys[at.slot] = key;
    m_values[at.slot] = value;
    ++m_count;
    return 1;
}

CPhysKeySet::S_FIND CPhysKeySet::Find(uint64_t key) const {
    if (m_capacity == 0) return {0, false, true};
    uint64_t s = key % m_capacity;
    // The bound ends the search when no slot is empty.
    for (uint64_t n = 0; n < m_capacity; ++n) {
        if (m_keys[s] == key) return {s, true, false};
        if (m_keys[s] == 0) return {s, false, false};
        s = (s + 1) % m_capacity;
    }
    return {0, false, true};
}

bool CPhysKeySet::Contains(uint64_t key) const {
    if (key == 0) return m_zeroPresent != 0;
    return Find(key).found;
}

uint8_t* CPhysKeySet::FindValue(uint64_t key) {
    if (key == 0) return m_zeroPresent ? &m_zeroValue : nullptr;
    const S_FIND at = Find(key);
    return at.found ? &m_values[at.slot] : nullptr;
}

bool CPhysKeySet::Remove(uint64_t key, uint8_t* outValue) {
    if (key == 0) {
        if (!m_zeroPresent) return false;
        if (outValue) *outValue = m_zeroValue;
        m_zeroPresent = 0;
        --m_count;
        return true;
    }
    const S_FIND at = Find(key);
    if (!at.found) return false;
    if (outValue) *outValue = m_values[at.slot];
    RemoveAt(at.slot);
    return true;
}

void CPhysKeySet::RemoveAt(uint64_t slot) {
    uint64_t i = slot;
    uint64_t j = slot;
    for (;;) {
        j = (j + 1) % m_capacity;
        if (m_keys[j] == 0 || j == slot) break;
        const uint64_t home = m_keys[j] % m_capacity;
        // An entry whose home lies after the gap is still reachable and stays. Otherwise it fills
        // the gap and leaves a new one: with two keys of home 5 in slots 5 and 6, removing the
        // first moves the second to 5 and empties 6.
        if (KeySetHomeBetween(home, i, j)) continue;
        m_keys[i] = m_keys[j];
        m_values[i] = m_values[j];
        i = j;
    }
    m_keys[i] = 0;
    m_values[i] = 0;
    --m_count;
}

void CPhysKeySet::Clear() {
    // Keeps the block for reuse; zeroed keys alone make the slots empty, and inserting writes the
    // value anew.
    if (m_keys != nullptr) std::memset(m_keys, 0, sizeof(uint64_t) * m_capacity);
    m_count = 0;
    m_zeroPresent = 0;
}

}  // namespace fzgl

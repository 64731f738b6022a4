/*
 * Holds packed slot and priority entries in a fixed array that the caller lends or the system heap
 * supplies. Init has to give the list storage before AddUnique can take anything; without it,
 * lookups report nothing found. AddUnique places an entry at its sorted position, and that order
 * is what lets CanAdmit judge a newcomer by the last entry alone. Release returns the list to its
 * state without storage.
 */
#include "game/battle/ai/army/AlgUnitList.h"

#include "source/system/SystemHeap.h"

void CAlgUnitList::Init(std::int32_t capacity, std::uint32_t* storage) {
    if (capacity < 1) return;
    Release();
    if (storage != nullptr) {
        m_data = storage;
        m_ownsStorage = false;
    } else {
        m_data = static_cast<std::uint32_t*>(SystemHeapAllocAligned(16, static_cast<std::uint32_t>(capacity) * 4u));
        m_ownsStorage = m_data != nullptr;
        // After a failed allocation the list stays as Release left it: no storage, capacity 0,
        // count 0.
        if (m_data == nullptr) return;
    }
    m_capacity = capacity;
    for (std::int32_t i = 0; i < capacity; ++i) m_data[i] = kFallback;
    m_count = 0;
    m_fallback = kFallback;
}

void CAlgUnitList::Release() {
    if (m_ownsStorage && m_data != nullptr) SystemHeapFree(m_data);
    m_data = nullptr;
    m_ownsStorage = false;
    m_capacity = 0;
    m_count = 0;
}

std::int32_t CAlgUnitList::IndexOf(std::uint32_t slot) const {
    if (m_data == nullptr) return -1;
    for (std::int32_t i = 0; i < m_count; ++i) {
        if ((m_data[i] & 0xFFFFu) == (slot & 0xFFFFu)) return i;
    }
    return -1;
}

bool CAlgUnitList::AddUnique(std::uint32_t slot, std::int8_t priority) {
    if (m_data == nullptr) return false;
    // A slot already listed keeps its old priority; a new one takes effect only after Remove.
    if (Contains(slot)) return true;
    if (m_count >= m_capacity) return false;
    // Slot 5 at priority 3 packs to 0x00030005.
    const std::uint32_t entry = Entry(slot, priority);
    const std::uint32_t p = entry >> 16;
    std::int32_t at = m_count;
    for (std::int32_t i = 0; i < m_count; ++i) {
        const std::uint32_t q = m_data[i] >> 16;
        // Slot 7 at priority 3 goes between slots 4 and 9 of the same priority, at index 1.
        if (q < p || (q == p && (m_data[i] & 0xFFFFu) > (slot & 0xFFFFu))) {
            at = i;
            break;
        }
    }
    // Shifting from the end keeps each entry from being overwritten before it has moved.
    for (std::int32_t i = m_count; i > at; --i) m_data[i] = m_data[i - 1];
    m_data[at] = entry;
    ++m_count;
    return true;
}

void CAlgUnitList::Remove(std::uint32_t slot) {
    const std::int32_t at = IndexOf(slot);
    if (at < 0) return;
    for (std::int32_t i = at; i + 1 < m_count; ++i) m_data[i] = m_data[i + 1];
    --m_count;
    m_data[m_count] = m_fallback;
}

std::uint32_t CAlgUnitList::SlotAt(std::int32_t index) const {
    if (m_data == nullptr || index < 0 || index >= m_count) return 536;
    return m_data[index] & 0xFFFFu;
}

std::uint16_t CAlgUnitList::PriorityAt(std::int32_t index) const {
    if (m_data == nullptr || index < 0 || index >= m_count) return static_cast<std::uint16_t>(m_fallback >> 16);
    return static_cast<std::uint16_t>(m_data[index] >> 16);
}

bool CAlgUnitList::CanAdmit(std::int8_t priority, std::int32_t limit, bool allowEqual) const {
    const std::int32_t count = Count();
    if (count < limit) return true;
    if (count == 0) return false;
    // With a limit of 2 and priorities 5 and 3, a newcomer of 4 is admitted, and one of 3 only
    // with allowEqual.
    const std::uint32_t last = PriorityAt(count - 1);
    const std::uint32_t p = static_cast<std::uint16_t>(priority);
    return last < p || (allowEqual && last == p);
}

void CAlgUnitList::ClearToFallback() {
    if (m_data != nullptr)
        for (std::int32_t i = 0; i < m_capacity; ++i) m_data[i] = kFallback;
    m_count = 0;
}

#pragma once
// A short list of units that hold a claim on one army (its attackers or engagers),
// kept sorted by priority, highest first, and by slot among equals. An entry is the
// slot in its low 16 bits and the priority in its high 16 bits.
#include <cstdint>

class CAlgUnitList {
public:
    static constexpr std::uint32_t kFallback = 316;

    CAlgUnitList() = default;
    ~CAlgUnitList() { Release(); }
    CAlgUnitList(const CAlgUnitList&) = delete;
    CAlgUnitList& operator=(const CAlgUnitList&) = delete;

    // Over the caller's storage (not owned) or, without one, storage of its own from the
    // system heap. A capacity below 1 leaves the list as it was.
    void Init(std::int32_t capacity, std::uint32_t* storage);
    void Release();

    // True when the slot is listed already; false without storage or when full.
    bool AddUnique(std::uint32_t slot, std::int8_t priority);
    void Remove(std::uint32_t slot);
    bool Contains(std::uint32_t slot) const { return IndexOf(slot) >= 0; }
    std::int32_t IndexOf(std::uint32_t slot) const;
    // 536 past the count or without storage.
    std::uint32_t SlotAt(std::int32_t index) const;
    std::uint16_t PriorityAt(std::int32_t index) const;
    std::int32_t Count() const { return m_data != nullptr ? m_count : 0; }
    std::int32_t Capacity() const { return m_data != nullptr ? m_capacity : 0; }
    bool IsFull() const { return m_data == nullptr || m_count >= m_capacity; }
    // Room below the limit, or a newcomer that outranks the lowest entry (or equals it
    // when allowed).
    bool CanAdmit(std::int8_t priority, std::int32_t limit, bool allowEqual) const;
    void ClearToFallback();

private:
    static std::uint32_t Entry(std::uint32_t slot, std::int8_t priority) {
        return (slot & 0xFFFFu) | static_cast<std::uint32_t>(static_cast<std::uint16_t>(priority)) << 16;
    }

    std::uint32_t* m_data = nullptr;
    std::int32_t m_capacity = 0;
    std::int32_t m_count = 0;
    bool m_ownsStorage = false;
    std::uint32_t m_fallback = kFallback;
};

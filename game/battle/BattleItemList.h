#pragma once
// The items a battle offers its units: which item slots it accepts and each slot's
// record (its kind and the condition it gives).
#include <cstdint>

class CBattleItemList {
public:
    static constexpr std::uint32_t kSlots = 16;

    struct SRecord {
        std::uint16_t kind = 0xFFFF;
        std::int16_t conditionId = -1;
    };

    static CBattleItemList* GetInstance() { return s_instance; }
    static void SetInstance(CBattleItemList* list) { s_instance = list; }

    // A slot holds an item once it has a kind.
    bool Accepts(std::uint32_t slot) const { return slot < kSlots && m_records[slot].kind != 0xFFFF; }
    // Null for a slot the list does not accept.
    const SRecord* GetRecord(std::uint32_t slot) const { return Accepts(slot) ? &m_records[slot] : nullptr; }
    void SetRecord(std::uint32_t slot, const SRecord& record) {
        if (slot < kSlots) m_records[slot] = record;
    }

private:
    static inline CBattleItemList* s_instance = nullptr;
    SRecord m_records[kSlots];
};

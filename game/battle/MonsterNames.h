#pragma once
// The monster-name manager: each named monster on the field carries one of thirty name
// variants of its monster, drawn per monster-memo row through a shuffled order so that
// monsters of one kind fighting side by side are told apart and a unit keeps its name
// all battle long.
#include <cstdint>

class CMonsterNameManager {
public:
    static constexpr std::uint32_t kSlots = 536;
    static constexpr std::int32_t kNames = 30;
    static constexpr std::uint32_t kMemoRows = 128;

    static CMonsterNameManager& Get();
    // Every slot unnamed, every row's cursor at 0, the order 0..29.
    void Reset();
    // 50 swaps of two drawn positions of the order.
    void Shuffle();
    // A name for an active monster on a side whose monster has a memo row; -1 otherwise.
    std::int32_t AssignName(std::uint32_t slot);
    // -1 for a slot of 536 or more or one without a name.
    std::int32_t GetName(std::uint32_t slot) const;
    void SetName(std::uint32_t slot, std::int32_t name);
    std::int32_t GetOrder(std::uint32_t position) const { return position < kNames ? m_order[position] : -1; }

private:
    std::int16_t m_names[kSlots];
    std::int16_t m_secondNames[kSlots]; // kept beside the names; nothing writes it yet
    std::uint8_t m_cursors[kMemoRows];
    std::uint8_t m_order[kNames];
    bool m_ready = false;
};

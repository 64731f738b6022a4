#pragma once
// The monster-name manager: each unit slot of an allied monster keeps one line 0..779 of
// its monster's name texts, so a unit is named the same way all battle long and two
// units of one monster are told apart.
#include <cstdint>

class CMonsterNameMgr {
public:
    static constexpr std::uint32_t kSlots = 536;
    static constexpr std::int32_t kLines = 780;

    static CMonsterNameMgr& Get();
    void Reset();
    // The slot's line; -1 when it has none (or the slot is 536 or more).
    std::int32_t GetLine(std::uint32_t slot) const;
    // The lowest line no other slot holds, kept for the slot; -1 for a slot of 536 or more.
    std::int32_t AssignLine(std::uint32_t slot);
    void ReleaseLine(std::uint32_t slot);

private:
    std::int16_t m_lines[kSlots];
    bool m_ready = false;
};

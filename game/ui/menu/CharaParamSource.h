#pragma once
// Where the character menus read a member's numbers: during a battle the live values of
// the member's unit, with its battle-time changes; in the camp and towns, or for a unit
// that is not active or is down (state 2 or more), the values rebuilt from the save
// through a temporary family unit type. A member without a save record reads
// experience 0; level 99 needs nothing more.
#include <cstdint>

struct CharaParamValues {
    bool fromUnit = false;
    std::int32_t level = 0;
    std::int32_t exp = 0;
    std::int32_t toNextLevel = 0;
    std::int32_t hp = 0;
    std::int32_t maxHp = 0;
    std::int32_t mp = 0;
    std::int32_t maxMp = 0;
    // Totals A, B and C; the save's are plain sums of their two parts.
    std::int32_t totals[3] = {0, 0, 0};
    // Parameters D, E, F and G.
    std::int32_t params[4] = {0, 0, 0, 0};
};

// True when the save's values stand for the member in that unit slot (536: none).
bool UsesSavedCharaParams(std::uint32_t unitSlot);
// False (and zeros) for a family id outside 0..99 or one without a family record.
bool ReadCharaParams(std::int32_t familyId, std::uint32_t unitSlot, CharaParamValues* out);

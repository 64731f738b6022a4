/*
 * Finds the party unit that plays a member. SetCharacter stores its slot beside the id once, so a
 * unit that falls or changes later is noticed only at the next call.
 */
#include "game/ui/menu/CharaStatusBase.h"

#include "game/battle/Battle.h"

std::uint32_t FindPartyUnitSlot(std::int32_t familyId) {
    CBattle* battle = CBattle::GetInstance();
    std::uint32_t slot = CUICharaStatusBase::kNoUnit;
    if (battle == nullptr || familyId < 0 || familyId > 99) return slot;
    for (std::uint32_t i = 0; i < 4; ++i) {
        const CArmy* unit = battle->GetPartyArmy(i);
        if (unit != nullptr && unit->IsAlive() && unit->IsFamily() && unit->GetKey().id == familyId) slot = unit->GetSlot();
    }
    return slot;
}

void CUICharaStatusBase::SetCharacter(std::int32_t id) {
    familyId = id;
    unitSlot = FindPartyUnitSlot(id);
}

#pragma once
// The base of the four status pages of one member: the family id shown (-1: nothing
// is drawn) and, in a battle, the party unit that plays that member (536: none).
#include "game/ui/UiNone.h"
#include "game/ui/window/MenuWindow.h"

#include <cstdint>

class CUICharaStatusBase : public CMenuWindow {
public:
    static constexpr std::uint32_t kNoUnit = Ui::kNoUnitSlot;

    CUICharaStatusBase(std::uint32_t itemCapacity, std::uint32_t lineObjects) : CMenuWindow(itemCapacity, lineObjects) {}
    // Stores the member and finds its party unit: one that is active, below state 2 and
    // of the family kind with this id (the last such party position wins).
    virtual void SetCharacter(std::int32_t familyId);

    std::int32_t familyId = -1;
    std::uint32_t unitSlot = kNoUnit;
    float position[2] = {0.0f, 0.0f};
};

// The party unit slot playing the member in the running battle, 536 when none.
std::uint32_t FindPartyUnitSlot(std::int32_t familyId);

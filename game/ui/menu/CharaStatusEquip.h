#pragma once
// The equipment page: the seven slots of the member's saved record (two weapons, the
// guard, three accessories, the costume) with the names of what is worn. An empty
// second weapon says so in the dim colour.
#include "game/ui/item/ItemRef.h"
#include "game/ui/menu/CharaStatusBase.h"
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"

#include <cstdint>

// Slot 0..5 of the member's record as {5, 999 + n} ({5, -1} empty), slot 6 as
// {9, costume id}; {0, -1} without a record or for another slot.
ItemRef GetCharaEquipmentRef(std::int32_t familyId, std::int32_t slot);

class CUICharaStatusEquip : public CUICharaStatusBase {
public:
    static constexpr std::uint32_t kRows = 7, kLabelGlyphs = 54, kNameGlyphs = 49;

    CUICharaStatusEquip() : CUICharaStatusBase(1, 1) {}
    void DrawMain() override;

    CPrimSprt labelGlyphs[kRows][kLabelGlyphs];
    CPrimSprt nameGlyphs[kRows][kNameGlyphs];
    CPrimStretch3 bars[kRows];
    // The references and colours of the last draw.
    ItemRef shownRefs[kRows] = {};
    std::int32_t shownColours[kRows] = {};
};

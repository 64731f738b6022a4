#pragma once
// The magic page: the member's magic slots 0..11 in four groups of three tiers, learned
// spells by name and the others as a placeholder, an arrow between two tiers that both
// exist, the names centred on the group by how many exist.
#include "game/ui/menu/CharaStatusBase.h"
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"

#include <cstdint>

class CUICharaStatusMagic : public CUICharaStatusBase {
public:
    static constexpr std::uint32_t kGroups = 4, kTiers = 3, kNameGlyphs = 40;

    struct GroupBlock {
        CPrimSprt frame;
        CPrimSprt icon;
        CPrimSprt names[kTiers][kNameGlyphs];
        CPrimSprt arrows[kTiers - 1];
    };

    CUICharaStatusMagic() : CUICharaStatusBase(1, 1) {}
    void DrawMain() override;

    GroupBlock groups[kGroups];
    CPrimStretch3 bars[3];
    // The skill ids and learned flags of the last draw, and each group's first name y.
    std::int32_t skillIds[kGroups][kTiers] = {};
    bool learned[kGroups][kTiers] = {};
    float firstNameY[kGroups] = {};
};

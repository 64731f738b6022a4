#pragma once
// The name bar and button hints over the status menu's member view; the member-switch
// hint is dimmed when nobody else could be shown.
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"

#include <cstdint>

class CUICharaStatusHeader {
public:
    static constexpr std::uint32_t kNameGlyphs = 10, kPageHintGlyphs = 63, kSwitchHintGlyphs = 81;

    // Stores both and counts the members: formation positions holding a family, then
    // the roster members outside the party.
    void SetMember(std::int32_t id, std::uint32_t slot);
    void Draw();

    float position[2] = {0.0f, 0.0f};
    std::int32_t familyId = -1;
    std::uint32_t unitSlot = 536;
    CPrimStretch9 frame;
    CPrimStretch3 nameBar;
    CPrimSprt nameGlyphs[kNameGlyphs];
    CPrimStretch9 hintBox;
    CPrimSprt pageHintGlyphs[kPageHintGlyphs];
    CPrimSprt switchHintGlyphs[kSwitchHintGlyphs];
    std::uint32_t memberCount = 0;
};

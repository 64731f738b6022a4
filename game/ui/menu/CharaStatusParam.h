#pragma once
// The parameter page: level, experience, what the next level still needs and nine
// parameters, read by the character menus' source rule at every draw.
#include "game/ui/menu/CharaParamSource.h"
#include "game/ui/menu/CharaStatusBase.h"
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"

#include <cstdint>

class CUICharaStatusParam : public CUICharaStatusBase {
public:
    static constexpr std::uint32_t kUpperLabels = 3, kLowerLabels = 9;
    static constexpr std::uint32_t kUpperGlyphs[kUpperLabels] = {36, 72, 72};
    static constexpr std::uint32_t kLowerGlyphs = 72;
    static constexpr std::uint32_t kLevelGlyphs = 8, kNumberGlyphs = 7, kUnitGlyphs = 8, kParamGlyphs = 8;

    CUICharaStatusParam() : CUICharaStatusBase(1, 1) {}
    void DrawMain() override;

    CPrimStretch9 upperBox;
    CPrimSprt levelLabel[36];
    CPrimSprt expLabel[72];
    CPrimSprt nextLabel[72];
    CPrimStretch9 lowerBox;
    CPrimSprt lowerLabels[kLowerLabels][kLowerGlyphs];
    CPrimSprt levelGlyphs[kLevelGlyphs];
    CPrimSprt expGlyphs[kNumberGlyphs];
    CPrimSprt expUnit[kUnitGlyphs];
    CPrimSprt nextGlyphs[kNumberGlyphs];
    CPrimSprt nextUnit[kUnitGlyphs];
    CPrimSprt paramGlyphs[kLowerLabels][kParamGlyphs];
    // What the last draw showed, for whoever checks it.
    CharaParamValues shown;
};

#pragma once
// One panel of the status menu's all-members summary: name, portrait, HP and MP, level,
// what the next level needs and the three totals, by the character menus' source rule.
#include "game/ui/UiNone.h"
#include "game/ui/menu/CharaParamSource.h"
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"

#include <cstdint>

class CUICharaSummaryPanel {
public:
    static constexpr std::uint32_t kNoUnit = Ui::kNoUnitSlot;
    static constexpr std::uint32_t kLabelBlocks = 7;
    static constexpr std::uint32_t kLabelGlyphs[kLabelBlocks] = {18, 18, 18, 72, 54, 54, 54};
    static constexpr std::uint32_t kNameGlyphs = 10, kPairGlyphs = 16, kLevelGlyphs = 4, kTotalGlyphs = 6;
    static constexpr std::uint32_t kNumberGlyphs = 7, kUnitGlyphs = 8;
    static constexpr float kWidth = 400.0f, kHeight = 688.0f;

    void Reset();
    void SetCharacter(std::int32_t id, std::uint32_t slot) {
        familyId = id;
        unitSlot = slot;
    }
    // Nothing for a family id outside 0..99.
    void Draw();

    CPrimStretch9 frame;
    CPrimStretch3 bars[3];
    CPrimSprt labelGlyphs[18 + 18 + 18 + 72 + 54 + 54 + 54];
    CPrimSprt nameGlyphs[kNameGlyphs];
    CPrimSprt portrait;
    CPrimSprt hpGlyphs[kPairGlyphs];
    CPrimSprt mpGlyphs[kPairGlyphs];
    CPrimSprt levelGlyphs[kLevelGlyphs];
    CPrimSprt totalGlyphs[3][kTotalGlyphs];
    CPrimSprt nextGlyphs[kNumberGlyphs];
    CPrimSprt nextUnit[kUnitGlyphs];
    float position[2] = {0.0f, 0.0f};
    std::int32_t familyId = -1;
    std::uint32_t unitSlot = kNoUnit;
    CharaParamValues shown;
};

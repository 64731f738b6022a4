#pragma once
// The skill page: a scrolling list of the skills the member has learned, each once
// however many tree slots map to it, with the description of the one under the cursor;
// Y turns the order between the sort number and the name. The order survives member
// switches.
#include "game/ui/menu/CharaStatusBase.h"
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"

#include <cstdint>

class CUICharaStatusSkill : public CUICharaStatusBase {
public:
    static constexpr std::uint32_t kItems = 250, kRows = 9;
    static constexpr std::uint32_t kDescriptionGlyphs = 432, kCaptionGlyphs = 72;
    static constexpr std::int32_t kByName = 0, kBySortNumber = 1;

    CUICharaStatusSkill() : CUICharaStatusBase(kItems, kRows) {}
    void SetCharacter(std::int32_t id) override;
    void Setup() override;
    void UpdateMain() override;
    void DrawMain() override;
    void BuildItems() override;
    const char* GetTitleText() override;
    const char* GetItemText(const MenuValueRecord* record) override;

    CPrimStretch3 bars[3];
    CPrimSprt descriptionGlyphs[kDescriptionGlyphs];
    CPrimSprt captionGlyphs[kCaptionGlyphs];
    CPrimSprt hintGlyphs[kCaptionGlyphs];
    std::int32_t sortMode = kBySortNumber;
};

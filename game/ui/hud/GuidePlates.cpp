/*
 * Places a stretched bar and its labels from the HUD sheet at a given position. The public
 * functions differ in sprite numbers, bar widths and label offsets, and share two helpers that
 * also unhide what they set. Queuing the finished plate for drawing is left to the caller.
 */
#include "game/ui/hud/GuidePlates.h"

#include "game/ui/hud/HudSheets.h"
#include "game/ui/text/CommonSheet.h"

namespace {

struct GuideLabel {
    std::int32_t def;
    float dx;
};

void LayoutGuideBar(CPrimStretch3& bar, std::int32_t def, std::uint32_t style, PrimVec2 pos, float width) {
    const SpriteDef& d = GetHudSheetSprite(def);
    bar.SetSpriteRect(&d, HudSheet, pos, {width, 64.0f});
    ApplyThreeSliceStyle(bar, style, d);
    bar.SetHidden(false);
}

void LayoutGuideLabel(CPrimSprt& label, GuideLabel l, PrimVec2 pos) {
    label.SetSpriteAt(&GetHudSheetSprite(l.def), HudSheet, {pos.x + l.dx, pos.y + 16.0f});
    label.SetHidden(false);
}

} // namespace

void LayoutAllyBarGuide(GuidePlate& block, PrimVec2 pos) {
    LayoutGuideBar(block.bar, 100, 16, pos, 846.0f);
    LayoutGuideLabel(block.labels[0], {129, 96.0f}, pos);
    LayoutGuideLabel(block.labels[1], {128, 312.0f}, pos);
}

void LayoutItemBarGuide(GuidePlate& block, PrimVec2 pos) {
    LayoutGuideBar(block.bar, 102, 17, pos, 532.0f);
    LayoutGuideLabel(block.labels[0], {158, 88.0f}, pos);
    LayoutGuideLabel(block.labels[1], {157, 204.0f}, pos);
}

void LayoutActionGuide(ActionGuidePlate& block, PrimVec2 pos, bool specialReady, bool alternateReady) {
    const bool third = specialReady || alternateReady;
    LayoutGuideBar(block.bar, 103, 18, pos, third ? 972.0f : 800.0f);
    LayoutGuideLabel(block.labels[0], {162, 72.0f}, pos);
    LayoutGuideLabel(block.labels[1], {159, 216.0f}, pos);
    if (third) {
        // With both flags set the label is 160, since specialReady is tested first; 161 appears
        // only when alternateReady stands alone.
        LayoutGuideLabel(block.labels[2], {specialReady ? 160 : 161, 724.0f}, pos);
    } else {
        // An earlier call may have shown this label on the same plate, so it has to be hidden
        // explicitly.
        block.labels[2].SetHidden(true);
    }
}

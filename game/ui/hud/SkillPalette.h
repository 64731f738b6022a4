#pragma once
// The skill palette: four skill slots in a diamond around a centre (0 left, 1 up,
// 2 right, 3 down), each with its plate, icon frame, name and cost, the recast display
// of a recharging skill and the flash of a used one. The recast display is cut by
// depth: a backdrop sets the frame's square far, quarter fans write depth 0 over the
// part still to recharge, and the overlay shows only outside them. The same slot serves
// a single recast indicator anchored in the world, and the fans the arms HUD.
#include "game/ui/hud/OrbGauge.h"
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"

#include <cstdint>

struct SkillPaletteView {
    std::uint32_t frame = 0;
    std::uint32_t availableMp = 0;
    std::uint32_t costReduction = 0;
    std::uint8_t costsHidden = 0;
    std::uint8_t highlight = 0;
    std::uint32_t skillId[4] = {250, 250, 250, 250}; // 250 or more: empty
    float sweep[4] = {-1.0f, -1.0f, -1.0f, -1.0f};   // recast ratio; negative: none
    std::int32_t sincePressed[4] = {-1, -1, -1, -1}; // negative: never used
    std::uint8_t keepLarge[4] = {0, 0, 0, 0};
};

struct SkillSlotPrims {
    CPrimStretch3 plate;
    CPrimQuad readyRing;
    CPrimSprt backdrop;
    CPrimSprt underlay;
    CPrimQuad sweep[4];
    CPrimSprt overlay;
    CPrimSprt iconFrame;
    UseFlashPrims flash;
    CPrimSprt name[40];
    CPrimSprt cost[36];
};

struct SkillPalettePrims {
    CPrimSprt centre;
    SkillSlotPrims slots[4];
    CPrimSprt highlight;
};

// The whole palette at its opening frame. The caller queues the centre, then the slots
// without a recast display, then those with one (their depth masks last), then the
// highlight: `QueueSkillPalette` does.
void LayoutSkillPalette(SkillPalettePrims& block, const SkillPaletteView& view, PrimVec2 centre,
                        std::uint32_t openFrame);
// The cost a slot's skill shows (-1 for a skill not in the table) and the text colour
// of its name and cost: grey (9) when it is missing or costs more than the MP left.
struct SlotCost {
    std::int32_t cost;
    std::int32_t colour;
};
SlotCost GetSlotCost(const SkillPaletteView& view, std::uint32_t skillId);
void LayoutSkillSlot(SkillSlotPrims& slot, std::uint32_t index, const SkillPaletteView& view, PrimVec2 centre,
                     std::uint8_t alpha);
void QueueSkillPalette(const SkillPalettePrims& block, const SkillPaletteView& view);

// A lone slot's frame with its recast display at a screen point, without plate, texts
// or ready ring.
void LayoutRecastIndicator(SkillSlotPrims& slot, PrimVec2 position, float sweep);

// Four depth-only quarter fans over what is still to recharge: quarter i spans from
// 180 + 90 i degrees and shrinks toward its start as the ratio grows.
void LayoutQuarterFans(CPrimQuad quads[4], PrimVec2 centre, float radius, float ratio, float depth);

// The palette's state over the battle: it opens while the skill input is active or a
// slot charges, lingers 14 frames after release, keeps a used slot shown for 30 frames,
// and charges the selected slot through its levels as far as the unit's MP allows (in
// burst, MP does not limit). The slot shown of one update is the only one charged and
// shown in the next.
class CSkillPalette {
public:
    static constexpr std::int32_t kLinger = 14;
    static constexpr std::int32_t kUseFrames = 30;
    static constexpr std::int32_t kCoolDown = 60;

    struct SSlot {
        float charge = -1.0f; // negative: not charging
        std::int32_t level = 0;
        std::int32_t useTimer = -1; // frames since the slot's skill was used
        std::uint8_t highlight = 0;
        std::uint8_t held = 0; // written by the skill input
        std::uint8_t spare = 0;
    };
    struct SInput {
        std::uint8_t held = 0;
        std::uint8_t active = 0;
        std::uint8_t spare = 0;
        std::int32_t shown = -1;
    };

    void Reset();
    void Update();
    void Draw();
    void MarkSkillUsed(std::int32_t skill);

    SkillPalettePrims prims{};
    std::int32_t frame = 0;
    std::int32_t linger = -1;
    std::int32_t mp = 0;
    SSlot slots[4];
    std::uint8_t enabled = 0;
    SInput input;
    std::uint32_t lastUnit = 536;
    std::uint8_t visible = 0;
    std::uint8_t charging = 0;
    std::int32_t coolDown = 0;

private:
    void ResetSlots(bool keepEnabled);
    void ChargeSkillSlots(std::uint32_t unit, std::uint32_t actor, bool burst);
};

// The skill input turns the HUD's palette on and off; nothing without a HUD.
void SetPaletteEnabled(bool flag);

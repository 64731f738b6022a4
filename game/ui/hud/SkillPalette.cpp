/*
 * Turns a snapshot of the palette's state into placed primitives and queues them in the order
 * their depth masks need. The palette layout works out the opening animation, then lays out the
 * four slots; a slot places its icon frame before the recast display, which reads its centre from
 * that frame. Primitives keep their state between calls, so what a frame does not show is hidden
 * explicitly. Layout comes before queueing, and both must see the same recast ratios.
 */
#include "game/ui/hud/SkillPalette.h"

#include "game/data/GameTextSet.h"
#include "game/data/NameText.h"
#include "game/data/SkillFixData.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/text/CommonSheet.h"
#include "platform/Assert.h"
#include "source/system/Formatter.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPalettePi = 3.14159265358979f;
constexpr std::uint32_t kPaletteAdditive = 1, kPaletteNoColour = 11, kPaletteAlways = 0;
constexpr std::uint32_t kPaletteGlowShader = 7;
constexpr std::uint32_t kMissingCostText = 2862;
constexpr float kSmallFrame = 0.65625f;

// Offsets count from origin, which like iconCentre counts from the palette's centre. An empty
// slot's plate is 120 wide, and in the left and bottom rows its offset of 216 keeps the right edge
// in place: 216 + 120 = 336, the full plate's width.
struct SlotRow {
    PrimVec2 origin;
    PrimVec2 plateOffset, emptyPlateOffset;
    std::int32_t plateDef;
    std::uint32_t plateStyle;
    float plateWidth;
    PrimVec2 iconCentre;
    std::int32_t frameDef;
    PrimVec2 nameOffset, costOffset;
    std::uint32_t align; // 2 right, 0 left
};
constexpr SlotRow kRows[4] = {
    {{-344, -72}, {0, 12}, {216, 12}, 125, 27, 336, {-40, 0}, 9, {264, 0}, {264, 42}, 2},
    {{-32, -106}, {0, 14}, {0, 14}, 123, 25, 344, {0, -40}, 10, {80, 0}, {80, 40}, 0},
    {{8, -32}, {0, 0}, {0, 0}, 124, 26, 344, {40, 0}, 8, {80, 32}, {80, 72}, 0},
    {{-304, 8}, {0, 0}, {216, 0}, 126, 28, 336, {0, 40}, 11, {264, 32}, {264, 72}, 2}};

PrimVec2 Add(PrimVec2 a, PrimVec2 b) { return {a.x + b.x, a.y + b.y}; }

void SetCentredRect(float rect[4], PrimVec2 c, float w, float h) {
    rect[0] = c.x - w / 2.0f;
    rect[1] = c.y - h / 2.0f;
    rect[2] = c.x + w / 2.0f;
    rect[3] = c.y + h / 2.0f;
}

void HideRecast(SkillSlotPrims& slot) {
    slot.underlay.SetHidden(true);
    for (CPrimQuad& q : slot.sweep) q.SetHidden(true);
    slot.overlay.SetHidden(true);
    slot.readyRing.SetHidden(true);
}

// A negative ratio (or one that is not a number) shows no recast display; the backdrop
// keeps its last settings, it writes no colour.
void LayoutRecastDisplay(SkillSlotPrims& slot, float ratio, std::uint32_t frame, bool ready) {
    // Negating the comparison sends a ratio that is not a number down this path too; ratio < 0
    // would let it through.
    if (!(ratio >= 0.0f)) {
        HideRecast(slot);
        return;
    }
    const float* r = slot.iconFrame.rect;
    const PrimVec2 p{(r[0] + r[2]) / 2.0f, (r[1] + r[3]) / 2.0f};
    CPrimSprt& back = slot.backdrop;
    back.texture = nullptr;
    back.SetPixelShader(kPixelShaderColor);
    // Writes depth only: the square reaching 96 to each side goes back to depth 1 whatever was
    // there, even where a neighbouring slot's fans left 0.
    back.SetBlendMode(kPaletteNoColour);
    back.SetDepthFunc(kPaletteAlways);
    back.depth = 1.0f;
    SetCentredRect(back.rect, p, 192.0f, 192.0f);
    back.SetHidden(false);
    SetHudSpriteCentred(slot.underlay, 122, p, 0.5f);
    slot.underlay.depth = 1.0f;
    LayoutQuarterFans(slot.sweep, p, 96.0f, ratio, 0.0f);
    SetHudSpriteCentred(slot.overlay, 121, p, 0.5f);
    slot.overlay.depth = 0.01f;
    if (!ready) {
        slot.readyRing.SetHidden(true);
        return;
    }
    CPrimQuad& ring = slot.readyRing;
    const SpriteDef& d = GetHudSheetSprite(107);
    ring.SetSpriteRect(&d, HudSheet, {p.x - d.w / 4.0f, p.y - d.h / 4.0f}, {d.w / 2.0f, d.h / 2.0f});
    ring.SetBlendMode(kPaletteAdditive);
    // Three degrees a frame, a full turn in 120 frames, with the angle falling: frame 10 gives 359
    // - 30 = 329. Taking the frame modulo 360 first keeps the product from overflowing.
    const float degrees = static_cast<float>(359 - (3 * (frame % 360)) % 360);
    const float angle = degrees * kPalettePi / 180.0f;
    ring.RotateAbout(angle, p);
    // The cosine is mapped to 0..1, so the alpha pulses between 128 and 255 and the ring never
    // fades out; at 329 degrees it is 152.
    const std::uint8_t a =
        static_cast<std::uint8_t>(128 + static_cast<std::int32_t>((std::cos(angle * 1.8f) * 0.5f + 0.5f) * 127.0f));
    for (Rgba8& c : ring.colors) c.a = a;
    ring.SetHidden(false);
}

void SetGlyphAlpha(CPrimSprt* glyphs, std::uint32_t n, std::uint8_t alpha) {
    for (std::uint32_t i = 0; i < n; ++i) glyphs[i].color.a = alpha;
}

void LayoutSlotTexts(SkillSlotPrims& slot, const SlotRow& row, std::uint32_t skillId, const SkillPaletteView& view,
                     PrimVec2 centre, std::uint8_t alpha) {
    // Hidden before the early return, so glyphs of an earlier call do not linger while the palette
    // fades. During the opening the alpha is 127 at frame 11 and 170 at frame 12, where the texts
    // appear.
    HideSprites(slot.name, 40);
    HideSprites(slot.cost, 36);
    CTextDrawer* drawer = CTextDrawer::Get();
    if (alpha < 128 || !drawer) return;
    const CAllSkillFixData* table = CAllSkillFixData::GetInstance();
    const CSkillFixData* skill = table && skillId < 250 ? table->GetById(static_cast<std::int32_t>(skillId)) : nullptr;
    const char* name = skill ? GetSkillName(skill->id) : "";
    const SlotCost shown = GetSlotCost(view, skillId);
    const std::int32_t colour = shown.colour, cost = shown.cost;
    const PrimVec2 origin = Add(centre, row.origin);
    const PrimVec2 nameAt = Add(origin, row.nameOffset), costAt = Add(origin, row.costOffset);
    const float namePos[2] = {nameAt.x, nameAt.y}, nameSize[2] = {28.0f, 28.0f};
    drawer->Begin(namePos, nameSize, colour, 0);
    drawer->outlineMode = 2;
    drawer->align = row.align;
    drawer->Draw(slot.name, name, 40, false, 224.0f);
    SetGlyphAlpha(slot.name, 40, alpha);

    char text[32];
    if (view.costsHidden)
        FormatString(text, sizeof text, "%s", "");
    else if (cost >= 0)
        FormatString(text, sizeof text, "%w", static_cast<unsigned>(cost));
    else
        FormatString(text, sizeof text, "%s", GameTextSet().GetGameText(kMissingCostText));
    const float costPos[2] = {costAt.x, costAt.y}, costSize[2] = {16.0f, 28.0f};
    drawer->Begin(costPos, costSize, colour, 0);
    drawer->outlineMode = 2;
    drawer->align = row.align;
    drawer->Draw(slot.cost, text, 36, true);
    SetGlyphAlpha(slot.cost, 36, alpha);
}

} // namespace

SlotCost GetSlotCost(const SkillPaletteView& view, std::uint32_t skillId) {
    const CAllSkillFixData* table = CAllSkillFixData::GetInstance();
    const CSkillFixData* skill = table && skillId < 250 ? table->GetById(static_cast<std::int32_t>(skillId)) : nullptr;
    if (!skill) return {-1, 9};
    // Signed: a reduction above the cost makes the skill free, not 999.
    const std::int64_t cost =
        std::clamp<std::int64_t>(std::int64_t{skill->GetMpCost()} - std::int64_t{view.costReduction}, 0, 999);
    // A cost of 30 with a reduction of 10 becomes 20 and turns grey at 15 MP, but not at 20. With
    // costs hidden the colour stays 1 whatever the MP.
    const bool tooDear = !view.costsHidden && cost > std::int64_t{view.availableMp};
    return {static_cast<std::int32_t>(cost), tooDear ? 9 : 1};
}

void LayoutQuarterFans(CPrimQuad quads[4], PrimVec2 centre, float radius, float ratio, float depth) {
    // Not a number counts as fully recharged: no fan.
    const float r = std::isnan(ratio) ? 1.0f : std::clamp(ratio, 0.0f, 1.0f);
    // At a ratio of 0.6 two fans remain: the first is full and the second covers 0.6 of its
    // quarter, together 1.6 quarters or the 40% still to recharge. At 1 none remains, at 0 four
    // full ones.
    const std::int32_t shown = 4 - static_cast<std::int32_t>(4.0f * r);
    for (std::int32_t i = 0; i < 4; ++i) {
        CPrimQuad& q = quads[i];
        if (i >= shown) {
            q.SetHidden(true);
            continue;
        }
        const float a0 = 180.0f + 90.0f * static_cast<float>(i);
        const float f = std::clamp(1.0f - (r - static_cast<float>(3 - i) * 0.25f) * 4.0f, 0.0f, 1.0f);
        q.texture = nullptr;
        q.corners[0] = centre.x;
        q.corners[1] = centre.y;
        const float angles[3] = {a0, a0 + 45.0f * f, a0 + 90.0f * f};
        for (int k = 0; k < 3; ++k) {
            const float a = angles[k] * kPalettePi / 180.0f;
            // Sine gives x and cosine y with y growing downwards, so 180 degrees points up and
            // growing angles run anticlockwise. The fans shrink back towards the top, and the
            // recharged part opens clockwise from there.
            q.corners[2 + 2 * k] = centre.x + radius * std::sin(a);
            q.corners[3 + 2 * k] = centre.y + radius * std::cos(a);
        }
        q.SetPixelShader(kPixelShaderColor);
        q.SetBlendMode(kPaletteNoColour);
        q.depth = depth;
        q.SetHidden(false);
    }
}

void LayoutSkillSlot(SkillSlotPrims& slot, std::uint32_t index, const SkillPaletteView& view, PrimVec2 centre,
                     std::uint8_t alpha) {
    OVT_ASSERT(index < 4);
    const SlotRow& row = kRows[index];
    const std::uint32_t skill = view.skillId[index];
    const bool empty = skill >= 250;
    const float w = view.sweep[index];
    const std::int32_t p = view.sincePressed[index];
    const PrimVec2 origin = Add(centre, row.origin);

    const SpriteDef& plate = GetHudSheetSprite(row.plateDef);
    slot.plate.SetSpriteRect(&plate, HudSheet, Add(origin, empty ? row.emptyPlateOffset : row.plateOffset),
                             {empty ? 120.0f : row.plateWidth, static_cast<float>(plate.h)});
    ApplyThreeSliceStyle(slot.plate, row.plateStyle, plate);
    slot.plate.SetBlendMode(kPaletteAdditive);
    slot.plate.color.a = alpha;
    slot.plate.SetHidden(false);

    const PrimVec2 icon = Add(centre, row.iconCentre);
    if (empty) {
        SetHudSpriteCentred(slot.iconFrame, 12, icon, kSmallFrame);
    } else {
        float f = 1.0f;
        // The large frame shrinks over five frames once nothing recharges: at p 42 the factor is
        // (3 + 2 * 0.65625) / 5 = 0.8625. A negative p, for a slot never used, keeps it large.
        if (!(w >= 0.0f) && !view.keepLarge[index] && p >= 40)
            f = p >= 45 ? kSmallFrame : (static_cast<float>(45 - p) + static_cast<float>(p - 40) * kSmallFrame) / 5.0f;
        SetHudSpriteCentred(slot.iconFrame, row.frameDef, icon, f);
    }
    slot.iconFrame.color.a = alpha;

    // Nothing masked by depth and no flash while the palette fades in, nor for an
    // empty slot.
    if (alpha == 255 && !empty) {
        // p below 1 covers both a slot never used and the very frame of use, so the ready ring
        // goes away from the next frame on.
        LayoutRecastDisplay(slot, w, view.frame, p < 1);
        if (p < 0) {
            slot.flash.icon.SetHidden(true);
            slot.flash.ring.SetHidden(true);
        } else {
            LayoutUseFlash(slot.flash, row.frameDef, icon, static_cast<std::uint32_t>(p), 25, false);
        }
    } else {
        HideRecast(slot);
        slot.flash.icon.SetHidden(true);
        slot.flash.ring.SetHidden(true);
    }
    if (empty) {
        HideSprites(slot.name, 40);
        HideSprites(slot.cost, 36);
    } else {
        LayoutSlotTexts(slot, row, skill, view, centre, alpha);
    }
}

void LayoutSkillPalette(SkillPalettePrims& block, const SkillPaletteView& view, PrimVec2 centre,
                        std::uint32_t openFrame) {
    const std::uint32_t t = openFrame;
    std::uint32_t alpha = 255;
    float s = 1.0f;
    // Up to frame 8 the slots are transparent while the centre grows from 0.1 to 1.5 of its size;
    // from 9 to 14 it settles to 1 and the slots fade in. Frame 14 already gives alpha 255 and
    // scale 1, so a caller can close the palette by running these frames backwards.
    if (t < 9) {
        alpha = 0;
        s = (static_cast<float>(8 - static_cast<std::int32_t>(t)) * 0.1f + static_cast<float>(t) * 1.5f) / 8.0f;
    } else if (t < 15) {
        alpha = (t - 8) * 255 / 6;
        s = (static_cast<float>(14 - t) * 1.5f + static_cast<float>(t - 8)) / 6.0f;
    }
    // The centre is drawn 144 square whatever its cell's size on the sheet.
    block.centre.SetSprite(&GetHudSheetSprite(15), HudSheet);
    SetCentredRect(block.centre.rect, centre, 144.0f * s, 144.0f * s);
    block.centre.SetHidden(false);
    for (std::uint32_t i = 0; i < 4; ++i)
        LayoutSkillSlot(block.slots[i], i, view, centre, static_cast<std::uint8_t>(alpha));
    if (!view.highlight) {
        block.highlight.SetHidden(true);
        return;
    }
    CPrimSprt& h = block.highlight;
    h.SetSprite(&GetHudSheetSprite(144), HudSheet);
    SetCentredRect(h.rect, centre, 136.0f, 136.0f);
    h.SetPixelShader(kPaletteGlowShader);
    h.SetBlendMode(kPaletteAdditive);
    h.color.a = 216;
    h.SetHidden(false);
}

void QueueSkillPalette(const SkillPalettePrims& block, const SkillPaletteView& view) {
    CPrimDrawList* list = CPrimDrawList::Get();
    if (!list) return;
    list->Add(block.centre);
    // Icon centres lie 40 from the middle while a backdrop spans 192, so one slot's mask reaches
    // over its neighbours. Slots without a recast display are therefore queued before the masks. A
    // ratio that is not a number compares false and lands among them, in line with the layout
    // hiding its display.
    for (int masked = 0; masked < 2; ++masked)
        for (std::uint32_t i = 0; i < 4; ++i)
            if ((view.sweep[i] >= 0.0f) == (masked != 0)) list->Add(block.slots[i]);
    list->Add(block.highlight);
}

void LayoutRecastIndicator(SkillSlotPrims& slot, PrimVec2 position, float sweep) {
    slot.plate.SetHidden(true);
    SetHudSpriteCentred(slot.iconFrame, 11, position, 1.0f);
    slot.iconFrame.color.a = 255;
    // The icon frame is placed just above because this call reads its centre from it. Passing
    // ready as false leaves the ring out, which makes the frame number irrelevant.
    LayoutRecastDisplay(slot, sweep, 0, false);
    slot.flash.icon.SetHidden(true);
    slot.flash.ring.SetHidden(true);
    HideSprites(slot.name, 40);
    HideSprites(slot.cost, 36);
}

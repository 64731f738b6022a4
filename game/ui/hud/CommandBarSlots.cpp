/*
 * Lays out the parts of a slot row: frame and sockets, slot backgrounds, monster and item icons,
 * info plate and cursor frame. The functions only fill in sprites and quads, hiding the ones not
 * needed; queueing them is left to the caller. Slots lie 64 pixels apart, starting 32 right of and
 * 16 below the anchor. Animation comes from SlotState: a running use timer takes the place of the
 * arriving and leaving tilt, and scales, turns and fades the slot instead.
 */
#include "game/ui/hud/CommandBarSlots.h"

#include "game/data/MonsterFixData.h"
#include "game/ui/Curves2D.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/text/CommonSheet.h"
#include "game/ui/window/DrawHelpers.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kSlotPi = 3.14159265358979f;

// The bases that have a command-bar icon, in the order of the icon sheet's entries.
constexpr std::uint8_t kIconBases[kAllyIconCount] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  11, 12, 18, 19, 20, 21, 23, 25, 27,  28,  29,  30,  31,  39,
    40, 42, 45, 46, 47, 48, 49, 50, 52, 55, 56, 57, 58, 59, 60, 61, 62, 63, 67,  68,  71,  72,  74,  78,
    79, 80, 81, 82, 83, 84, 86, 87, 88, 90, 91, 95, 96, 97, 99, 100, 102, 108, 109, 110, 111, 112};

void SetSlotQuadColour(CPrimQuad& quad, Rgba8 colour) {
    for (Rgba8& c : quad.colors) c = colour;
}

// An axis-aligned quad of the given size about a centre.
void ResizeQuadAbout(CPrimQuad& quad, PrimVec2 centre, float w, float h) {
    // Corners are stored as x, y pairs in the order top left, top right, bottom left, bottom
    // right.
    const float l = centre.x - w / 2.0f, t = centre.y - h / 2.0f;
    const float c[8] = {l, t, l + w, t, l, t + h, l + w, t + h};
    std::copy(c, c + 8, quad.corners);
}

// Takes x from the two top corners and y from the two left ones, which is the centre only while
// the quad is unrotated. Call it before any turn.
PrimVec2 QuadCentre(const CPrimQuad& q) { return {(q.corners[0] + q.corners[2]) / 2.0f, (q.corners[1] + q.corners[5]) / 2.0f}; }

bool SlotTilts(const SlotState& s) { return s.useTimer <= 0.0f && (s.arriving || s.leaveProgress >= 0.0f); }

void PlaceSlotQuad(CPrimQuad& quad, const SpriteDef& def, const TextureList* sheet, PrimVec2 pos, float w, float h) {
    quad.SetSpriteRect(&def, sheet, pos, {w, h});
    quad.SetHidden(false);
}

// The rank mark waits for the monster record's class byte (not laid out by the data
// tables yet): no mark until then.
bool MonsterShowsRankMark(std::uint32_t) { return false; }

} // namespace

// The result is the position in the table, not the base number: base 11 gives 10, because base 10
// has no icon and gives -1. A new base must therefore be inserted where its picture stands in the
// icon sheet.
std::int32_t AllyIconIndexOfBase(std::uint32_t baseMonster) {
    if (baseMonster > 112) return -1;
    for (std::uint32_t i = 0; i < kAllyIconCount; ++i) {
        if (kIconBases[i] == baseMonster) return static_cast<std::int32_t>(i);
    }
    return -1;
}

// Null for a monster whose base has no icon, which callers must check.
const SpriteDef* GetMonsterIconSpriteB(std::int32_t monsterId) {
    const std::int32_t icon = AllyIconIndexOfBase(ResolveMonsterBaseId(static_cast<std::uint32_t>(monsterId)));
    return icon < 0 ? nullptr : &AllyIconSpriteTable()[icon];
}

void LayoutSlotRowFrame(SlotRowFrame& block, std::uint32_t entries, PrimVec2 anchor) {
    if (entries == 0) {
        block.frame.SetHidden(true);
    } else {
        const SpriteDef& def = GetHudSheetSprite(16);
        // Three entries make a frame 72 + 192 = 264 wide.
        block.frame.SetSpriteRect(&def, HudSheet, anchor,
                                  {72.0f + 64.0f * static_cast<float>(entries), 104.0f});
        ApplyNineSliceStyle(block.frame, 14, def);
        block.frame.SetHidden(false);
    }
    // The whole set of sockets is visited so that those past the present entries are hidden again
    // after a longer row.
    for (std::uint32_t i = 0; i < kSlotSockets; ++i) {
        CPrimSprt& socket = block.sockets[i];
        socket.SetSpriteAt(&GetHudSheetSprite(104), HudSheet, {anchor.x + 32.0f + 64.0f * i, anchor.y + 16.0f});
        socket.SetHidden(i >= entries);
    }
}

// Returns how many pieces are in use: one for a span of 0 or 1, otherwise span + 1. The order
// matters: place, colour, then resize, then turn and fade, since resizing rewrites the corners and
// colouring rewrites the alpha.
std::uint32_t LayoutSlotBackground(SlotBackground& block, std::uint32_t span, std::uint32_t firstSlot, PrimVec2 anchor,
                                   const SlotState& state) {
    const float dy = PopupRiseOffset(state.raised, state.arriving, state.leaveProgress, state.bounce, state.arrivalTimer);
    const float cx = anchor.x + 32.0f + 64.0f * firstSlot, cy = anchor.y + 16.0f + dy;
    const std::uint32_t n = std::min(span, kSlotSockets);
    std::uint32_t used = 0;
    if (n <= 1) {
        PlaceSlotQuad(block.pieces[used++], HudGaugeSpriteDef(29), HudGaugeSheet, {cx, cy}, 72.0f, 72.0f);
    } else {
        // A wide background is a 48-pixel left cap, a 64-pixel piece for each further slot and a
        // 24-pixel right cap. Span 3 gives 48 + 128 + 24 = 200, that is 64 per slot plus 8, the
        // same overhang as the single 72-pixel piece.
        PlaceSlotQuad(block.pieces[used++], GetHudSheetSprite(176), HudSheet, {cx, cy}, 48.0f, 72.0f);
        for (std::uint32_t i = 1; i < n; ++i)
            PlaceSlotQuad(block.pieces[used++], GetHudSheetSprite(177), HudSheet, {cx + 48.0f + 64.0f * (i - 1), cy},
                          64.0f, 72.0f);
        PlaceSlotQuad(block.pieces[used++], GetHudSheetSprite(178), HudSheet, {cx + 48.0f + 64.0f * (n - 1), cy}, 24.0f,
                      72.0f);
    }
    // The bound is inclusive because the widest span uses one piece more than there are sockets.
    for (std::uint32_t i = used; i <= kSlotSockets; ++i) block.pieces[i].SetHidden(true);
    const Rgba8 colour = PulseTextColour(state.healthRatio, state.health, state.frame);
    for (std::uint32_t i = 0; i < used; ++i) SetSlotQuadColour(block.pieces[i], colour);
    const float groupWidth = n == 0 ? 64.0f : 64.0f * n;
    // Shared pivot of the pieces, so that a wide background turns as one body instead of each
    // piece about itself.
    const PrimVec2 g{cx + groupWidth / 2.0f, cy + 32.0f};
    if (SlotTilts(state)) {
        const float angle = PopupTiltAngle(state.arriving, state.leaveProgress, state.arrivalTimer);
        // A negative angle means no tilt, here and in the icon and plate layouts.
        if (angle >= 0.0f) {
            for (std::uint32_t i = 0; i < used; ++i) block.pieces[i].RotateAbout(angle, g);
        }
        return used;
    }
    const float u = state.useTimer;
    // Zero or less means the slot is not being used and the resting layout stands.
    if (!(u > 0.0f)) return used;
    const float s = SlotPopScale(u);
    if (used == 1) {
        ResizeQuadAbout(block.pieces[0], {cx + 36.0f, cy + 36.0f}, 72.0f * s, 72.0f * s);
    } else {
        const float left = g.x - s * groupWidth / 2.0f;
        ResizeQuadAbout(block.pieces[0], {left + 24.0f * s, g.y + 4.0f}, 48.0f * s, 72.0f * s);
        float r = left + 72.0f * s;
        for (std::uint32_t i = 1; i + 1 < used; ++i) {
            ResizeQuadAbout(block.pieces[i], {r + 8.0f, g.y + 4.0f}, 72.0f * s, 72.0f * s);
            r += 72.0f * s - 2.0f;
        }
        // The right cap's left edge is scaled about the group's centre. With span 2 and scale 1.5
        // the edge at cx + 112 is 48 from the centre, so it moves to cx + 64 + 72 = cx + 136. The
        // height terms cancel to cy + 36 at any scale, the same centre line as the other pieces.
        const float px = cx + 48.0f + 64.0f * (n - 1);
        const float top = cy - 4.0f;
        ResizeQuadAbout(block.pieces[used - 1],
                        {px + 12.0f * s + (px - g.x) * (s - 1.0f), top + 36.0f * s + (top - g.y) * (s - 1.0f) + 4.0f},
                        24.0f * s, 72.0f * s);
    }
    // Done last, and once per layout, because it turns the corners as they stand.
    for (std::uint32_t i = 0; i < used; ++i) ApplySlotVanish(block.pieces[i], u, g);
    return used;
}

// Uses the same rise and the same cell origin as LayoutSlotBackground, so icon and background move
// together when given the same state, slot and anchor.
void LayoutMonsterSlotIcon(MonsterSlotIcon& block, std::uint32_t monsterId, std::uint32_t firstSlot, PrimVec2 anchor,
                           const SlotState& state) {
    const float dy = PopupRiseOffset(state.raised, state.arriving, state.leaveProgress, state.bounce, state.arrivalTimer);
    const float cx = anchor.x + 32.0f + 64.0f * firstSlot, cy = anchor.y + 16.0f + dy;
    const SpriteDef* icon = GetMonsterIconSpriteB(static_cast<std::int32_t>(monsterId));
    // The three parts are hidden together, or the marks of the block's previous monster would
    // remain.
    if (!icon) {
        block.icon.SetHidden(true);
        block.selection.SetHidden(true);
        block.rank.SetHidden(true);
        return;
    }
    const SpriteDef& def = *icon;
    // Sizes round up to whole slots from half a slot over.
    const auto slotSize = [](float v) { return std::max(v, std::floor((v + 32.0f) / 64.0f) * 64.0f); };
    // A size of 40 becomes 64 and 96 becomes 128, while 95 stays 95, because rounding gives 64 and
    // a size is never reduced.
    float w = slotSize(def.w), h = slotSize(def.h);
    PlaceSlotQuad(block.icon, def, AllyMonsterIconSheet, {cx, cy}, w, h);
    const bool used = state.useTimer > 0.0f;
    // A used slot gets a fixed frame number, so its colour no longer pulses with the counter while
    // it fades.
    SetSlotQuadColour(block.icon, PulseTextColour(state.healthRatio, state.health, used ? 30u : state.frame));
    if (used) {
        const float s = SlotPopScale(state.useTimer);
        const PrimVec2 centre = QuadCentre(block.icon);
        w *= s;
        h *= s;
        ResizeQuadAbout(block.icon, centre, w, h);
        ApplySlotVanish(block.icon, state.useTimer, centre);
    } else {
        const float angle = PopupTiltAngle(state.arriving, state.leaveProgress, state.arrivalTimer);
        if (angle >= 0.0f) block.icon.RotateAboutCentre(angle);
    }
    // The selection frame is left out during arrival and use. Here w is therefore still the
    // unscaled width, and a 64-pixel icon gets a frame 72 wide; the height is 72 whatever the
    // icon's height.
    if (state.raised && !state.arriving && !used) {
        const SpriteDef& frame = GetHudSheetSprite(7);
        block.selection.SetSpriteRect(&frame, HudSheet, {cx, cy}, {w + 8.0f, 72.0f});
        block.selection.capA = 32.0f;
        block.selection.middle = 8.0f;
        block.selection.capB = 32.0f;
        block.selection.capScale = 1.0f;
        block.selection.horizontal = 1;
        block.selection.sheetWidth = frame.sheetWidth;
        block.selection.sheetHeight = frame.sheetHeight;
        block.selection.SetHidden(false);
    } else {
        block.selection.SetHidden(true);
    }
    const bool still = !state.raised && !state.arriving && state.leaveProgress < 0.0f;
    if (still && MonsterShowsRankMark(monsterId)) {
        PlaceSlotQuad(block.rank, GetHudSheetSprite(24), HudSheet, {cx + w + 8.0f - 32.0f, cy + h + 8.0f - 40.0f},
                      32.0f, 40.0f);
    } else {
        block.rank.SetHidden(true);
    }
}

// A negative hopTimer leaves the icon unturned. From 0 it turns by 4 pi times the timer, two full
// turns by 1: at 0.25 it has made half a turn.
void LayoutItemSlotIcon(CPrimQuad& icon, std::int32_t itemId, bool hideIcon, std::uint32_t slot, PrimVec2 anchor,
                        float hopTimer) {
    if (hideIcon) {
        icon.SetHidden(true);
        return;
    }
    PlaceSlotQuad(icon, GetRecoverStoneIconDef(itemId), CommonSheet,
                  {anchor.x + 32.0f + 64.0f * slot, anchor.y + 16.0f + PopupSpinAngle(hopTimer)}, 64.0f, 64.0f);
    if (hopTimer >= 0.0f) icon.RotateAboutCentre(4.0f * kSlotPi * hopTimer);
}

void LayoutSlotInfoPlate(CPrimStretch9& plate, std::uint32_t firstSlot, std::uint32_t span, PrimVec2 anchor,
                         const SlotState& state, bool hidden) {
    if (hidden) {
        plate.SetHidden(true);
        return;
    }
    const SpriteDef& def = GetHudSheetSprite(0);
    const float dy = PopupRiseOffset(state.raised, state.arriving, state.leaveProgress, state.bounce, state.arrivalTimer);
    // The plate begins 16 pixels left of its first cell and ends 16 past the last, so a span of 2
    // is 160 wide.
    plate.SetSpriteRect(&def, HudSheet, {anchor.x + 16.0f + 64.0f * firstSlot, anchor.y + dy},
                        {64.0f * span + 32.0f, 104.0f});
    ApplyNineSliceStyle(plate, 15, def);
    const float angle = PopupTiltAngle(state.arriving, state.leaveProgress, state.arrivalTimer);
    // Written even without a tilt, since the plate would otherwise keep the angle of an earlier
    // layout.
    plate.rotation = angle >= 0.0f ? angle : 0.0f;
    const bool resting = !state.arriving && state.leaveProgress < 0.0f;
    // A leaving plate fades with its progress: 0.25 gives 191. A negative progress during arrival
    // would exceed 255, so the value is clamped before the cast to a byte.
    plate.color.a = resting ? 255 : static_cast<std::uint8_t>(std::clamp((1.0f - state.leaveProgress) * 255.0f, 0.0f, 255.0f));
    plate.SetHidden(false);
}

void LayoutSlotCursor(CPrimStretch9& cursor, std::uint32_t slot, PrimVec2 anchor, float hopTimer) {
    if (!(hopTimer < 0.0f)) {
        cursor.SetHidden(true);
        return;
    }
    LayoutCursorFrame(cursor, {anchor.x + 16.0f + 64.0f * slot, anchor.y});
}

// The width of 96 is one 64-pixel cell with 16 on either side, and the height matches the row
// frame's 104.
void LayoutCursorFrame(CPrimStretch9& cursor, PrimVec2 pos) {
    const SpriteDef& def = HudGaugeSpriteDef(7);
    cursor.SetSpriteRect(&def, HudGaugeSheet, pos, {96.0f, 104.0f});
    ApplyNineSliceStyle(cursor, 16, def);
    cursor.SetHidden(false);
}

float SlotPopScale(float t) {
    if (t <= 0.1f) {
        // The growth from 1 to 1.5 is counted in whole hundredths: halfway, at t 0.05, the scale
        // is about 1.25. It then holds 1.5 until 0.4.
        const float j = std::trunc(t * 100.0f / 0.1f);
        return (100.0f - j + 1.5f * j) / 100.0f;
    }
    if (t <= 0.4f) return 1.5f;
    const float m = std::trunc((t - 0.1f) * 90.0f);
    return ((90.0f - m) * 1.5f + 0.5f * m) / 90.0f;
}

// No turn until t 0.4, then evenly up to 40 degrees at 1, so 0.7 gives 20. The alpha of the four
// corners is replaced, not multiplied, so colours must be set beforehand. The turn adds to the
// present corners; calling this twice on one layout would double it.
void ApplySlotVanish(CPrimQuad& quad, float t, PrimVec2 pivot) {
    const float degrees = t <= 0.4f ? 0.0f : (t - 0.4f) * 40.0f / 0.6f;
    quad.RotateAbout(degrees * kSlotPi / 180.0f, pivot);
    const std::uint8_t a = PopupFadeAlpha(t);
    for (Rgba8& c : quad.colors) c.a = a;
}

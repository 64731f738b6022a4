/*
 * Lets the player pick a ground point with a screen cursor and hands the result to the battle. The
 * phase lives in the battle's flag word, not in the object: Begin, StartSelecting and Confirm each
 * set their own bit and clear the other two, and Finish clears all three. Begin has to come first,
 * because it stores the start position that later places the cursor and serves as the result when
 * no point is picked. While selecting, Step moves the cursor and then picks again, and Draw
 * rebuilds its sprites from the world's points.
 */
#include "game/ui/hud/DestinationSelect.h"

#include "game/battle/BattleEnv.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/hud/OperationGuide.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/UIColor.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/prim/UIServices.h"
#include "game/ui/text/CommonSheet.h"
#include "game/ui/window/DrawHelpers.h"
#include "source/system/FrameStep.h"
#include "source/system/PadManager.h"

#include <algorithm>
#include <cmath>

namespace {

// Not owned here, and null until a battle installs its answers, so the code tests it before each
// use.
IHudDestinationWorld* g_destinationWorld = nullptr;

// The first three are phases, with at most one left set by the changes made here. The confirmed
// bit is only read: it stops Step and takes the cursor off the screen.
constexpr std::uint64_t kBegunBit = 1ull << 22, kSelectingBit = 1ull << 23, kChosenBit = 1ull << 24,
                        kConfirmedBit = 1ull << 26;
constexpr std::uint32_t kGuideSelecting = 15;
constexpr std::int32_t kPointIcon = 37;
constexpr float kNameGlyph = 28.0f;
constexpr std::int32_t kPlateStrip = 15;
constexpr float kPlateWidth = 420.0f, kPlateHeight = 40.0f;

// The point's name plate: 420 wide, its left end 210 left of the point, its top 50 below.
void PlaceNamePlate(CPrimStretch3& plate, const float at[2]) {
    const SpriteDef& def = HudGaugeSpriteDef(kPlateStrip);
    plate.SetSpriteRect(&def, HudGaugeSheet, {at[0] - kPlateWidth / 2.0f, at[1] + 50.0f}, {kPlateWidth, kPlateHeight});
    ApplyThreeSliceStyle(plate, kDestinationPlateStyle, def);
    plate.sheetWidth = 1024.0f;
    plate.sheetHeight = 512.0f;
    plate.SetHidden(false);
}

// With no battle the flags read as 0, which Step and Draw take as nothing to do and GetResult as
// no choice made.
std::uint64_t DestinationFlags() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env ? env->GetFlags() : 0;
}
// Clearing comes before setting, so a bit named in both masks ends up set.
void ChangeDestinationFlags(std::uint64_t set, std::uint64_t clear) {
    if (CBattleEnv* env = CBattleEnv::GetInstance()) env->SetFlags((env->GetFlags() & ~clear) | set);
}

} // namespace

void SetHudDestinationWorld(IHudDestinationWorld* world) { g_destinationWorld = world; }
IHudDestinationWorld* GetHudDestinationWorld() { return g_destinationWorld; }

// Puts the cursor at the centre of the 1920 by 1080 screen. The battle's phase bits and the stored
// positions are not touched; Finish is what clears the bits.
void CDestinationSelect::Reset() {
    active = 0;
    elapsed = 0;
    selected = nearest = -1;
    holdTimer = 0;
    cursor[0] = 960.0f;
    cursor[1] = 540.0f;
    shownPoints = 0;
}

// A second call while active is ignored, so the start position taken first holds until Finish or
// Reset.
void CDestinationSelect::Begin() {
    if (active) return;
    active = 1;
    elapsed = 0;
    float at[3];
    const IHudDestinationWorld* world = GetHudDestinationWorld();
    if (world && world->GetPlayerPosition(at)) {
        startPosition[0] = at[0], startPosition[1] = at[1], startPosition[2] = at[2], startPosition[3] = 1.0f;
    } else {
        // Without a player position the origin stands in, with w at 1 so that it can still be
        // projected like a real point.
        startPosition[0] = startPosition[1] = startPosition[2] = 0.0f;
        startPosition[3] = 1.0f;
    }
    // Dropping the chosen bit here keeps GetResult from reporting the previous choice.
    ChangeDestinationFlags(kBegunBit, kSelectingBit | kChosenBit);
}

// Relies on startPosition from Begin. Step and Draw also need the active flag, which Begin sets
// and this method does not.
void CDestinationSelect::StartSelecting(COperationGuide& guide) {
    elapsed = 0;
    ChangeDestinationFlags(kSelectingBit, kBegunBit | kChosenBit);
    IHudDestinationWorld* world = GetHudDestinationWorld();
    if (world) {
        world->HoldMovingUnits();
        world->SetParagraphStateBits(32);
    }
    guide.Clear();
    guide.SetGuide(kGuideSelecting);
    float matrix[16], bounds[4], screen[4];
    GetUIProjection(matrix, bounds);
    // The cursor starts over the player's unit. If that place does not project, it starts at the
    // screen centre.
    if (ProjectToScreen(screen, startPosition, matrix, bounds, false, false)) {
        cursor[0] = screen[0];
        cursor[1] = screen[1];
    } else {
        cursor[0] = 960.0f;
        cursor[1] = 540.0f;
    }
}

// The output is written in both cases: the chosen position with true, or the origin with w 1 and
// false. A result can be read from Confirm until Finish clears the chosen bit.
bool CDestinationSelect::GetResult(float out[4]) const {
    if (DestinationFlags() & kChosenBit) {
        std::copy(resultPosition, resultPosition + 4, out);
        return true;
    }
    out[0] = out[1] = out[2] = 0.0f;
    out[3] = 1.0f;
    return false;
}

void CDestinationSelect::Finish() {
    IHudDestinationWorld* world = GetHudDestinationWorld();
    if (world) {
        // The cast turns -1 into a huge number, so a cancelled choice marks no point as used.
        if (static_cast<std::uint32_t>(selected) < kPoints) world->MarkPointUsed(static_cast<std::uint32_t>(selected));
        world->SetParagraphStateBits(64);
    }
    elapsed = 0;
    ChangeDestinationFlags(0, kBegunBit | kSelectingBit | kChosenBit);
    active = 0;
}

void CDestinationSelect::Update(COperationGuide& guide) {
    SInput input;
    input.decide = IsDecideTriggered();
    input.cancel = IsCancelTriggered();
    // Without a pad manager the sticks keep their resting value of 127, which MoveCursor turns
    // into no movement.
    if (const CPadManager* pad = CPadManager::Instance()) {
        input.held = pad->GetHeld(0);
        input.stickX = pad->GetRawStick(0, 0);
        input.stickY = pad->GetRawStick(0, 1);
    }
    Step(input, guide);
}

// The point's ground position on view 0's screen.
bool CDestinationSelect::ProjectPoint(std::uint32_t index, float out[2]) const {
    // The height comes from the ground under the point, not from the point's own y. On failure the
    // output stays unwritten, so callers must test the return value.
    const IHudDestinationWorld* world = GetHudDestinationWorld();
    IHudDestinationWorld::SPoint p;
    if (!world || !world->GetPoint(index, p)) return false;
    const float point[4] = {p.position[0], world->GetGroundHeight(p.position[0], p.position[2]), p.position[2], 1.0f};
    float matrix[16], bounds[4], screen[4];
    GetUIProjection(matrix, bounds);
    if (!ProjectToScreen(screen, point, matrix, bounds, false, false)) return false;
    out[0] = screen[0];
    out[1] = screen[1];
    return true;
}

void CDestinationSelect::Step(const SInput& input, COperationGuide& guide) {
    const std::uint64_t flags = DestinationFlags();
    // Outside the selecting phase the rest of this method only counts elapsed time.
    if (!active || !(flags & (kBegunBit | kSelectingBit | kChosenBit)) || (flags & kConfirmedBit)) return;
    if (!(flags & kChosenBit) && (flags & kSelectingBit)) {
        // The selection tested here was made by the previous update's PickNearest. Decide is
        // looked at before cancel, so it wins when both arrive together.
        if (input.decide && selected >= 0) {
            Confirm(guide);
            return;
        }
        float at[2];
        if (input.decide) {
            // Nothing within reach: the cursor only jumps onto the nearest point.
            if (nearest >= 0 && ProjectPoint(static_cast<std::uint32_t>(nearest), at)) cursor[0] = at[0], cursor[1] = at[1];
        } else if (input.cancel) {
            // Cancelling still ends in the chosen phase: with -1, Confirm gives the start position
            // as the result.
            selected = -1;
            Confirm(guide);
            return;
        }
        // The cursor moves before the pick, so the selection belongs to the new cursor position.
        // The pull inside MoveCursor therefore works with the nearest point of the update before.
        MoveCursor(input);
        PickNearest();
        const IHudDestinationWorld* world = GetHudDestinationWorld();
        // With no world or no stage points there is nothing to choose, so the selection ends
        // without waiting for a button.
        if (!world || world->GetStagePointCount() < 1) {
            Confirm(guide);
            return;
        }
    }
    elapsed += GetFrameStep();
}

void CDestinationSelect::Confirm(COperationGuide& guide) {
    elapsed = 0;
    guide.Clear();
    IHudDestinationWorld* world = GetHudDestinationWorld();
    IHudDestinationWorld::SPoint p;
    // A selection of -1 fails the first test through the cast. The world is asked again for the
    // point, and an invalid answer also falls back to the start position.
    if (static_cast<std::uint32_t>(selected) < kPoints && world && world->GetPoint(static_cast<std::uint32_t>(selected), p) &&
        static_cast<std::uint32_t>(p.id) < kPoints) {
        resultPosition[0] = p.position[0], resultPosition[1] = p.position[1], resultPosition[2] = p.position[2];
    } else {
        std::copy(startPosition, startPosition + 3, resultPosition);
    }
    resultPosition[3] = 1.0f;
    // The phase changes before the party is moved, so the world already sees the chosen bit during
    // that call.
    ChangeDestinationFlags(kChosenBit, kBegunBit | kSelectingBit);
    if (world) world->MovePartyToPoint(selected, resultPosition);
}

// Moves the cursor by up to 20 pixels per axis from the input and adds a pull towards the nearest
// point, then clamps the sum.
void CDestinationSelect::MoveCursor(const SInput& input) {
    float dx = 0.0f, dy = 0.0f;
    const std::uint32_t pad = input.held;
    // Any of the four direction bits overrides the stick entirely.
    if (pad & 0xF0u) {
        // Left wins over right, up over down.
        dx = (pad & (1u << 7)) ? -1.0f : (pad & (1u << 5)) ? 1.0f : 0.0f;
        dy = (pad & (1u << 4)) ? -1.0f : (pad & (1u << 6)) ? 1.0f : 0.0f;
    } else {
        // The resting value 127 gives 0, 0 gives -1 and 254 gives 1, so a stick at 254 moves the
        // cursor 20 pixels.
        dx = (static_cast<float>(input.stickX) - 127.0f) / 127.0f;
        dy = (static_cast<float>(input.stickY) - 127.0f) / 127.0f;
    }
    float mx = dx * kSpeed, my = dy * kSpeed;
    const bool moving = std::fabs(mx) > 0.0001f || std::fabs(my) > 0.0001f;
    // The pull lasts for 30 frames after the last movement, so the cursor drifts on for a moment
    // once the stick is released.
    if (moving) holdTimer = kHoldFrames;
    else holdTimer -= static_cast<std::int32_t>(GetFrameStep());
    float at[2];
    if (holdTimer > 0 && nearest >= 0 && ProjectPoint(static_cast<std::uint32_t>(nearest), at)) {
        const float ex = at[0] - cursor[0], ey = at[1] - cursor[1];
        const float d = std::sqrt(ex * ex + ey * ey);
        // Below 20 pixels the pull stops, which keeps the cursor from shaking around the point and
        // the division away from zero. A point 100 pixels to the right adds 0.3 * 20 = 6 pixels to
        // the x movement.
        if (d >= 20.0f && d <= 200.0f) {
            mx += ex / d * 0.3f * kSpeed;
            my += ey / d * 0.3f * kSpeed;
        }
    }
    // Keeps x within 48 to 1872 and y within 48 to 1032.
    cursor[0] = std::clamp(cursor[0] + mx, kMargin, 1920.0f - kMargin);
    cursor[1] = std::clamp(cursor[1] + my, kMargin, 1080.0f - kMargin);
}

// Sets two results: nearest has no distance limit and serves the pull and the jump, while selected
// needs less than 100 pixels. With the closest point 150 pixels away, nearest is set and selected
// is -1, so decide jumps the cursor there instead of confirming.
void CDestinationSelect::PickNearest() {
    const IHudDestinationWorld* world = GetHudDestinationWorld();
    nearest = -1;
    float best = 0.0f;
    for (std::uint32_t i = 0; world && i < kPoints; ++i) {
        IHudDestinationWorld::SPoint p;
        float at[2];
        if (!world->GetPoint(i, p) || static_cast<std::uint32_t>(p.id) >= kPoints || p.state != 2 || !ProjectPoint(i, at))
            continue;
        const float d = std::hypot(at[0] - cursor[0], at[1] - cursor[1]);
        // The test for a negative nearest accepts the first point whatever best holds. At equal
        // distances the lower index stays.
        if (nearest < 0 || d < best) nearest = static_cast<std::int32_t>(i), best = d;
    }
    selected = nearest >= 0 && best < kSnapDistance ? nearest : -1;
}

void CDestinationSelect::Draw() {
    // Cleared before the early return, so the count does not keep the points of an earlier draw.
    shownPoints = 0;
    const std::uint64_t flags = DestinationFlags();
    if (!active || !(flags & kSelectingBit)) return;
    const IHudDestinationWorld* world = GetHudDestinationWorld();
    for (std::uint32_t i = 0; world && i < kPoints; ++i) {
        IHudDestinationWorld::SPoint p;
        float at[2];
        if (!world->GetPoint(i, p) || p.state != 2 || !ProjectPoint(i, at)) continue;
        const bool chosen = static_cast<std::int32_t>(i) == selected;
        const float half = chosen ? 28.0f : 18.0f;
        // Shown points are packed to the front: if only points 3 and 7 are visible they take slots
        // 0 and 1. Plates, names and glyph counts use the same slot, not the point index.
        CPrimSprt& icon = icons[shownPoints++];
        icon.SetSprite(&GetHudSheetSprite(kPointIcon), HudSheet);
        icon.rect[0] = at[0] - half, icon.rect[1] = at[1] - half, icon.rect[2] = at[0] + half, icon.rect[3] = at[1] + half;
        icon.color = GetUIColor(chosen ? 84 : 58);
        icon.SetHidden(false);
        // The plate, and the name centred 62 below the point over it.
        const std::uint32_t n = shownPoints - 1;
        PlaceNamePlate(plates[n], at);
        // Set to zero first, because a point without a name leaves the loop early and must not
        // queue glyphs from another draw.
        nameGlyphs[n] = 0;
        CTextDrawer* drawer = CTextDrawer::Get();
        const char* name = world->GetPointName(i);
        if (!drawer || !name) continue;
        const float size[2] = {kNameGlyph, kNameGlyph};
        float extent[2] = {0.0f, 0.0f};
        // Measured before drawing because centring needs the width. The cap of 108 is the size of
        // one row of names.
        const std::uint32_t glyphs = std::min(drawer->Measure(name, size, 0.0f, extent, 1920.0f), kNameGlyphs);
        const float pos[2] = {at[0] - extent[0] / 2.0f, at[1] + 62.0f};
        drawer->Begin(pos, size, chosen ? 20 : 14, 15);
        nameGlyphs[n] = drawer->Draw(names[n], name, glyphs);
    }
    CPrimDrawList* list = CPrimDrawList::Get();
    if (!list) return;
    list->Add(icons, shownPoints * static_cast<std::uint32_t>(sizeof(CPrimSprt)), CPrimDrawList::kNoLayer);
    for (std::uint32_t n = 0; n < shownPoints; ++n) {
        list->Add(plates[n], CPrimDrawList::kNoLayer);
        list->Add(names[n], nameGlyphs[n] * static_cast<std::uint32_t>(sizeof(CPrimSprt)), CPrimDrawList::kNoLayer);
    }
    // Once confirmed, the points are still drawn but the cursor is not.
    if (flags & kConfirmedBit) return;
    SetupPromptCursor(cursorSprite, cursor);
    list->Add(cursorSprite, CPrimDrawList::kNoLayer);
}

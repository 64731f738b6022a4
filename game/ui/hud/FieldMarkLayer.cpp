/*
 * Draws the markers that sit on the battlefield: the lock-on marker, the highlight on the player's
 * unit, the target marks and the party markers. Marks and party markers live on short timers that
 * their callers or Update must keep renewing, and they vanish when the renewal stops. Update ages
 * the timers and advances the animation counters, and Draw turns those counters into size and
 * opacity. Draw also plays the stamp's sound, so it changes state too.
 */
#include "game/ui/hud/FieldMarkLayer.h"

#include "game/sound/SoundPlay.h"
#include "game/ui/hud/DamagePopupLayer.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/UIServices.h"
#include "source/system/FrameStep.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kNoMarkUnit = CDamagePopupLayer::kNoUnit;
// A negative alive count means that the slot is free.
constexpr CFieldMarkLayer::SMark kNoMark{{0.0f, 0.0f, 0.0f}, -1, -1, -1, 0};
// A mark's countdown ends at 0, and Draw uses 100 minus the countdown as the mark's age.
constexpr std::int16_t kRise = 100;
// HUD-sheet cells: the lock-on marker's half, the highlight's two layers, the target
// mark's base and stamp, the party marker.
constexpr std::int32_t kMarkerDef = 5, kHighlightDefs[2] = {145, 146}, kMarkDef = 40, kStampDef = 41,
                       kPartyDef = 42;
constexpr std::uint32_t kStampPriority = 0;

std::int16_t CountDown(std::int16_t v, std::uint32_t step) { return static_cast<std::int16_t>(v - static_cast<std::int16_t>(step)); }

// The rise is added to the world height before projecting. The output may be used only when this
// returns true.
bool ProjectMark(const float p[3], float rise, float out[4]) {
    float matrix[16], bounds[4];
    const float point[4] = {p[0], p[1] + rise, p[2], 1.0f};
    return GetUIProjection(matrix, bounds) && ProjectToScreen(out, point, matrix, bounds, false, false);
}

void QueueMarkSprites(const CPrimSprt* first, std::uint32_t n) {
    CPrimDrawList* list = CPrimDrawList::Get();
    if (list && n) list->Add(first, n * static_cast<std::uint32_t>(sizeof(CPrimSprt)), CPrimDrawList::kNoLayer);
}

} // namespace

void CFieldMarkLayer::Reset() {
    lockOnUnit = kNoMarkUnit;
    highlightCounter = highlightTimer = 0;
    for (SMark& m : marks) m = kNoMark;
    for (SPartyMarker& p : partyMarkers) p = SPartyMarker{kNoMarkUnit, -1};
    marksInFront = 0;
}

// Meant to be called repeatedly: while the highlight still runs, a call only renews its 10 frames,
// and the animation restarts only after it has run out.
void CFieldMarkLayer::Flash() {
    if (highlightTimer <= 0) highlightCounter = 0;
    highlightTimer = 10;
}

void CFieldMarkLayer::SetMark(std::uint32_t index, const float position[3]) {
    if (index >= kMarks) return;
    SMark& m = marks[index];
    std::copy(position, position + 3, m.position);
    // Only a free slot starts the animation; later calls just move the mark and renew its life.
    if (m.alive < 0) {
        // Marks appear in pairs after the first: index 0 waits 0 frames, 1 and 2 wait 10, 3 and 4
        // wait 20. Index 1 thus starts with a countdown of 110, which Draw reads as age -10.
        m.delay = static_cast<std::int16_t>((index + 1) / 2 * 10);
        m.countdown = static_cast<std::int16_t>(m.delay + kRise);
        m.soundPlayed = 0;
    }
    m.alive = kKeepFrames;
    marksInFront = 0;
}

// Does not start a countdown. In a free slot it stays at -1, which gives age 101, so the mark
// shows at once in its settled form.
void CFieldMarkLayer::SetFrontMark(const float position[3]) {
    std::copy(position, position + 3, marks[0].position);
    marks[0].alive = kKeepFrames;
    // One flag covers all marks, so the last call of SetMark or SetFrontMark decides the depth for
    // every one of them.
    marksInFront = 1;
}

void CFieldMarkLayer::Update() {
    const std::uint32_t step = GetFrameStep();
    const IHudUnits* units = GetHudUnits();
    lockOnUnit = units ? units->GetLockOnUnit() : kNoMarkUnit;
    if (highlightTimer > 0) {
        highlightCounter += static_cast<std::int32_t>(step);
        highlightTimer = std::max(0, highlightTimer - static_cast<std::int32_t>(step));
        if (highlightCounter >= 60) highlightCounter -= 40; // the breath loops over 20..59
    } else {
        highlightCounter = 0;
    }
    for (SMark& m : marks) {
        // Stops at 0, which holds the age at 100 for as long as the mark is renewed.
        if (m.countdown > 0) m.countdown = std::max<std::int16_t>(0, CountDown(m.countdown, step));
        if (m.alive >= 0) m.alive = CountDown(m.alive, step);
        // Freeing the slot lets the next SetMark play the appearance again from its start.
        if (m.alive < 0) m = kNoMark;
    }
    for (SPartyMarker& p : partyMarkers) {
        if (p.timer >= 0) p.timer -= static_cast<std::int32_t>(step);
        if (p.timer < 0) p = SPartyMarker{kNoMarkUnit, -1};
    }
    // Comes after the ageing, so old marks and markers still time out when there are no units to
    // ask.
    if (!units) return;
    for (std::uint32_t i = 0; i < kPartyMarkers; ++i) {
        const std::uint32_t unit = units->GetPartyUnit(i);
        // Renewed on each update while the unit qualifies; otherwise the marker runs out by its
        // timer.
        if (unit < kNoMarkUnit && units->IsPresent(unit) && units->IsSwitchable(unit))
            partyMarkers[i] = SPartyMarker{unit, kKeepFrames};
    }
}

void CFieldMarkLayer::Draw() {
    const IHudUnits* units = GetHudUnits();
    float at[4], where[3];
    // The tests run in order: the joint's position has to be fetched before it can be projected.
    if (HudSheet && units && lockOnUnit < kNoMarkUnit && units->IsDisplayable(lockOnUnit) &&
        units->GetReferenceJoint(lockOnUnit, where) && ProjectMark(where, 50.0f, at)) {
        const SpriteDef& half = GetHudSheetSprite(kMarkerDef);
        for (int side = 0; side < 2; ++side) {
            CPrimSprt& s = marker[side];
            s.SetSprite(&half, HudSheet);
            s.rect[0] = side ? at[0] : at[0] - 56.0f;
            s.rect[2] = side ? at[0] + 56.0f : at[0];
            s.rect[1] = at[1];
            s.rect[3] = at[1] + 60.0f;
            if (side) std::swap(s.uv[0], s.uv[2]); // the right half mirrored
            s.depth = at[2];
            s.SetHidden(false);
        }
        QueueMarkSprites(marker, 2);
    }
    const std::uint32_t player = units ? units->GetPlayerUnit() : kNoMarkUnit;
    // The player index is valid only when units exists, so this comparison also guards the calls
    // that follow.
    if (HudSheet && highlightCounter > 0 && player < kNoMarkUnit && units->IsDisplayable(player) &&
        units->GetPosition(player, where) && ProjectMark(where, 0.0f, at)) {
        const float c = static_cast<float>(highlightCounter);
        float s = 1.0f, a = 1.0f;
        if (c < 20.0f) {
            // The highlight shrinks from 4 times its size at count 0 through 2.325 at 7 to 0.65 at
            // 14, then grows back to 1 at 20. Its opacity reaches half at 5 and full at 14.
            s = c < 14.0f ? (1.0f - c / 14.0f) * 3.35f + 0.65f : (c - 14.0f) / 6.0f * 0.35f + 0.65f;
            a = c < 5.0f ? c / 5.0f * 0.5f : std::min(1.0f, 0.5f + (c - 5.0f) / 9.0f * 0.5f);
        } else {
            // One breath takes 40 counts: it fades out while shrinking to 0.9, then returns. Both
            // ends have full opacity and size 1, so the jump from 60 back to 20 does not show.
            const float d = c - 20.0f;
            if (d < 20.0f) {
                a = 1.0f - d / 20.0f;
                s = 1.0f - d / 20.0f * 0.1f;
            } else {
                a = (d - 20.0f) / 20.0f;
                s = 0.9f + a * 0.1f;
            }
        }
        for (int i = 0; i < 2; ++i) {
            SetHudSpriteCentred(highlight[i], kHighlightDefs[i], PrimVec2{at[0], at[1]}, s);
            highlight[i].color.a = static_cast<std::uint8_t>(std::clamp(a, 0.0f, 1.0f) * 255.0f);
            highlight[i].depth = at[2];
        }
        QueueMarkSprites(highlight, 2);
    }
    std::uint32_t drawn = 0;
    for (SMark& m : marks) {
        if (m.alive < 0 || !HudSheet || !ProjectMark(m.position, 0.0f, at)) continue;
        float depth = 0.0f;
        // A mark whose depth cannot be lowered is skipped before it takes a sprite slot, which
        // keeps both sprite arrays packed and paired.
        if (!LowerHudMarkDepth(at[2], &depth)) continue;
        if (marksInFront) depth = 0.0f;
        // The mark's age in frames, negative while its delay still runs.
        const std::int32_t e = kRise - m.countdown;
        CPrimSprt& base = markSprites[drawn];
        CPrimSprt& stamp = stampSprites[drawn];
        ++drawn;
        SetHudSpriteCentred(base, kMarkDef, PrimVec2{at[0], at[1]}, 1.0f);
        // Invisible during the delay, then faded in over three frames: 85 at age 1, 170 at age 2,
        // and 255 from age 3.
        base.color.a = e < 0 ? 0 : e < 3 ? static_cast<std::uint8_t>(e * 255 / 3) : 255;
        base.depth = depth;
        // From e 10 the stamp falls from three times its size, settled by e 40.
        const float t = std::clamp((static_cast<float>(e) - 10.0f) / 30.0f, 0.0f, 1.0f);
        // At age 25 t is 0.5, so the stamp is drawn at twice its size.
        SetHudSpriteCentred(stamp, kStampDef, PrimVec2{at[0], at[1]}, 3.0f - 2.0f * t);
        // Rises slowly first, with age 13 giving 3 * 128 / 6 = 64, and goes to full from age 16.
        // The max keeps ages below 10 from giving a negative value.
        stamp.color.a = e < 16 ? static_cast<std::uint8_t>(std::max(0, e - 10) * 128 / 6) : 255;
        stamp.SetHidden(e < 10);
        stamp.depth = depth;
        // The frame step can step over e = 40: the stamp sounds on the first draw past it.
        if (e >= 40 && !m.soundPlayed) {
            m.soundPlayed = 1;
            PlaySE(kStampSound, kStampPriority, nullptr, 1.0f, 0.0f, 0, 1.0f);
        }
    }
    QueueMarkSprites(markSprites, drawn);
    QueueMarkSprites(stampSprites, drawn);
    std::uint32_t markers = 0;
    for (const SPartyMarker& p : partyMarkers) {
        // Presence is tested again because a marker outlives its last renewal by its timer. The
        // unit in armsUnit gets no party marker.
        if (!HudSheet || p.unit >= kNoMarkUnit || p.unit == armsUnit || !units || !units->IsPresent(p.unit) ||
            !units->IsSwitchable(p.unit) || !units->GetPosition(p.unit, where) || !ProjectMark(where, 80.0f, at))
            continue;
        CPrimSprt& s = partySprites[markers++];
        SetHudSpriteCentred(s, kPartyDef, PrimVec2{at[0], at[1]}, 1.0f);
        s.depth = at[2];
    }
    QueueMarkSprites(partySprites, markers);
}

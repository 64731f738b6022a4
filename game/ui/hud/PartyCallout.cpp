/*
 * Runs a timed sign-and-glow animation for the party members that carry the callout flag. Starting
 * it records which slots are called out and requests the jingle; each update then advances one
 * shared timer, and drawing turns that timer into two poses applied to every flagged slot. The
 * pose functions are pure, so the picture depends on the timer alone. The end needs both the timer
 * at its limit and the jingle finished.
 */
#include "game/ui/hud/PartyCallout.h"

#include "game/sound/BGMPlay.h"
#include "game/ui/hud/HudParty.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/hud/UnitInfoPanel.h"
#include "game/ui/prim/PrimDrawList.h"
#include "source/system/FrameStep.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kCalloutJingleVolume = 0.78875f;
constexpr std::int32_t kSignDef = 167;

// A linear ramp over a phase of n frames, e whole frames in.
float CalloutRamp(float from, float to, float e, float n) { return ((n - e) * from + e * to) / n; }
// Dropping the fraction makes the ramps move in whole-frame steps even though the timer is
// fractional: t = 35.5 in a phase from 30 gives 5.
float CalloutElapsed(float t, float phaseStart) { return std::trunc(t - phaseStart); }

} // namespace

SCalloutSignPose CalloutSignPose(float t) {
    if (t <= 30.0f) return {0.0f, 110.0f};
    if (t <= 40.0f) {
        // Halfway, at e = 5 of 10, alpha is 0.5 and the offset (5 * 110 + 5 * -70) / 10 = 20. The
        // phase runs past the rest position to -70, and the next two swing back through 20 to 0.
        const float e = CalloutElapsed(t, 30.0f);
        return {CalloutRamp(0.0f, 1.0f, e, 10.0f), CalloutRamp(110.0f, -70.0f, e, 10.0f)};
    }
    if (t <= 49.0f) return {1.0f, CalloutRamp(-70.0f, 20.0f, CalloutElapsed(t, 40.0f), 9.0f)};
    if (t <= 58.0f) return {1.0f, CalloutRamp(20.0f, 0.0f, CalloutElapsed(t, 49.0f), 9.0f)};
    if (t <= 260.0f) return {1.0f, 0.0f};
    if (t <= 275.0f) return {CalloutRamp(1.0f, 0.0f, CalloutElapsed(t, 260.0f), 15.0f), 0.0f};
    return {0.0f, 0.0f};
}

SCalloutGlowPose CalloutGlowPose(float t) {
    if (t <= 30.0f) return {0.0f, 1.0f, 1.0f};
    if (t <= 89.0f) return {CalloutRamp(0.0f, 1.0f, CalloutElapsed(t, 30.0f), 59.0f), 1.0f, 1.0f};
    if (t <= 260.0f) {
        // Two full cosine cycles over 171 frames keep alpha between 0.5 and 1. Both ends land on
        // 1, so the pulse joins the phases before and after without a jump.
        const float theta = 720.0f * (t - 89.0f) / 171.0f * 3.14159265358979f / 180.0f;
        return {0.5f + 0.25f * (1.0f + std::cos(theta)), 1.0f, 1.0f};
    }
    // The glow first flattens to a tenth of its height, then stretches to six times its width
    // while it fades.
    if (t <= 265.0f) return {1.0f, 1.0f, CalloutRamp(1.0f, 0.1f, CalloutElapsed(t, 260.0f), 5.0f)};
    if (t <= 275.0f) {
        const float e = CalloutElapsed(t, 265.0f);
        return {CalloutRamp(1.0f, 0.0f, e, 10.0f), CalloutRamp(1.0f, 6.0f, e, 10.0f), 0.1f};
    }
    return {0.0f, 1.0f, 1.0f};
}

// The HUD's single-unit mode, which would flag only the controlled member, is never
// set by any part of the HUD: every flagged member is called out.
void CPartyCallout::StartPartyCallout() {
    IHudParty* party = GetHudParty();
    // A start during a running callout changes nothing: neither the timer nor the flags restart.
    if (active || !party) return;
    bool any = false;
    for (std::uint32_t slot = 0; slot < 4; ++slot) {
        SHudUnitValues v;
        const std::uint32_t unit = party->GetPartyUnitSlot(slot);
        // The order of the tests matters: the values are read only after the unit number is valid
        // and the query has succeeded.
        const bool called = unit < kHudNoUnit && party->GetUnitValues(unit, v) && v.live && v.hp > 0 && v.calloutFlag;
        flagged[slot] = called ? 1 : 0;
        any = any || called;
    }
    if (!any) return;
    timer = 0.0f;
    RequestBGM(kJingle, kCalloutJingleVolume, false, false, false, nullptr);
    active = 1;
}

void CPartyCallout::StopPartyCallout() {
    active = 0;
    timer = 0.0f;
    for (std::uint8_t& f : flagged) f = 0;
}

bool CPartyCallout::IsPartySlotCalledOut(std::uint32_t partySlot) const {
    // The flag drops at 320 frames, even if the jingle still keeps the callout active.
    return active && partySlot < 4 && timer < kLength && flagged[partySlot];
}

void CPartyCallout::Update(float deltaFrames) {
    if (!active) return;
    if (timer >= kLength && !(GetTargetBGMId() == kJingle && IsBGMPlaying())) {
        StopPartyCallout();
        return;
    }
    // A negative delta counts as 0, and the timer waits at 320 until the jingle ends.
    timer = std::min(timer + std::max(deltaFrames, 0.0f), kLength);
    frameCounter += GetFrameStep();
}

void CPartyCallout::Draw() {
    IHudParty* party = GetHudParty();
    CPrimDrawList* list = CPrimDrawList::Get();
    if (!active || !party || !list) return;
    const SCalloutSignPose sign = CalloutSignPose(timer);
    const SCalloutGlowPose glow = CalloutGlowPose(timer);
    const SpriteDef& def = GetHudSheetSprite(kSignDef);
    const float w = static_cast<float>(def.w), h = static_cast<float>(def.h);
    const std::uint32_t controlled = party->GetControlledPartyIndex() % 4;
    std::uint32_t order = 0; // the member's place among the others, as the party displays count
    for (std::uint32_t k = 0; k < 4; ++k) {
        const std::uint32_t slot = (controlled + k) % 4;
        const bool self = k == 0;
        if (!self && party->GetPartyUnitSlot(slot) >= kHudNoUnit) continue;
        // The place is taken before the flag test, so an unflagged member still uses up its row.
        // Places 0, 1 and 2 give base heights 568, 472 and 376.
        const std::uint32_t place = self ? 0 : order++;
        if (!flagged[slot] || (sign.alpha <= 0.0f && glow.alpha <= 0.0f)) continue;
        const float size = self ? 1.0f : 0.5f;
        const PrimVec2 centre =
            self ? PrimVec2{960.0f, 480.0f + sign.y}
                 : PrimVec2{216.0f, 376.0f + 96.0f * static_cast<float>(2 - static_cast<std::int32_t>(place)) + sign.y +
                                        GetHudLowerOffset()};
        SGroup& g = groups[slot];
        const float sw = w * size, sh = h * size;
        g.sign.SetSpriteRect(&def, HudSheet, {centre.x - sw / 2.0f, centre.y - sh / 2.0f}, {sw, sh});
        g.sign.color.a = static_cast<std::uint8_t>(std::clamp(sign.alpha, 0.0f, 1.0f) * 255.0f);
        g.sign.SetHidden(false);
        const float gw = sw * glow.width, gh = sh * glow.height;
        g.glow.SetSpriteRect(&def, HudSheet, {centre.x - gw / 2.0f, centre.y - gh / 2.0f}, {gw, gh});
        g.glow.SetBlendMode(1);
        g.glow.color.a = static_cast<std::uint8_t>(std::clamp(glow.alpha, 0.0f, 1.0f) * 255.0f);
        g.glow.SetHidden(false);
        list->Add(g);
    }
}

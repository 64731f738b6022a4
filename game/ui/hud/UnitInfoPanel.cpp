/*
 * Steps and draws the party's panels. Init binds the displays to units. Each frame, Update reads
 * every display's unit through ReadUnit, moves its lagging gauges and timers, and then applies the
 * poses of a running swap. Draw packs the results into a UnitStatusRecord, has the layout build
 * the primitives, fades them by the display's alpha and queues them. Draw also writes the shown
 * icon indices back into the counters that Update rotates. StartPartySwitch sets switchCountdown,
 * which both Update and Draw turn into step t for the pose functions; players[0] is the panel
 * coming in and players[1] the one leaving.
 */
#include "game/ui/hud/UnitInfoPanel.h"

#include "game/ui/hud/HudSheets.h"
#include "game/battle/BattleEnv.h"
#include "game/data/CharacterIndex.h"
#include "game/ui/hud/PartyCallout.h"
#include "game/ui/hud/PointerEffects.h"
#include "game/ui/query/PartyQueries.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/UIServices.h"
#include "game/ui/prim/UIColor.h"
#include "source/system/FrameStep.h"

#include <algorithm>

namespace {

constexpr float kPlayerHpDivisor = 220.0f, kPlayerMpDivisor = 148.0f, kPartyHpDivisor = 136.0f;
constexpr float kPlayerX = 60.0f, kPlayerY = 672.0f;
constexpr float kPartyX = 56.0f;
constexpr std::uint32_t kSwitchSound = 132;
constexpr std::uint32_t kPinchVoiceBase = 13;
// The banner over the incoming panel; its cell carries the language's own art.
constexpr std::int32_t kSwitchBannerDef = 156;
// The experience gauge's frame, back and fill colours; the HUD flag byte's bit that
// hides the one-digit counter.
constexpr std::uint32_t kExpFrameColour = 86, kExpBackColour = 87, kExpFillColour = 29;
constexpr std::uint8_t kHideCounterBit = 1u << 6;


// Rows stack upward: index 0 sits at 540, 1 at 444 and 2 at 348. The subtraction is unsigned, so i
// must stay within 0..2; 3 would wrap to a huge value.
float PartyRowY(std::uint32_t i) { return 348.0f + 96.0f * static_cast<float>(2 - i); }

std::int32_t PanelFrameStep() { return static_cast<std::int32_t>(GetFrameStep()); }

// Fails when there is no party, when the unit is the "none" value or above, or when the party has
// no values for it. A true result therefore also tells the caller that GetHudParty() is not null.
bool ReadUnit(std::uint32_t unit, SHudUnitValues& out) {
    return GetHudParty() && unit < kHudNoUnit && GetHudParty()->GetUnitValues(unit, out);
}

// Scales the layout's own alpha instead of replacing it, so a translucent part keeps its
// proportion: 128 at a panel alpha of 127 gives 63. Panel alphas above 255 count as 255, which
// keeps the result within a byte.
std::uint8_t PanelAlphaScaled(std::uint8_t a, std::uint32_t alpha) {
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(a) * std::min<std::uint32_t>(alpha, 255) / 255);
}
template <class P>
void Fade(P& prim, std::uint32_t alpha) {
    prim.color.a = PanelAlphaScaled(prim.color.a, alpha);
}
template <class P>
void FadeAll(P* prims, std::uint32_t n, std::uint32_t alpha) {
    for (std::uint32_t i = 0; i < n; ++i) Fade(prims[i], alpha);
}
// The masks and the depth reset are left as laid out, because they cut the fills by depth; only
// the frame and the two fills take the panel's alpha.
void FadeGauge(GaugeBlock& g, std::uint32_t alpha) {
    Fade(g.frame, alpha);
    Fade(g.trail, alpha);
    Fade(g.main, alpha);
}

// The rotation of the icon lists once a second: running counters step on within 0..99.
void RotateIcons(std::uint32_t& second, std::int32_t* counters, std::uint32_t n) {
    // Frames beyond 60 are dropped, not carried over: 59 plus a step of 2 starts again at 0.
    second += GetFrameStep();
    if (second < 60) return;
    second = 0;
    // A counter of -1 stands for an empty list and does not move. Once the list has an icon,
    // CollectStatusIcons turns the -1 into index 0, Draw stores that, and the rotation starts from
    // there.
    for (std::uint32_t i = 0; i < n; ++i)
        if (counters[i] >= 0) counters[i] = (counters[i] + 1) % 100;
}

// Fills what both panel kinds share; the gauge fills, trails and icon lists are left to the
// caller. Negative values become 0 first, since the record is unsigned and -1 would turn into
// about four billion.
void FillCommon(UnitStatusRecord& r, const SHudUnitValues& v) {
    r.characterId = v.familyId;
    r.name = v.name;
    r.level = static_cast<std::uint32_t>(std::max(v.level, 0));
    r.hp = static_cast<std::uint32_t>(std::max(v.hp, 0));
    r.hpMax = static_cast<std::uint32_t>(std::max(v.maxHp, 0));
    r.mp = static_cast<std::uint32_t>(std::max(v.mp, 0));
    r.mpMax = static_cast<std::uint32_t>(std::max(v.maxMp, 0));
}

} // namespace

float GetHudLowerOffset() { return GetHudParty() && (GetHudParty()->GetDisplayOptionFlags() & 1u) ? 0.0f : 72.0f; }

void CollectStatusIcons(UnitStatusRecord& record, std::uint32_t unit, std::int32_t counter1, std::int32_t counter2,
                           std::int32_t counter3, bool partyMode) {
    std::uint8_t categories[8] = {};
    // The count is cut to the 8 entries the array can hold. With no party or no unit it is 0, and
    // all three lists come out empty.
    const std::uint32_t n = GetHudParty() && unit < kHudNoUnit ? std::min(GetHudParty()->GetConditionIcons(unit, categories), 8u) : 0;
    std::uint32_t counts[3] = {0, 0, 0};
    for (auto& list : record.statusRing)
        for (std::int8_t& e : list) e = -1;
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint8_t c = categories[i];
        if (c > 6) continue;
        // Outside party mode, categories 5, 1, 6, 2 give the lists {1, 2}, {5} and {6}; in party
        // mode the first list gets {5, 1, 6, 2}. Order within a list is the order received, and a
        // category above 6 takes no place.
        const std::uint32_t list = partyMode ? 0 : c <= 3 ? 0 : c <= 5 ? 1 : 2;
        if (counts[list] < 8) record.statusRing[list][counts[list]++] = static_cast<std::int8_t>(c);
    }
    const std::int32_t counters[3] = {counter1, counter2, counter3};
    for (std::uint32_t list = 0; list < 3; ++list) {
        const std::int32_t len = static_cast<std::int32_t>(counts[list]);
        const std::int32_t c = counters[list];
        // A counter of 7 over three icons shows index 1. The remainder also keeps the index valid
        // when a list has shrunk since the last frame.
        record.ringStart[list] = static_cast<std::int8_t>(len == 0 ? -1 : len == 1 || c < 0 ? 0 : c % len);
    }
}

std::int32_t CInfoDispBase::Reset() {
    position[0] = position[1] = 0.0f;
    alpha = 255;
    unit = kHudNoUnit;
    return 0;
}

// Leaves position, alpha and unit as they are.
std::int32_t CPlayerInfoDisp::Reset() {
    burstCounter = 0;
    burstState = -1;
    hpRatio = mpRatio = specialFraction = 0.0f;
    hp = SLaggingGauge{0, 0, 0.0f, 0, 0, -1.0f};
    mp = hp;
    // Makes the next Update that can read the unit treat it as new, so the gauges restart at its
    // present values. That is also where shownExp, which is not reset here, gets its starting
    // value.
    lastUnit = kHudNoUnit;
    specialLevel = specialMax = 0;
    attribute82Timer = -1;
    frameCounter = 0;
    markerPoint = -1;
    markerCountdown = 0;
    markerFrame = 0;
    visible = 1;
    switchHiding = 0;
    flashTimer = -1;
    for (std::int32_t& c : iconCounters) c = -1;
    secondCounter = 0;
    return 0;
}

void CPlayerInfoDisp::Update() {
    SHudUnitValues v;
    // While the unit can't be read, the whole display stands still, timers included.
    if (!ReadUnit(unit, v)) return;
    // A new unit takes its values at once; otherwise the bars would run from the previous member's
    // health to this one's. A unit already in burst goes straight to state 0 with the count at
    // 100, so the opening phase is not played again.
    const bool changed = unit != lastUnit;
    if (changed) {
        RestartLaggingGauge(hp, v.hp, GaugeRatio(v.hp, v.maxHp));
        RestartLaggingGauge(mp, v.mp, GaugeRatio(v.mp, v.maxMp));
        lastUnit = unit;
        flashTimer = -1;
        burstCounter = v.gaugeFullInBurst ? 100 : 0;
        burstState = v.gaugeFullInBurst ? 0 : -1;
        shownExp = targetExp = v.experience;
    }
    hpRatio = StepLaggingGauge(hp, v.hp, v.maxHp, kPlayerHpDivisor, true);
    mpRatio = StepLaggingGauge(mp, v.mp, v.maxMp, kPlayerMpDivisor, true);

    specialLevel = v.gaugeLevel;
    specialMax = GetHudParty() ? GetHudParty()->GetMaxGaugeLevel() : 0;
    // Progress is measured within the current level. With thresholds of 100 and 300 around it, 150
    // points give 50 / 200 = 0.25. The clamp keeps both lookups inside the five thresholds; at
    // level 4 the span is 0, which the test below catches before the division.
    const std::int32_t level = std::clamp(specialLevel, 0, 4);
    const std::int32_t points = std::max(v.gaugePoints - v.gaugeThresholds[level], 0);
    const std::int32_t span = std::max(v.gaugeThresholds[std::min(level + 1, 4)] - v.gaugeThresholds[level], 0);
    const float before = specialFraction;
    // At the highest level the gauge counts as full whatever the points are.
    specialFraction = specialLevel >= specialMax ? 1.0f
                      : span < 1                 ? 0.0f
                                                 : static_cast<float>(points) / static_cast<float>(span);
    // The flash starts only when the fraction climbs to 1. A change of unit is excluded because
    // the earlier fraction belonged to another member. The timer runs from 30 down past 0, and a
    // negative value means no flash.
    if (!changed && before < 1.0f && specialFraction >= 1.0f)
        flashTimer = 30;
    else if (flashTimer >= 0)
        flashTimer -= PanelFrameStep();

    frameCounter += GetFrameStep();
    // Burst runs through -1, 2, 0 and back to -1. State 2 is entered when burst is on with its
    // remaining share still at 1 or more, and it counts frames to at least 100. State 0 then holds
    // until burst ends; an end during state 2 is noticed only after the count is over.
    if (burstState == 0) {
        if (!v.gaugeFullInBurst) {
            burstState = -1;
            burstCounter = 0;
        }
    } else if (burstState == 2) {
        if (burstCounter < 100)
            burstCounter += PanelFrameStep();
        else
            burstState = 0;
    } else if (v.gaugeFullInBurst && v.burstRemaining >= 1.0f) {
        burstState = 2;
        burstCounter = 0;
    }
    // 0 in the first update that sees the flag, then a running frame count; -1 as soon as the flag
    // or a valid actor is gone.
    if (v.actor < kHudNoActor && v.actionAttribute82)
        attribute82Timer = attribute82Timer < 0 ? 0 : attribute82Timer + PanelFrameStep();
    else
        attribute82Timer = -1;

    UpdateExperience();
    markerFrame += GetFrameStep();
    // Counts updates, not frames. SetObjectiveMarker sets 2, so the point survives the next Update
    // and is dropped in the one after, unless it has been set again.
    if (markerCountdown > 0) --markerCountdown;
    if (static_cast<std::uint32_t>(markerPoint) < 32 && markerCountdown < 1) markerPoint = -1;
    RotateIcons(secondCounter, iconCounters, 3);
}

void CPlayerInfoDisp::Draw() {
    SHudUnitValues v;
    // At an alpha of 64 or less nothing is queued, the extras included. In a swap the incoming
    // panel therefore first appears with the pose of step 10, where its alpha is 68.
    if (!visible || alpha <= 64 || !ReadUnit(unit, v)) return;
    // The lower offset is added only when drawing, so stored positions and swap poses never
    // contain it.
    const PrimVec2 origin{position[0], position[1] + GetHudLowerOffset()};
    UnitStatusRecord r;
    FillCommon(r, v);
    r.hpFill = hp.fill;
    r.mpFill = mp.fill;
    r.hpTrail = ShownGaugeLag(hp, hpRatio, true);
    r.mpTrail = ShownGaugeLag(mp, mpRatio, true);
    r.gaugeProgress = specialFraction;
    r.gaugeLevel = specialLevel;
    r.gaugeLevelMax = specialMax;
    r.burstRatio = v.gaugeFullInBurst ? std::clamp(v.burstRemaining, 0.0f, 1.0f) : -1.0f;
    r.frame = frameCounter;
    r.burstFlash = static_cast<std::uint32_t>(std::max(burstCounter, 0));
    r.gaugeBlink = attribute82Timer;
    CollectStatusIcons(r, unit, iconCounters[0], iconCounters[1], iconCounters[2], false);
    // Storing the reduced indices keeps the counters in step with lists that shrink or empty
    // between frames. It has to follow CollectStatusIcons, which computes them.
    for (std::uint32_t i = 0; i < 3; ++i) iconCounters[i] = r.ringStart[i];
    LayoutLeaderPanel(prims, r, origin, specialMax < 1 && specialLevel < 1);

    LeaderPanelPrims& p = prims;
    // The fades multiply the alpha already in the primitives, so they come after the layout, once
    // per draw.
    Fade(p.frame, alpha);
    Fade(p.face, alpha);
    FadeGauge(p.hp, alpha);
    FadeGauge(p.mp, alpha);
    FadeAll(p.name, 10, alpha);
    FadeAll(p.hpDigits, 4, alpha);
    FadeAll(p.mpDigits, 4, alpha);
    Fade(p.hpLabel, alpha);
    Fade(p.mpLabel, alpha);
    Fade(p.levelLabel, alpha);
    FadeAll(p.level, 2, alpha);
    // The icons only once the panel has nearly faded in.
    FadeAll(p.status, 3, alpha >= 205 ? alpha : 0);
    // The burst display keeps the layout's own fade while a burst begins.
    if (burstState != 2) {
        Fade(p.ring.base, alpha);
        FadeAll(p.ring.segments, 24, alpha);
    }
    // Both player displays keep their face out for the whole swap, even after the incoming panel
    // reaches full alpha at step 21.
    if (switchHiding) p.face.color.a = 0;
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->Add(prims);
    DrawExtras(v, origin);
}

void CPlayerInfoDisp::DrawObjectiveMarker() {
    constexpr float kRaise = 120.0f;
    constexpr float kLeft = 320.0f, kRight = 1440.0f, kTop = 120.0f, kBottom = 840.0f;
    const IHudParty* party = GetHudParty();
    SHudMarkerPoint p;
    // The unsigned comparison rejects -1, the value for no point, along with anything past 31.
    if (!visible || static_cast<std::uint32_t>(markerPoint) >= 32 || !party ||
        !party->GetMarkerPoint(static_cast<std::uint32_t>(markerPoint), p))
        return;
    const float point[4] = {p.position[0], p.position[1] + kRaise, p.position[2], 1.0f};
    float matrix[16], bounds[4], screen[4];
    GetUIProjection(matrix, bounds);
    if (!ProjectToScreen(screen, point, matrix, bounds, false, false)) return;
    if (screen[0] < kLeft || screen[0] > kRight || screen[1] < kTop || screen[1] > kBottom) return;
    // The heading is passed in half turns: 90 degrees becomes 0.5.
    LayoutObjectiveMarker(markerStrip, {screen[0], screen[1]}, p.kind, static_cast<float>(p.headingDegrees) / 180.0f,
                          markerFrame);
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->Add(markerStrip);
}

// Player 0's unit, not the display's: the gauge counts toward its experience from no
// lower than where its level starts, a sixteenth of the gap (at least 1) an update.
void CPlayerInfoDisp::UpdateExperience() {
    const IHudParty* party = GetHudParty();
    const std::uint32_t own = party ? party->GetControlledUnit() : kHudNoUnit;
    SHudUnitValues v;
    if (!party || own >= kHudNoUnit || !party->GetUnitValues(own, v) || !v.live ||
        static_cast<std::uint32_t>(v.familyId) >= 100) {
        shownExp = targetExp = 0;
        return;
    }
    targetExp = v.experience;
    // After a level-up the count jumps to the new level's start, so the bar begins at empty and
    // not below it.
    shownExp = std::max(shownExp, GetLevelStartExp(v.familyId, v.level));
    // Taken in 64 bits, because the difference of two 32-bit values can overflow 32.
    const std::int64_t gap = static_cast<std::int64_t>(targetExp) - shownExp;
    // A gap of 800 moves 50, a gap of 10 moves 1. The step is never larger than the gap, so the
    // count lands exactly on the target without swinging around it.
    const std::int64_t step = std::max<std::int64_t>((gap < 0 ? -gap : gap) / 16, 1);
    if (gap > 0) shownExp += static_cast<std::int32_t>(step);
    if (gap < 0) shownExp -= static_cast<std::int32_t>(step);
}

// With level starts of 1000 and 1400, a shown 1100 gives 0.25. The empty-span test comes before
// the division, and a value below the level's start clamps to 0.
float ExperienceFraction(std::int32_t familyId, std::int32_t level, std::int32_t shownExp) {
    if (level >= 99) return 1.0f;
    const std::int32_t e0 = GetLevelStartExp(familyId, level), e1 = GetLevelStartExp(familyId, level + 1);
    if (shownExp >= e1 || e1 - e0 <= 0) return 1.0f;
    return std::clamp(static_cast<float>(shownExp - e0) / static_cast<float>(e1 - e0), 0.0f, 1.0f);
}

void CPlayerInfoDisp::DrawExtras(const SHudUnitValues& v, PrimVec2 origin) {
    const IHudParty* party = GetHudParty();
    const bool own = party && party->GetControlledUnit() == unit;
    // A negative or too large family id gives -1, which the unsigned test below also rejects, so
    // such a unit gets no experience gauge.
    const std::int32_t character = static_cast<std::uint32_t>(v.familyId) <= 99 ? FamilyIdToCharacterIndex(
                                                                                        static_cast<std::uint32_t>(v.familyId))
                                                                                  : -1;
    // shownExp follows the controlled unit, whichever unit this display holds. Another unit's
    // panel, such as the one leaving in a swap, must not show it.
    const bool expShown = own && static_cast<std::uint32_t>(character) <= 15;
    SExtraPrims& e = extra;
    for (CPrimSprt* s : {&e.expFrame, &e.expBack, &e.expFill}) s->SetHidden(!expShown);
    if (expShown) {
        const float f = ExperienceFraction(v.familyId, v.level, shownExp);
        const float x = origin.x, y = origin.y;
        const auto flat = [this](CPrimSprt& s, float x0, float y0, float x1, float y1, std::uint32_t colour) {
            s.SetPixelShader(kPixelShaderColor);
            s.rect[0] = x0, s.rect[1] = y0, s.rect[2] = x1, s.rect[3] = y1;
            s.color = GetUIColor(colour);
            // Built after the panel's fades, these parts take the display's alpha directly, in
            // place of the palette colour's own.
            s.color.a = static_cast<std::uint8_t>(std::min<std::uint32_t>(alpha, 255));
        };
        // The back and fill lie one unit inside the frame, leaving 206 of width; a fraction of
        // 0.25 fills 51.5 of it.
        flat(e.expFrame, x + 172.0f, y + 205.0f, x + 380.0f, y + 213.0f, kExpFrameColour);
        flat(e.expBack, x + 173.0f, y + 206.0f, x + 379.0f, y + 212.0f, kExpBackColour);
        flat(e.expFill, x + 173.0f, y + 206.0f, x + 173.0f + 206.0f * f, y + 212.0f, kExpFillColour);
    }
    if (flashTimer >= 0) {
        // The timer counts down while progress counts up: 30 gives 0, 15 gives 0.5 and 0 gives 1.
        const float progress = static_cast<float>(std::clamp(30 - flashTimer, 0, 30)) / 30.0f;
        LayoutRingFlash(e.flash, {origin.x + 144.0f, origin.y + 120.0f}, progress, 5.0f);
    } else {
        e.flash.SetHidden(true);
    }
    const CBattleEnv* env = CBattleEnv::GetInstance();
    // Without a battle environment the hide bit counts as clear. The badge stands at a fixed
    // screen place, so it does not move with the panel.
    const bool counter = party && party->HasPlayerRecord() && !(env && (env->GetFlagByte() & kHideCounterBit) != 0);
    if (counter) {
        LayoutStockBadge(e.counter, party->GetPlayerCounter(), {1700.0f, 912.0f});
    } else {
        for (CPrimSprt* s : {&e.counter.base, &e.counter.caption, &e.counter.times, &e.counter.digit}) s->SetHidden(true);
    }
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->Add(extra);
}

void CNpcInfoDisp::Update() {
    SHudUnitValues v;
    // Visibility is decided anew in every update, so an emptied place hides itself and returns
    // once its unit can be read and is live.
    if (!ReadUnit(unit, v) || !v.live || static_cast<std::uint32_t>(v.familyId) >= 100) {
        visible = 0;
        return;
    }
    visible = 1;
    if (unit != lastUnit) {
        RestartLaggingGauge(hp, v.hp, GaugeRatio(v.hp, v.maxHp));
        lastUnit = unit;
    }
    hpRatio = StepLaggingGauge(hp, v.hp, v.maxHp, kPartyHpDivisor, true);
    RotateIcons(secondCounter, &iconCounter, 1);
}

void CNpcInfoDisp::Draw(const CPartyCallout* callout) {
    SHudUnitValues v;
    if (!visible || !ReadUnit(unit, v) || static_cast<std::uint32_t>(v.familyId) > 99) return;
    UnitStatusRecord r;
    FillCommon(r, v);
    r.hpFill = hp.fill;
    r.hpTrail = ShownGaugeLag(hp, hpRatio, true);
    if (callout) {
        // The small panel drops its name while the callout covers this member's slot. The empty
        // string still goes through the layout, which hides the glyphs of the earlier name.
        for (std::uint32_t slot = 0; slot < 4; ++slot)
            if (GetHudParty()->GetPartyUnitSlot(slot) == unit && callout->IsPartySlotCalledOut(slot)) r.name = "";
    }
    CollectStatusIcons(r, unit, iconCounter, -1, -1, true);
    iconCounter = r.ringStart[0];
    LayoutMemberPanel(prims, r, {position[0], position[1] + GetHudLowerOffset()});
    MemberPanelPrims& p = prims;
    Fade(p.face, alpha);
    FadeGauge(p.hp, alpha);
    FadeAll(p.name, 34, alpha);
    Fade(p.levelLabel, alpha);
    FadeAll(p.level, 2, alpha);
    // The icon is held back until the fade is nearly done; a panel sliding in during a swap gets
    // it at step 22, with an alpha of 226.
    Fade(p.status, alpha >= 225 ? alpha : 0);
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->Add(prims);
}

// Sinks 90 and fades out over 18 steps: at step 9 it stands at 717 with alpha 128. Negative steps
// count as 0.
SSwitchPose OutgoingPlayerPose(std::int32_t t) {
    if (t >= 18) return {kPlayerY + 90.0f, 0};
    const float f = static_cast<float>(std::max(t, 0));
    return {kPlayerY + 90.0f * f / 18.0f, 255 - static_cast<std::int32_t>(255.0f * f / 18.0f)};
}

// Waits out six steps, then drops 130 into place over fifteen. At step 12 the share is 0.4, which
// gives y 594 and alpha 102.
SSwitchPose IncomingPlayerPose(std::int32_t t) {
    if (t < 6) return {kPlayerY - 130.0f, 0};
    if (t >= 21) return {kPlayerY, 255};
    const float u = static_cast<float>(t - 6) / 15.0f;
    return {kPlayerY - 130.0f * (1.0f - u), static_cast<std::int32_t>(255.0f * u)};
}

// Up to step 14 the rows slide down: index 0 fades out by step 7, while the others stop after one
// row, 96, at step 11. From step 15 each display is back on its own row with its own unit, which
// looks unbroken because row 1 plus 96 is row 0. Index 2 enters from the left, from x 16 at step
// 15 to 56 at step 23.
SPartySwitchPose PartyDisplayPose(std::uint32_t index, std::int32_t t) {
    const float home = PartyRowY(index);
    if (t >= 15) {
        if (index == 2 && t <= 22) {
            const float u = static_cast<float>(t - 14) / 9.0f;
            return {kPartyX - 45.0f * (1.0f - u), home, static_cast<std::int32_t>(255.0f * u), true};
        }
        return {kPartyX, home, 255, true};
    }
    const float slide = 9.375f * static_cast<float>(std::max(t, 0));
    if (index != 0) return {kPartyX, home + std::min(slide, 96.0f), -1, false};
    const std::int32_t alpha =
        t < 3 ? 127 : t <= 6 ? static_cast<std::int32_t>(127.5f * static_cast<float>(7 - t) / 4.0f) : 0;
    return {kPartyX, home + slide, alpha, false};
}

// Rises and grows to a peak at step 11, 70 above the base at 1.5 times the height, then shrinks
// back until step 26. Step 7 gives a share of 0.5: 35 up at a factor of 0.75.
SBannerPose SwitchBannerPose(std::int32_t t, float lowerOffset) {
    const float base = 660.0f + lowerOffset;
    float a;
    if (t >= 3 && t <= 10)
        a = static_cast<float>(t - 3) / 8.0f;
    else if (t >= 11 && t <= 26)
        a = static_cast<float>(27 - t) / 16.0f;
    else
        return {base, 1.0f};
    return {base - 70.0f * a, 1.5f * a};
}

// Walks the three places after the controlled one, wrapping at 4, and skips empty ones without
// counting them. With place 2 controlled and place 3 empty, index 0 is place 0, index 1 is place 1
// and index 2 finds none.
std::uint32_t CUnitInfoPanel::GetOtherPartyMember(std::uint32_t index) {
    if (!GetHudParty()) return kHudNoUnit;
    const std::uint32_t p = GetHudParty()->GetControlledPartyIndex() % 4;
    std::uint32_t found = 0;
    for (std::uint32_t k = 1; k < 4; ++k) {
        const std::uint32_t u = GetHudParty()->GetPartyUnitSlot((p + k) % 4);
        if (u >= kHudNoUnit) continue;
        if (found++ == index) return u;
    }
    return kHudNoUnit;
}

void CUnitInfoPanel::Init() {
    const std::uint32_t controlled = GetHudParty() ? GetHudParty()->GetControlledUnit() : kHudNoUnit;
    for (std::uint32_t i = 0; i < 2; ++i) {
        CPlayerInfoDisp& d = players[i];
        // Both resets are needed: the override does not call the base one, which alone clears
        // position, alpha and unit. The setters must follow, or their values would be lost.
        d.CInfoDispBase::Reset();
        d.Reset();
        d.SetUnit(controlled);
        d.SetPosition(kPlayerX, kPlayerY);
        d.SetAlpha(i == 0 ? 255 : 0);
    }
    for (std::uint32_t i = 0; i < 3; ++i) {
        CNpcInfoDisp& d = party[i];
        // This is the base reset, so the gauge and lastUnit are set by hand below.
        d.Reset();
        d.SetPosition(kPartyX, PartyRowY(i));
        d.SetUnit(GetOtherPartyMember(i));
        d.hp.fill = -1.0f;
        d.lastUnit = kHudNoUnit;
        d.displayIndex = i;
        d.visible = 1;
    }
    allyGauge.Reset();
    enemyGauge.Reset();
    palette.Reset();
    switchBanner.SetHidden(true);
    switchCountdown = 0;
    for (std::int32_t& s : pinch) s = -1;
}

void CUnitInfoPanel::Update() {
    players[0].Update();
    if (switchCountdown > 0) players[1].Update();
    for (CNpcInfoDisp& d : party) d.Update();
    // The ally gauge takes seconds, hence the division by 60 frames.
    allyGauge.Update(GetDeltaFrames() / 60.0f);
    enemyGauge.Update();
    palette.Update();
    if (switchCountdown > 0) UpdatePartySwitch();
    UpdatePinchStates();
}

void CUnitInfoPanel::Draw(const CPartyCallout* callout, bool miniMapSmall) {
    players[0].Draw();
    if (switchCountdown > 0) {
        const std::int32_t t = kSwitchSteps - switchCountdown;
        if (t < 18) players[1].Draw();
        const SBannerPose pose = SwitchBannerPose(t, GetHudLowerOffset());
        const SpriteDef& def = GetHudSheetSprite(kSwitchBannerDef);
        switchBanner.SetSpriteRect(&def, HudSheet, {23.0f, pose.y},
                                   {static_cast<float>(def.w), static_cast<float>(def.h) * pose.heightFactor});
        switchBanner.SetBlendMode(1);
        switchBanner.SetHidden(false);
        if (CPrimDrawList* list = CPrimDrawList::Get()) list->Add(switchBanner);
    }
    for (CNpcInfoDisp& d : party) d.Draw(callout);
    allyGauge.Draw(miniMapSmall);
    palette.Draw();
}

// Call it once the party already reports the new controlled unit; players[1] then inherits the old
// one from players[0].
void CUnitInfoPanel::StartPartySwitch() {
    const std::uint32_t controlled = GetHudParty() ? GetHudParty()->GetControlledUnit() : kHudNoUnit;
    switchCountdown = kSwitchSteps;
    players[1].SetUnit(players[0].GetUnit());
    players[1].SetAlpha(255);
    players[1].switchHiding = 1;
    players[0].SetUnit(controlled);
    players[0].SetAlpha(0);
    players[0].switchHiding = 1;
    // For a step to the next member, this keeps each small panel where it was. With A controlled
    // and B, C, D in rows 0 to 2, a switch to B makes the others C, D, A; rows 1 and 2 keep C and
    // D, and row 0 holds B while it fades.
    for (std::uint32_t i = 0; i < 3; ++i) party[i].SetUnit(GetOtherPartyMember((i + 2) % 3));
    party[0].SetUnit(controlled);
}

void CUnitInfoPanel::HomeParty() {
    for (std::uint32_t i = 0; i < 3; ++i) {
        party[i].SetPosition(kPartyX, PartyRowY(i));
        party[i].SetAlpha(255);
        party[i].SetUnit(GetOtherPartyMember(i));
    }
}

void CUnitInfoPanel::UpdatePartySwitch() {
    const std::int32_t t = kSwitchSteps - switchCountdown;
    const SSwitchPose out = OutgoingPlayerPose(t), in = IncomingPlayerPose(t);
    players[1].SetPosition(kPlayerX, out.y);
    players[1].SetAlpha(static_cast<std::uint32_t>(out.alpha));
    players[0].SetPosition(kPlayerX, in.y);
    players[0].SetAlpha(static_cast<std::uint32_t>(in.alpha));
    for (std::uint32_t i = 0; i < 3; ++i) {
        const SPartySwitchPose pose = PartyDisplayPose(i, t);
        party[i].SetPosition(pose.x, pose.y);
        if (pose.alpha >= 0) party[i].SetAlpha(static_cast<std::uint32_t>(pose.alpha));
        if (pose.home) party[i].SetUnit(GetOtherPartyMember(i));
    }
    // A frame step above 1 can take the countdown below 0, so it is set to 0 before the final
    // poses are written out.
    switchCountdown -= PanelFrameStep();
    if (switchCountdown >= 1) return;
    switchCountdown = 0;
    players[0].switchHiding = players[1].switchHiding = 0;
    players[0].SetPosition(kPlayerX, kPlayerY);
    players[0].SetAlpha(255);
    players[1].SetAlpha(0);
    HomeParty();
    SHudUnitValues v;
    if (ReadUnit(players[0].GetUnit(), v) && v.live) GetHudParty()->PlayBattleSound(kSwitchSound, v.actor);
}

void CUnitInfoPanel::SetObjectiveMarker(std::int32_t point) {
    players[0].markerPoint = point;
    players[0].markerCountdown = 2;
}

void CUnitInfoPanel::UpdatePinchStates() {
    float danger = 0.0f, caution = 0.0f;
    std::int32_t dangerHp = 0, cautionHp = 0;
    GetGaugeThresholds(&danger, &caution, &dangerHp, &cautionHp);
    for (std::uint32_t slot = 0; slot < 4; ++slot) {
        SHudUnitValues v;
        if (!GetHudParty() || !ReadUnit(GetHudParty()->GetPartyUnitSlot(slot), v) || !v.live) {
            pinch[slot] = -1;
            continue;
        }
        const float ratio = GaugeRatio(v.hp, v.maxHp);
        std::int32_t state = 0;
        // Down is tested first, because zero health would also pass the danger test. Either the
        // share or the absolute amount is enough for danger and caution.
        if (v.maxHp < 1 || ratio <= 0.0f || v.hp < 1)
            state = 3;
        else if (ratio <= danger || v.hp <= dangerHp)
            state = 2;
        else if (ratio <= caution || v.hp <= cautionHp)
            state = 1;
        // Only a worsening into danger or down speaks: caution to danger asks for 15, danger to
        // down for 16. A place that was unset stays silent on its first reading, so starting out
        // or coming back live in danger gives no warning.
        const std::int32_t old = pinch[slot];
        if (old >= 0 && state >= 2 && state > old)
            GetHudParty()->RequestSituationVoice(static_cast<std::uint32_t>(state) + kPinchVoiceBase, v.familyId, kHudNoUnit);
        pinch[slot] = state;
    }
}

/*
 * Moves a displayed sum toward the party's current total and lays out the counter, its change
 * panel and the chain. Update reads the party and advances the shown values and timers; Draw
 * changes none of these, and shows 0 if it runs before the first Update. One signed counter drives
 * the panel, positive while it appears and negative while it leaves.
 */
#include "game/ui/hud/MoneyDisplay.h"

#include "game/ui/hud/HudParty.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/hud/UnitInfoPanel.h"
#include "game/ui/prim/PrimDrawList.h"
#include "source/system/FrameStep.h"

#include <algorithm>
#include <cstdlib>

namespace {

// kGlowPeriod has two uses: glowCounter wraps at it, and Update divides the money gap by it, so
// changing it also changes the counting speed.
constexpr std::int32_t kPanelHeld = 130, kPanelFade = 10, kGlowPeriod = 180;
constexpr std::int32_t kPopFrames = 8;
constexpr std::int32_t kMoneyGlowDef = 12;

std::int32_t MoneyFrameStep() { return static_cast<std::int32_t>(GetFrameStep()); }

} // namespace

std::int32_t ChangedChainDigits(std::int32_t before, std::int32_t after) {
    std::int32_t same = 0;
    // Compares leading parts from the hundreds down: 129 and 130 share 1 but not 12 and 13, so the
    // result is 2. Everything below the first difference counts, so 105 to 205 gives 3.
    for (std::int32_t divisor : {100, 10, 1}) {
        if (before / divisor != after / divisor) break;
        ++same;
    }
    return 3 - same;
}

void CMoneyDisplay::Reset() {
    shownMoney = -1;
    targetMoney = 0;
    glowCounter = 0;
    animation = 0;
    panelActive = 0;
    popTimer = 0;
    shownChain = 0;
    changedDigits = 0;
}

void CMoneyDisplay::Update() {
    const IHudParty* party = GetHudParty();
    // Both sums are taken in 64 bits: a saved purse near the top plus a battle's
    // earnings would wrap in 32 and show nothing.
    const std::int64_t sum = party && party->HasPlayerRecord() ? party->GetSavedGold() + party->GetBattleMoney() : 0;
    targetMoney = static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, 0, kMaxMoney));
    if (shownMoney < 0) shownMoney = targetMoney;
    // A change that comes while the panel is up does not restart it. The counter waits at 130
    // until the count has arrived, then turns negative to fade.
    if (shownMoney != targetMoney && !panelActive) {
        panelActive = 1;
        animation = 1;
    } else if (shownMoney == targetMoney && panelActive && animation >= kPanelHeld) {
        animation = -1;
    }
    const std::int32_t gap = targetMoney - shownMoney;
    if (gap != 0) {
        // The gap is taken anew each call, so counting slows as it closes: 1800 moves 10, anything
        // under 360 moves 1, and the minimum keeps small gaps from stalling.
        const std::int32_t move = std::max(std::abs(gap) / kGlowPeriod, 1);
        shownMoney += gap > 0 ? move : -move;
    }
    popTimer = std::max(popTimer - MoneyFrameStep(), 0);
    glowCounter = (glowCounter + GetFrameStep()) % kGlowPeriod;
    if (animation >= 1) {
        animation = std::min(animation + MoneyFrameStep(), kPanelHeld);
    } else if (animation < 0) {
        animation -= MoneyFrameStep();
        if (animation < -kPanelFade) panelActive = 0;
    }

    std::int32_t c = 0;
    if (party) {
        SHudUnitValues v;
        const std::uint32_t unit = party->GetControlledUnit();
        if (unit < kHudNoUnit && party->GetUnitValues(unit, v) && v.live)
            c = std::clamp(party->GetHitChainCount(), 0, kMaxChain);
    }
    // A new chain value waits until the running pop is down to 3, so hits in between merge into
    // one change.
    if (c != shownChain && popTimer < 4) {
        changedDigits = ChangedChainDigits(shownChain, c);
        shownChain = c;
        popTimer = kPopFrames;
    }
}

void CMoneyDisplay::Draw(bool combat) {
    CPrimDrawList* list = CPrimDrawList::Get();
    if (!combat || !list) return;
    LayoutGoldCounter(box, {1648.0f, 36.0f}, static_cast<std::uint32_t>(std::max(shownMoney, 0)));
    list->Add(box);
    if (panelActive) {
        const float a = static_cast<float>(animation);
        const float fade = animation > 0 ? std::min(a / kPanelFade, 1.0f) : std::max((a + kPanelFade) / kPanelFade, 0.0f);
        const std::uint32_t c = glowCounter % 90;
        // A triangle from 0 to 135 and back, twice per glow period; at full fade the alpha peaks
        // at 64 * 135 / 45 = 192.
        const float g = static_cast<float>(c < 45 ? 3 * c : 3 * (90 - c));
        glow.SetSpriteRect(&HudGaugeSpriteDef(kMoneyGlowDef), HudGaugeSheet, {1648.0f, 36.0f}, {60.0f, 48.0f});
        glow.SetBlendMode(1);
        glow.color.a = static_cast<std::uint8_t>(std::clamp(fade * 64.0f * g / 45.0f, 0.0f, 255.0f));
        glow.SetHidden(false);
        LayoutPulseRing(ring, {1680.0f, 52.0f}, glowCounter, static_cast<std::uint32_t>(kGlowPeriod), 1.0f, fade);
        list->Add(ring);
        list->Add(glow);
    } else {
        glow.SetHidden(true);
        ring.outer.SetHidden(true);
        ring.inner.SetHidden(true);
    }
    if (shownChain > 1) {
        LayoutComboCounter(chain, {278.0f, 664.0f + GetHudLowerOffset()}, static_cast<std::uint32_t>(shownChain),
                           static_cast<float>(popTimer) / kPopFrames, static_cast<std::uint32_t>(changedDigits));
        list->Add(chain);
    }
}

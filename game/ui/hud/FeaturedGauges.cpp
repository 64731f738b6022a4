/*
 * Runs two health bars with a lagging trail, one for the player side's featured unit and one for
 * the opposing side's. Update finds the unit through the HUD party and steps the bar, and Draw
 * fetches the values again and lays out the panel, so Update must run first. The player side's
 * gauge also starts timed warnings when health falls below a limit from the game parameters.
 */
#include "game/ui/hud/FeaturedGauges.h"

#include "game/data/GameParameterBlocks.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/UIColor.h"
#include "source/system/FrameStep.h"

#include <algorithm>

namespace {

constexpr float kFeaturedDivisor = 220.0f;
// Block 3's warning words: the percent below which a falling gauge warns and the
// seconds between two warnings.
constexpr std::uint32_t kWarningBlock = 3, kWarningPercentWord = 18, kWarningIntervalWord = 19;

// Without parameter blocks both words read as 0, which makes the warning limit 0 percent.
std::int32_t WarningWord(std::uint32_t word) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    return blocks ? blocks->Get(kWarningBlock, word) : 0;
}

} // namespace

void CAllyFeaturedGauge::Reset() { *this = CAllyFeaturedGauge{}; }

void CAllyFeaturedGauge::Update(float deltaSeconds) {
    IHudParty* party = GetHudParty();
    unit = party ? party->GetFeaturedUnit(false) : kHudNoUnit;
    SHudUnitValues v;
    // The order of the tests matters: a valid unit implies that the party exists, so the call
    // through the pointer is reached only then. While the gauge is not visible, the timers and the
    // previous ratio stand still.
    visible = unit < kHudNoUnit && party->GetUnitValues(unit, v) && !v.playerControlled && !v.partyMember;
    if (!visible) return;
    hpRatio = StepLaggingGauge(hp, v.hp, v.maxHp, kFeaturedDivisor, true);
    cautionLeft = std::max(cautionLeft > 0.0f ? cautionLeft - deltaSeconds : cautionLeft, 0.0f);
    dangerLeft = std::max(dangerLeft > 0.0f ? dangerLeft - deltaSeconds : dangerLeft, 0.0f);
    if (coolDown > 0) coolDown -= static_cast<std::int32_t>(GetFrameStep());
    const float warnBelow = static_cast<float>(WarningWord(kWarningPercentWord)) / 100.0f;
    // Only a falling ratio warns. The previous ratio starts at 0, so the first update after a
    // reset sees no fall.
    if (hpRatio < warnBelow && previousRatio > hpRatio && coolDown < 1) {
        float danger = 0.0f, caution = 0.0f;
        std::int32_t dangerHp = 0, cautionHp = 0;
        GetGaugeThresholds(&danger, &caution, &dangerHp, &cautionHp);
        // Either the ratio or the absolute health can mean danger. One timer gets 8.8 seconds and
        // the other is zeroed, so the two warnings never run together.
        const bool inDanger = hpRatio <= danger || v.hp <= dangerHp;
        dangerLeft = inDanger ? kWarningSeconds : 0.0f;
        cautionLeft = inDanger ? 0.0f : kWarningSeconds;
        warningFrames = 0;
        // The word is in seconds and the cooldown in frames: 10 gives 600, and a negative word
        // counts as 0.
        coolDown = std::max(WarningWord(kWarningIntervalWord), 0) * 60;
        (void)PlaySystemSE42();
    }
    warningFrames += static_cast<std::int32_t>(GetFrameStep());
    previousRatio = hpRatio;
}

void CAllyFeaturedGauge::Draw(bool miniMapSmall) {
    IHudParty* party = GetHudParty();
    CPrimDrawList* list = CPrimDrawList::Get();
    SHudUnitValues v;
    if (!visible || !miniMapSmall || !list || !party || !party->GetUnitValues(unit, v)) return;
    UnitStatusRecord r;
    // The cast makes negative ids large, so anything outside 0 to 99 becomes -1.
    r.characterId = static_cast<std::uint32_t>(v.familyId) < 100 ? v.familyId : -1;
    r.name = v.name;
    r.hp = static_cast<std::uint32_t>(std::max(v.hp, 0));
    r.hpMax = static_cast<std::uint32_t>(std::max(v.maxHp, 0));
    r.hpFill = hp.fill;
    r.hpTrail = ShownGaugeLag(hp, hpRatio, true);
    LayoutGuestPanel(panel, r, {1450.0f, 452.0f});
    list->Add(panel);
    if (cautionLeft > 0.0f || dangerLeft > 0.0f) {
        LayoutGuestCallout(warning, {1032.0f, 418.0f}, r.characterId,
                           static_cast<std::uint32_t>(std::max(warningFrames, 0)), dangerLeft > 0.0f);
        list->Add(warning);
    }
}

void CEnemyFeaturedGauge::Reset() { *this = CEnemyFeaturedGauge{}; }

void CEnemyFeaturedGauge::Update() {
    IHudParty* party = GetHudParty();
    const std::uint32_t unit = party && party->IsNearOpposingFeaturedUnit() ? party->GetFeaturedUnit(true) : kHudNoUnit;
    SHudUnitValues v;
    // Forgetting the unit here makes the bar start afresh even when the same unit comes back.
    if (unit >= kHudNoUnit || !party->GetUnitValues(unit, v) || !v.live) {
        shownUnit = kHudNoUnit;
        return;
    }
    // A newly shown unit starts at its own current health, so the bar does not slide over from the
    // last unit's value.
    if (unit != shownUnit) RestartLaggingGauge(hp, v.hp, GaugeRatio(v.hp, v.maxHp));
    shownUnit = unit;
    hpRatio = StepLaggingGauge(hp, v.hp, v.maxHp, kFeaturedDivisor, false);
}

void CEnemyFeaturedGauge::Draw() {
    IHudParty* party = GetHudParty();
    CPrimDrawList* list = CPrimDrawList::Get();
    SHudUnitValues v;
    if (shownUnit >= kHudNoUnit || !list || !party || !party->GetUnitValues(shownUnit, v)) return;
    UnitStatusRecord r;
    r.monsterId = v.monsterId;
    // A missing name becomes an empty string here.
    r.name = v.name ? v.name : "";
    r.hpFill = hpRatio;
    r.hpTrail = ShownGaugeLag(hp, hpRatio, false);
    LayoutTargetPanel(panel, r, {78.0f, 36.0f});
    list->Add(panel);
}

// A party member's tension gauge in its step: the special state a full gauge brings and
// its hold, the gauge's auto-fill, and the bonus that restores HP or MP when it fills.
#include "game/action/core/UnitQueries.h"
#include "game/battle/ArmyConditionMgr.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/UnitRuleWords.h"
#include "game/data/BonusValues.h"
#include "game/main/TrophyManager.h"
#include "source/system/Random.h"

namespace {

constexpr std::uint64_t GaugeBit(std::uint32_t n) { return 1ull << n; }
constexpr std::uint64_t kReleaseBits = GaugeBit(42) | GaugeBit(43) | GaugeBit(44);
constexpr std::uint16_t kMaxGaugeActivations = 999;

std::int32_t UnlockedGaugeLevel() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env != nullptr ? env->GetMaxGaugeLevel() : 0;
}

} // namespace

// A full gauge answers with the unlocked level, not with the level its points reach, so the result
// can be 0 for a full gauge while no level is unlocked or no battle environment exists.
std::int32_t CArmy::GetFullGaugeLevel(bool previous) const {
    const std::int32_t gauge = previous ? m_gaugeHistory[1] : GetGauge();
    return gauge > GetGaugeSize() - 1 ? UnlockedGaugeLevel() : 0;
}

void CArmy::CountGaugeActivation() {
    if (m_activationCount < kMaxGaugeActivations) ++m_activationCount;
    ClearIdleA();
    ClearFlags(GaugeBit(31));
    if (IsPlayerControlled()) CTrophyManager::RequestUnlock(35);
}

void CArmy::StartSpecialState() {
    // A second call while flag 30 is set changes nothing, so the hold timer is not restarted.
    if ((GetFlags() & GaugeBit(30)) != 0) return;
    ClearFlags(kReleaseBits);
    SetFlags(GaugeBit(30));
    m_holdTimer = 0;
    const CBattleEnv* env = CBattleEnv::GetInstance();
    if (IsGaugeFull() && UnlockedGaugeLevel() == 4 && (env == nullptr || env->GetScenarioId() != 67))
        CTrophyManager::RequestUnlock(31);
}

void CArmy::EndSpecialState() {
    // A refusal here leaves flag 30 and the gauge as they are: flag 37 holds the state, and a
    // gauge below its size or without an unlocked level has nothing to spend.
    if ((GetFlags() & GaugeBit(37)) != 0 || GetGauge() < GetGaugeSize() || UnlockedGaugeLevel() <= 0) return;
    ClearFlags(GaugeBit(30) | GaugeBit(48));
    m_holdTimer = 0;
    SetGauge(0);
    SetFlags(kReleaseBits);
    // The release window the moves read (IsInReleaseWindow).
    m_timers[6].Start(0.3f);
}

void CArmy::UpdateGauge(std::uint32_t step) {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    if (env != nullptr && env->IsBattleFlagSet(8)) {
        // A stopped battle holds no tension.
        SetGauge(0);
        ClearFlags(GaugeBit(30));
        return;
    }
    const bool hasActor = m_actorId >= 0 && m_actorId < 316;
    // Only a unit without an actor enters the state from this step; one with an actor needs
    // another caller of StartSpecialState.
    if (!hasActor && IsGaugeFullAt(GetGauge()) && (GetFlags() & GaugeBit(30)) == 0) {
        if (CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance()) (void)conditions->RemoveCleansableA(this);
        StartSpecialState();
    }
    const bool timeStopped = env != nullptr && (env->GetFlags() & CBattleEnv::kTimeStopMask) != 0;
    if (IsGaugeFullAndFlag30()) {
        // Flag 37, an actor action with attribute 18 and stopped time each pause the hold; the
        // test of its end below still runs.
        if ((GetFlags() & GaugeBit(37)) == 0 && !(hasActor && TestActorActionAttr(m_actorId, 18)) && !timeStopped)
            m_holdTimer = CountUpFrames(m_holdTimer, step);
        const CBonusValues* bonuses = GetBonusValues();
        const std::int32_t hold = UnitRuleWord(2, 129) + (bonuses != nullptr ? bonuses->GetInt(43) : 0);
        // The share of the hold still left: a hold of 300 frames with 75 counted gives 225 / 300 =
        // 0.75. A hold of 0 gives 0 and ends the state at once.
        const float ratio = hold == 0 ? 0.0f : static_cast<float>(hold - m_holdTimer) / static_cast<float>(hold);
        if (ratio <= 0.0f) {
            // A player's unit ends it through its move, unless its actor allows the end now.
            if (IsPlayerControlled() && hasActor && !TestActorActionAttr(m_actorId, 14))
                SetFlags(GaugeBit(48));
            else
                EndSpecialState();
        }
    }
    if ((GetFlags() & GaugeBit(37)) != 0) {
        SetFlags(GaugeBit(46));
        m_fillTimer = CountUpFrames(m_fillTimer, step);
        const std::int32_t span = UnitRuleWord(2, 133);
        if (span != 0) {
            const std::int32_t level = UnlockedGaugeLevel();
            const bool full = IsGaugeFullAt(GetGauge());
            // The target lies one point under the next mark, so the mark is crossed only once the
            // timer passes the span. With a size of 1000 and a span of 200, frame 200 gives 999 *
            // 200 / 200 = 999 and frame 201 gives 1003.
            const std::int64_t target = full ? GetGaugePointsForLevel(level + 1) - 1 : GetGaugeSize() - 1;
            const std::int64_t base = full && level > 0 ? GetGaugePointsForLevel(level) : 0;
            const std::int64_t v = base + (target - base) * m_fillTimer / span;
            // The fill only raises the gauge: points gained by other means stay when they are
            // ahead of the timed value.
            std::int64_t gauge = v > GetGauge() ? v : GetGauge();
            gauge = gauge < 0 ? 0 : (gauge > m_gaugeMax ? m_gaugeMax : gauge);
            SetGauge(static_cast<std::int32_t>(gauge));
        }
        // A level newly reached starts the next fill from its beginning.
        if (GetFullGaugeLevel(false) > 0 && !IsGaugeFullAt(m_gaugeHistory[0])) m_fillTimer = 0;
    }
    const CBonusValues* bonuses = GetBonusValues();
    // Full in entry 1 but not in entry 0 marks the crossing itself, so a gauge that is full in
    // both restores nothing.
    if (bonuses != nullptr && bonuses->Has(91) && IsGaugeFullAt(m_gaugeHistory[1]) && !IsGaugeFullAt(m_gaugeHistory[0])) {
        if (RandomChance(50))
            (void)ShowHpChange(GetMaxMp(), true, true, true);
        else
            (void)ShowHpChange(GetMaxHp(), false, true, true);
    }
    if (GetGauge() < GetGaugeSize()) ClearFlags(GaugeBit(46));
}

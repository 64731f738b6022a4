// The battle world's one step, in the order the battle scene runs it.
#include "game/battle/Battle.h"
#include "game/battle/BarManager.h"
#include "game/battle/ai/manager/AlgServices.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattleServices.h"
#include "game/battle/BattleStepProfile.h"
#include "game/battle/BattleStop.h"
#include "game/battle/PlayerManager.h"
#include "game/battle/RegularCall.h"
#include "platform/Clock.h"
#include "platform/Thread.h"
#include "source/system/FrameStep.h"

namespace {

// Either bit alone freezes the world: Update then goes no further than the queued stop and the
// frame counter.
constexpr std::uint64_t kFrozenFlags = (1ull << 51) | (1ull << 52);
constexpr std::uint64_t kSuspendedFlag = 1ull << 20;

} // namespace

bool CBattle::PushSummonRequest(const SSummonRequest& request) {
    const std::lock_guard<std::mutex> hold(m_summonLock);
    return m_summonRequests.Add(request);
}

void CBattle::RunSummonRequests() {
    // In list order, then the list is empty again: it never grows from step to step.
    for (std::int32_t i = 0; i < m_summonRequests.GetCount(); ++i) {
        const SSummonRequest request = m_summonRequests.Get(i);
        (void)SummonNearUnit(request.unitSlot, request.position, request.monsterId);
    }
    m_summonRequests.Clear();
}

// Zero means no step has run yet, so until the first Update this answers false on every thread.
bool CBattle::IsOffStepThread() const {
    const std::uint32_t stepper = m_stepThread.load(std::memory_order_acquire);
    return stepper != 0 && stepper != plat::GetCurrentThreadId();
}

void CBattle::Update() {
    // Stored before the queued stop is taken, because StopBattleForEvent asks IsOffStepThread and
    // would queue the stop again if this thread were not yet known as the stepping one.
    m_stepThread.store(plat::GetCurrentThreadId(), std::memory_order_release);
    // The exchange empties the slot as it reads it, so one queued stop runs once. Bit 1 turns
    // keepInput off: a value of 1 calls with true, a value of 3 with false.
    const std::uint32_t stop = m_queuedStop.exchange(0, std::memory_order_acq_rel);
    if (stop != 0) StopBattleForEvent((stop & 2u) == 0);
    ++m_frameCounter;
    // The frame step counts sixtieths of a second: a step of 2 gives about 0.033.
    const float seconds = static_cast<float>(GetFrameStep()) / 60.0f;
    const std::uint64_t flags = GetBattleEnvFlags();
    if ((flags & kFrozenFlags) != 0) return;
    // While suspended, units with bit 13 are passed over; FreezeNonPlayerUnits sets that bit
    // through 0x6000. Waves, contact, players and the scenario's rules stand still.
    if ((flags & kSuspendedFlag) != 0) {
        for (CArmy& army : m_armies) {
            if (army.IsActive() && (army.GetFlags() & (1ull << 13)) == 0) army.Update();
        }
        UpdateAllSpawnPoints(seconds);
        RunSummonRequests();
        return;
    }
    SBattleStepProfile* const profile = m_stepProfile;
    std::int64_t mark = profile != nullptr ? plat::QueryCounter() : 0;
    // Charges the time since the last mark to one phase, so each call must directly follow the
    // work it measures.
    auto lap = [profile, &mark](std::uint32_t phase) {
        if (profile == nullptr) return;
        const std::int64_t now = plat::QueryCounter();
        profile->ticks[phase] += now - mark;
        mark = now;
    };
    AutoSwitchParty();
    lap(SBattleStepProfile::kPartyControl);
    CheckContact();
    lap(SBattleStepProfile::kContact);
    RunSummonRequests();
    lap(SBattleStepProfile::kSummons);
    UpdateAllWaves(seconds);
    if (CRegularCallManager* calls = CRegularCallManager::GetInstance()) calls->StepAll(static_cast<std::int32_t>(GetFrameStep()));
    lap(SBattleStepProfile::kWavesAndCalls);
    CountActorUnits();
    // Emptied before the units update, so UpdateStuckUnits finds just the entries added since this
    // point in the step.
    m_stuckUnits.Clear();
    // Every slot, as the unit part always ran: a unit leaving the field finishes its
    // removal in its own update.
    for (CArmy& army : m_armies) {
        army.Update();
        // Tested after the update, which may have taken the unit off the field.
        if (army.IsActive() && army.IsOnSide()) CheckWarpGatesForUnit(army.GetSlot());
    }
    lap(SBattleStepProfile::kUnits);
    UpdateStuckUnits();
    lap(SBattleStepProfile::kStuckUnits);
    if (CPlayerManager* players = CPlayerManager::GetInstance()) players->Update();
    lap(SBattleStepProfile::kPlayers);
    (void)m_music.Update();
    lap(SBattleStepProfile::kMusic);
    UpdateAllSpawnPoints(seconds);
    lap(SBattleStepProfile::kSpawnPoints);
    for (CStoneMarker& marker : m_stoneMarkers) marker.Update(m_frameCounter);
    lap(SBattleStepProfile::kStones);
    for (CMob& mob : m_mobs) mob.UpdateEngagement();
    lap(SBattleStepProfile::kCrowds);
    if (CBarManager* bar = CBarManager::GetInstance()) bar->Step();
    for (CBulletGenerator& generator : m_bulletGenerators) generator.Update(seconds);
    m_battlePoints.Update(seconds);
    lap(SBattleStepProfile::kGenerators);
    UpdateScenario190();
    lap(SBattleStepProfile::kScenario190);
    // The scenario's rules, before the AI worker is kicked for the step.
    GetBattleServices().UpdateParagraphs();
    // Frozen and suspended steps returned earlier and are not counted.
    if (profile != nullptr) ++profile->steps;
}

/*
 * Follows one actor's unit from its defeat to its removal from the field. The entry stores a slot
 * number, not a pointer, and looks the army up again on each call, so a vanished unit or world
 * gives neutral answers. OnDefeated settles who gets the credit and passes the defeat to the army.
 * UpdateRemoval then starts the countdown, AdvanceRemovalTimer runs it down, and the removal ends
 * by handing the actor back, which empties the entry.
 */
#include "game/battle/BattleActorEntry.h"

#include "game/action/core/ActorCommandInterface.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/battle/Battle.h"
#include "game/battle/ChangeUnitCtrl.h"
#include "game/battle/PlayerManager.h"
#include "game/data/GameParameterBlocks.h"

namespace {

constexpr std::uint64_t kEntryDefeatedFlag = 1ull << 3;
constexpr std::uint64_t kEntryDeathDoneFlag = 1ull << 5;
constexpr std::uint32_t kEntryCommanderFlag2 = 1u << 0;
// Guards, role-4 units, marked targets and spawn-point guardians: their fall is
// staged by the scene director's finish.
constexpr std::uint32_t kEntryNotableFlags2 = (1u << 1) | (1u << 2) | (1u << 7) | (1u << 8);
constexpr std::int32_t kEntryFinishMonsterId = 140;
const CUnitKey kEntryNoKey{};

// The battle scene's scenery handler takes a notable defeat as the scene director's
// finish event for the defeated unit's actor.
void ReportActorToScenery(std::uint32_t actorIndex) { PostActorDirectorEvent(static_cast<std::int32_t>(actorIndex)); }

} // namespace

// Passing kNoActor clears the entry for reuse under the index it already has. The update class is
// not touched and keeps its last value.
void CBattleActorEntry::Reset(std::uint32_t actorIndex) {
    if (actorIndex != kNoActor) m_actorIndex = actorIndex;
    m_unitSlot = kNoSlot;
    m_flagWord = 1;
    StopTimer();
}

CArmy* CBattleActorEntry::GetArmy() const {
    CBattle* world = CBattle::GetInstance();
    return world != nullptr ? world->GetArmyOrNull(m_unitSlot) : nullptr;
}

// The fallback 2 lies outside the sides 0 and 1 that UpdateRemoval accepts, so it matches neither.
std::uint32_t CBattleActorEntry::GetSide() const {
    const CArmy* army = GetArmy();
    return army != nullptr ? static_cast<std::uint32_t>(army->GetSide()) : 2u;
}

// The fallback key has static storage, so the returned reference stays valid even without an army.
const CUnitKey& CBattleActorEntry::GetUnitKey() const {
    const CArmy* army = GetArmy();
    return army != nullptr ? army->GetKey() : kEntryNoKey;
}

bool CBattleActorEntry::IsUnitAlive() const {
    const CArmy* army = GetArmy();
    return army != nullptr && army->IsAlive();
}

void CBattleActorEntry::RequestAward() {
    if (CArmy* army = GetArmy()) army->SetFlags(1ull << 9);
}

void CBattleActorEntry::SetDeathMotionEnd() {
    if (CArmy* army = GetArmy()) {
        army->ClearFlags(1ull << 21);
        army->SetFlags(1ull << 22);
    }
}

// Every failed step falls back to the actor passed in, so credit is not lost. Example: if summoned
// actor 40 has an army linked to slot 12, and that slot's army has actor 7, the result is 7. One
// link is followed, not a chain.
std::uint32_t CBattleActorEntry::ResolveKillerActor(std::uint32_t killerActor) {
    const CVeskDataBase* killer = GetActorById(static_cast<std::int32_t>(killerActor));
    const CBattle* world = CBattle::GetInstance();
    if (killer == nullptr || world == nullptr) return killerActor;
    const std::int32_t kind = killer->GetStatusModule()->GetKind();
    if (kind != 9 && kind != 10) return killerActor;
    // A summoned unit's army links to its summoner's army, whose actor is the owner.
    const CArmy* summoned = world->GetActorArmy(killerActor);
    const CArmy* owner = summoned != nullptr ? world->GetArmyOrNull(summoned->GetLinkedArmySlot()) : nullptr;
    // A negative actor id would turn into a huge unsigned index, so a summoner without an actor
    // leaves the credit with the summoned unit.
    if (owner == nullptr || owner->GetActorId() < 0) return killerActor;
    return static_cast<std::uint32_t>(owner->GetActorId());
}

void CBattleActorEntry::OnDefeated(std::uint32_t killerActor, std::uint64_t /*argument*/) {
    CArmy* army = GetArmy();
    CBattle* world = CBattle::GetInstance();
    // The defeated flag makes a repeated report for the same unit end here, before it can be
    // counted or staged twice.
    if (army == nullptr || world == nullptr || (army->GetFlags() & kEntryDefeatedFlag) != 0) return;
    const std::uint32_t killer = ResolveKillerActor(killerActor);
    // An index of 316 or above means nobody is to blame; the defeat still goes through, with no
    // killer army.
    const CArmy* killerArmy = killer < kNoActor ? world->GetActorArmy(killer) : nullptr;
    CPlayerManager* players = CPlayerManager::GetInstance();
    if (killerArmy != nullptr && players != nullptr && killerArmy->GetSide() == players->GetSideIndex(0)) {
        const CUnitTypeManager* types = CUnitTypeManager::GetInstance();
        const std::int32_t player = types != nullptr ? types->GetControllingPlayerIndex(killerArmy->GetKey()) : -1;
        if (player >= 0) players->CountDefeat(static_cast<std::uint32_t>(player), army);
    }
    // With a killer, the notable flags decide. Without one, only the single monster id counts, so
    // a guard that falls with no killer sends no finish event.
    const bool notable = killer < kNoActor ? (army->GetFlags2() & kEntryNotableFlags2) != 0
                                           : army->IsMonster() && army->GetKey().id == kEntryFinishMonsterId;
    if (notable) ReportActorToScenery(m_actorIndex);
    army->OnDefeated(killer < kNoActor ? world->GetActorArmy(killer) : nullptr);
}

// Nothing here tests that the unit is dying; that is up to the caller. Units on a side other than
// 0 or 1, party members and commanders return before the timer starts.
void CBattleActorEntry::UpdateRemoval() {
    CArmy* army = GetArmy();
    if (army == nullptr || !army->IsActive() || static_cast<std::uint32_t>(army->GetSide()) > 1) return;
    if ((army->GetFlags() & kEntryDeathDoneFlag) != 0) return;
    if (army->IsPartyMember()) return;
    // A running timer is left alone, so repeated calls do not restart the countdown.
    if ((army->GetFlags2() & kEntryCommanderFlag2) != 0 || m_removalTimer.running) return;
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    // A stored 250 gives 2.5 seconds; without parameter blocks the interval is 0.
    const std::int32_t hundredths = blocks != nullptr ? blocks->Get(1, 2) : 0;
    (void)m_removalTimer.Start(static_cast<float>(hundredths) / 100.0f);
}

bool CBattleActorEntry::AdvanceRemovalTimer(float seconds) {
    if (!m_removalTimer.running) return false;
    m_removalTimer.Advance(seconds);
    if (!m_removalTimer.HasElapsed()) return false;
    return TryFinishRemoval();
}

// The party and commander tests are made again because the unit's standing may have changed during
// the countdown, and because this can be called without the timer.
bool CBattleActorEntry::TryFinishRemoval() {
    CArmy* army = GetArmy();
    if (army == nullptr || army->IsPartyMember() || (army->GetFlags2() & kEntryCommanderFlag2) != 0) return false;
    FinishRemoval();
    return true;
}

void CBattleActorEntry::FinishRemoval() {
    CArmy* army = GetArmy();
    StopTimer();
    if (army == nullptr) return;
    // The award, the death and, for a unit that leaves the field, its records and drops;
    // then the actor goes back to the pool (which resets this entry).
    army->FinishDefeat();
    // This has to stay last: once the entry is reset its slot is kNoSlot, and GetArmy would no
    // longer find the unit to finish.
    if (CChangeUnitCtrl* change = CChangeUnitCtrl::GetInstance()) change->DetachActor(m_actorIndex);
}

void CBattleActorEntry::StopTimer() { m_removalTimer.Stop(); }

/*
 * Answers the actor layer's questions about the running battle. Most unit questions take an actor
 * index, go through ArmyOfActor to the army and read one value from it; HP and MP calls pass to
 * the free functions of the vitals. The singletons are fetched again on each call, and when
 * something is missing the caller gets a neutral answer such as false, 0, null or side 2. Methods
 * with output pointers write them only when they return true, so the result has to be tested
 * first.
 */
#include "game/battle/BattleActionWorld.h"
#include "game/battle/CrowdUnits.h"

#include "game/battle/Battle.h"
#include "game/battle/BattleActorEntry.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/PlayerManager.h"
#include "game/battle/UnitVitals.h"
#include "game/main/ExhibitionManager.h"

namespace {

// The army behind an actor index below 316, or null (no battle, no unit, no army).
CArmy* ArmyOfActor(std::uint32_t actorIndex) {
    CBattle* battle = CBattle::GetInstance();
    return battle != nullptr ? battle->GetActorArmy(actorIndex) : nullptr;
}

// The army slots 520..535 hold units that are never the party's.
bool IsPartyArmySlot(std::uint32_t slot) { return slot < 520; }

} // namespace

bool CBattleActionWorld::HasBattleEnv() const { return CBattleEnv::GetInstance() != nullptr; }
std::uint32_t CBattleActionWorld::GetScenarioSetupWord() const {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    // A missing environment and a word of 0 look the same here; HasBattleEnv tells them apart.
    return env != nullptr ? env->GetScenarioSetupWord() : 0;
}
std::uint8_t CBattleActionWorld::GetBattleEnvModeByte() const {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env != nullptr ? env->GetModeByte() : 0;
}
bool CBattleActionWorld::GetExhibitionState(std::uint32_t* mode, std::uint8_t* showFlag) const {
    // The active test comes first because the manager's pointer is used below without a null test
    // of its own.
    if (!CExhibitionManager::IsActive()) return false;
    const CExhibitionManager* manager = CExhibitionManager::GetInstance();
    *mode = manager->GetMode();
    *showFlag = manager->GetShowFlag();
    return true;
}

std::uint32_t CBattleActionWorld::GetArmySlotOfUnit(std::uint32_t actorIndex) const {
    const CBattle* battle = CBattle::GetInstance();
    // kArmyCount is one past the last slot, so it stands for no army and fails a test for being
    // below kArmyCount.
    return battle != nullptr ? battle->GetActorArmySlot(actorIndex) : CBattle::kArmyCount;
}
std::int32_t CBattleActionWorld::GetSideOfUnit(std::uint32_t actorIndex) const {
    const CArmy* army = ArmyOfActor(actorIndex);
    // Sides are 0 and 1, and 2 means no side. IsActorEnemyOfPlayer relies on this with its tests
    // for a side below 2.
    return army != nullptr ? army->GetSide() : 2;
}
bool CBattleActionWorld::GetUnitKeyOfUnit(std::uint32_t actorIndex, CUnitKey* key) const {
    const CArmy* army = ArmyOfActor(actorIndex);
    if (army == nullptr) return false;
    *key = army->GetKey();
    return true;
}
const CUnitType* CBattleActionWorld::GetUnitTypeOfUnit(std::uint32_t actorIndex) const {
    const CArmy* army = ArmyOfActor(actorIndex);
    return army != nullptr ? army->GetUnitType() : nullptr;
}
bool CBattleActionWorld::IsUnitPlayerControlled(std::uint32_t actorIndex) const {
    const CArmy* army = ArmyOfActor(actorIndex);
    // Stricter than IsUnitPartyMember: the key must also name a party slot that a player controls
    // at the moment, so a party member no player controls gives false.
    return army != nullptr && IsPartyArmySlot(GetArmySlotOfUnit(actorIndex)) &&
           army->GetKey().partySlot <= 3 && IsPlayerControlledUnitKey(army->GetKey());
}
bool CBattleActionWorld::IsUnitCharacter(std::uint32_t actorIndex) const {
    const CArmy* army = ArmyOfActor(actorIndex);
    // Goes by the key's kind alone: allied and enemy monsters give true, and units of other kinds
    // give false.
    return army != nullptr &&
           (army->GetKey().kind == CUnitKey::kAllyMonster || army->GetKey().kind == CUnitKey::kEnemyMonster);
}
bool CBattleActionWorld::IsUnitPartyMember(std::uint32_t actorIndex) const {
    const CArmy* army = ArmyOfActor(actorIndex);
    // The party slot alone is not enough: a unit with party slot 2 in army slot 525 is turned away
    // by the slot test.
    return army != nullptr && army->GetKey().partySlot <= 3 && IsPartyArmySlot(GetArmySlotOfUnit(actorIndex));
}
bool CBattleActionWorld::IsUnitGaugeFullAndFlag30(std::uint32_t actorIndex) const {
    const CArmy* army = ArmyOfActor(actorIndex);
    return army != nullptr && army->IsGaugeFullAndFlag30();
}
bool CBattleActionWorld::IsUnitFlag42Countdown(std::uint32_t actorIndex) const {
    const CArmy* army = ArmyOfActor(actorIndex);
    return army != nullptr && army->IsFlag42Countdown();
}
bool CBattleActionWorld::IsUnitAttrBit3(std::uint32_t actorIndex) const {
    const CArmy* army = ArmyOfActor(actorIndex);
    // Flag bit 3: the unit is defeated.
    return army != nullptr && (army->GetFlags() & (std::uint64_t{1} << 3)) != 0;
}
std::int32_t CBattleActionWorld::GetHpByActorIndex(std::uint32_t actorIndex) const {
    // The leading :: picks the free function. Without it the name would find this method, which
    // would call itself without end. The other HP and MP calls that share a name with their method
    // need it too.
    return ::GetHpByActorIndex(actorIndex);
}
std::int32_t CBattleActionWorld::GetMaxHpByActorIndex(std::uint32_t actorIndex) const {
    return ::GetMaxHpByActorIndex(actorIndex);
}
float CBattleActionWorld::GetSecondHpByActorIndex(std::uint32_t actorIndex) const {
    return static_cast<float>(GetHpReferenceByActorIndex(actorIndex));
}
void CBattleActionWorld::AddHpByActorIndex(std::uint32_t actorIndex, std::int32_t amount) {
    (void)::AddHpByActorIndex(actorIndex, amount);
}
void CBattleActionWorld::SetHpByActorIndex(std::uint32_t actorIndex, std::int32_t value) {
    ::SetHpByActorIndex(actorIndex, value);
}
std::int32_t CBattleActionWorld::GetMpByActorIndex(std::uint32_t actorIndex) const {
    return ::GetMpByActorIndex(actorIndex);
}
float CBattleActionWorld::GetSecondMpByActorIndex(std::uint32_t actorIndex) const {
    return static_cast<float>(GetMpReferenceByActorIndex(actorIndex));
}
std::int32_t CBattleActionWorld::GetMaxMpByActorIndex(std::uint32_t actorIndex) const {
    return ::GetMaxMpByActorIndex(actorIndex);
}
void CBattleActionWorld::AddMpByActorIndex(std::uint32_t actorIndex, std::int32_t amount) {
    (void)::AddMpByActorIndex(actorIndex, amount);
}
void CBattleActionWorld::SetMpByActorIndex(std::uint32_t actorIndex, std::int32_t value) {
    ::SetMpByActorIndex(actorIndex, value);
}

void CBattleActionWorld::OnUnitActorEntry(std::uint32_t actorIndex) {
    // An actor listed at the end of its unit's defeat: the unit's removal starts (its
    // timer then runs with the unit's update, which awards, buries and releases it).
    if (actorIndex >= CBattle::kActorCount) return;
    // Counted before the entry is looked up, so an index in range counts even when no removal
    // starts, and a repeated call counts again.
    m_endedUnits.fetch_add(1);
    CBattle* battle = CBattle::GetInstance();
    CBattleActorEntry* entry = battle != nullptr ? battle->GetActorEntry(actorIndex) : nullptr;
    // A non-null entry means the battle was found, so battle needs no second test. The slot test
    // leaves out entries that hold no unit.
    if (entry != nullptr && battle->GetActorArmySlot(actorIndex) < CBattle::kArmyCount) entry->UpdateRemoval();
}

bool CBattleActionWorld::IsPlayerControlledUnitKey(const CUnitKey& key) const {
    const CPlayerManager* players = CPlayerManager::GetInstance();
    // A negative answer from the manager means that no player controls this party slot.
    return players != nullptr && players->GetControllingPlayer(key.partySlot) >= 0;
}

bool CBattleActionWorld::IsActorEnemyOfPlayer(std::uint32_t actorId) const {
    // Hostile: both on a side, and not on player 0's.
    const CPlayerManager* players = CPlayerManager::GetInstance();
    if (players == nullptr || actorId >= CBattle::kActorCount) return false;
    const std::int32_t playerSide = GetSideOfUnit(players->GetPlayerUnitId(0));
    const std::int32_t side = GetSideOfUnit(actorId);
    // With the player on side 0, an actor on side 1 is hostile. An actor without an army has side
    // 2, which differs from 0 as well, so the tests for below 2 are what keep it from counting as
    // an enemy.
    return playerSide < 2 && side < 2 && side != playerSide;
}

bool CBattleActionWorld::GetMob(std::uint32_t index, SMobState* state) const {
    // The battle world's crowd: its members are the actor's joints.
    const CMob* mob = index < kMobCount ? GetMobUnit(index) : nullptr;
    // The state is left untouched on this path, so the caller must not read it after false.
    if (mob == nullptr) return false;
    state->jointCount = mob->GetMemberCount();
    state->crowdTypeId = mob->GetMonsterId();
    state->center = mob->GetPosition();
    state->direction = mob->GetDirection();
    state->state = mob->IsActive() ? 1 : 0;
    state->unitKey = mob->GetActorKey();
    return true;
}

Vector4 CBattleActionWorld::GetMobJoint(std::uint32_t index, std::uint32_t joint) const {
    const CMob* mob = index < kMobCount ? GetMobUnit(index) : nullptr;
    // The limit is the most members a crowd can have, not the number this one has now, so
    // jointCount from GetMob is the tighter bound for a loop. The fallback is the origin with w 1,
    // which a caller cannot tell from a real joint standing there.
    if (mob == nullptr || joint >= static_cast<std::uint32_t>(CMob::kMaxMembers)) return {0.0f, 0.0f, 0.0f, 1.0f};
    return mob->GetMemberPosition(static_cast<std::int32_t>(joint));
}

/*
 * Turns a unit-type key into a formation type and size, and gathers placed units into the AI's
 * groups by them. ApplyFormationStep takes one placed unit per call; the caller's batch carries
 * the open group from call to call, so a marching unit joins it or leads a new one. Both paths
 * change the group first, then move the unit to its formation point, then enter the group in its
 * AI record.
 */
#include "game/battle/Formations.h"

#include "game/battle/AlgArmy.h"
#include "game/battle/Battle.h"
#include "game/battle/FieldQueries.h"
#include "game/data/AlgoFixData.h"
#include "game/data/MonsterFixData.h"

#include <cmath>

namespace {

constexpr std::uint64_t kGroupLeaderFlag = 1ull << 25;

CArmy* FormationArmy(std::uint32_t slot) {
    CBattle* world = CBattle::GetInstance();
    return world != nullptr ? world->GetArmyOrNull(slot) : nullptr;
}

// A slot without an AI record is passed over silently; the group and the unit's move stand all the
// same.
void EnterGroupRecord(std::uint32_t slot, std::uint32_t group, bool leader) {
    CAlgManager* ai = CAlgManager::GetInstance();
    CAlgArmy* record = ai != nullptr ? ai->GetArmy(slot) : nullptr;
    if (record == nullptr) return;
    record->m_groupIndex = group;
    if (leader) record->m_flags |= kGroupLeaderFlag;
}

} // namespace

std::int32_t GetFormationType(const CUnitKey& key) {
    if (key.kind != CUnitKey::kEnemyMonster) return -1;
    const CAllMonsterData* monsters = CAllMonsterData::GetInstance();
    const CMonsterData* monster = monsters != nullptr ? monsters->GetById(static_cast<std::int16_t>(key.id)) : nullptr;
    // The id inside the record is checked as well as the lookup; the AI record below gets the same
    // test against 0..149.
    if (monster == nullptr || monster->id < 0 || monster->id > 199) return -1;
    const CAllAlgoFixData* algos = CAllAlgoFixData::GetInstance();
    const std::int32_t algoId = monster->GetAlgoTypeId();
    const CAlgoFixData* algo = algos != nullptr && algoId >= 0 && algoId <= 149 ? algos->GetById(algoId) : nullptr;
    return algo != nullptr && algo->id >= 0 && algo->id <= 149 ? algo->aiClass : -1;
}

std::int32_t GetFormationSize(const CUnitKey& key) {
    const std::int32_t type = GetFormationType(key);
    return static_cast<std::int32_t>(CAlgGroup::GetFormationMemberCount(type));
}

bool HasFormation(const CUnitKey& key) { return GetFormationSize(key) > 0; }

std::int32_t GetUnitFormationType(std::uint32_t slot) {
    const CArmy* army = FormationArmy(slot);
    return army != nullptr && army->IsActive() && army->IsOnSide() ? GetFormationType(army->GetKey()) : -1;
}

Vector4 GetFormationPoint(const CAlgGroup& group, std::uint32_t slot) {
    const CArmy* army = FormationArmy(slot);
    const Vector4 own = army != nullptr ? army->GetPosition() : Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    const std::int32_t place = group.FindMember(slot);
    const CArmy* leader = FormationArmy(group.GetMember(0));
    // Place 0 is the leader, which the others line up on, so it keeps its own position.
    if (place <= 0 || leader == nullptr || (group.GetFormation() != 0 && group.GetFormation() != 3)) return own;
    // Straight behind the leader, one spacing per place.
    const float distance = CAlgGroup::GetFormationRow(group.GetFormation()).spacing * static_cast<float>(place);
    // Half a turn from the leader's facing, brought back to at most pi. Facing pi/2 (+x) gives
    // 3pi/2, wrapped to -pi/2; with spacing 300, place 2 then stands 600 towards -x.
    float behind = leader->GetDirection() + 3.1415927f;
    if (behind > 3.1415927f) behind -= 6.2831855f;
    Vector4 point = {leader->GetPosition().x + distance * std::sin(behind), leader->GetPosition().y,
                     leader->GetPosition().z + distance * std::cos(behind), 1.0f};
    ClampToBattleField(&point);
    return point;
}

CAlgGroup* AssignFormationGroup(std::uint32_t slot) {
    CAlgManager* ai = CAlgManager::GetInstance();
    CArmy* army = FormationArmy(slot);
    CAlgGroup* group = ai != nullptr && army != nullptr ? ai->FindFreeGroup() : nullptr;
    if (group == nullptr) return nullptr;
    const CUnitKey& key = army->GetKey();
    const bool monster = key.kind == CUnitKey::kAllyMonster || key.kind == CUnitKey::kEnemyMonster;
    // Form must come before GetFormationPoint, which looks the slot up in the group. An ally
    // monster hands over its id but type -1, since GetFormationType accepts enemy monsters only.
    group->Form(slot, GetUnitFormationType(slot), monster ? static_cast<std::int16_t>(key.id) : -1);
    army->ApplyMove(GetFormationPoint(*group, slot));
    EnterGroupRecord(slot, group->GetIndex(), true);
    return group;
}

bool JoinFormationGroup(CAlgGroup& group, std::uint32_t slot) {
    CArmy* army = FormationArmy(slot);
    if (army == nullptr || !group.AddMember(slot)) return false;
    army->ApplyMove(GetFormationPoint(group, slot));
    EnterGroupRecord(slot, group.GetIndex(), false);
    return true;
}

void ApplyFormationStep(SFormationBatch* batch, std::uint32_t slot) {
    const CArmy* army = FormationArmy(slot);
    const std::int32_t size = army != nullptr ? GetFormationSize(army->GetKey()) : 0;
    if (size <= 0) return;
    // With size 4 the first unit leads, the next three join and the fifth leads a new group.
    if (batch->group != nullptr && batch->members < size) {
        // A full group takes no one more, yet the place is counted as the batch's.
        (void)JoinFormationGroup(*batch->group, slot);
        ++batch->members;
        return;
    }
    // When no group is free the batch's group becomes null, so the next unit tries for a new one
    // whatever members still holds.
    batch->group = AssignFormationGroup(slot);
    if (batch->group != nullptr) batch->members = 1;
}

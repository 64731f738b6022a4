// The commands that set the army's own flags, tags, timers and words, and those that
// act on its kind: summoning more of it, merging a pack, tagging it, and pulling the
// group's members into the leader's action.
#include "game/battle/AiUnitQueries.h"
#include "game/battle/Battle.h"
#include "game/battle/SpawnWaves.h"
#include "game/battle/ai/actions/AlgActionHandlers.h"
#include "game/battle/ai/actions/AlgActionSupport.h"
#include "game/battle/ai/army/AlgArmy.h"
#include "game/battle/ai/army/AlgArmyHelpers.h"
#include "game/battle/ai/behaviour/AlgThinker.h"
#include "game/battle/ai/manager/AlgManager.h"
#include "game/data/AlgoFixData.h"

namespace algact {

namespace {

std::int32_t MonsterIdOf(const CArmy& unit) {
    const std::uint8_t kind = unit.GetKey().kind;
    return kind == CUnitKey::kAllyMonster || kind == CUnitKey::kEnemyMonster ? static_cast<std::int32_t>(unit.GetKey().id) : -1;
}

void QueueSummon(CBattle& battle, std::uint32_t slot, const Vector4& offset, std::uint32_t monsterId) {
    if (battle.GetSummonRequestCount() >= CBattle::kSummonRequests) return;
    CBattle::SSummonRequest request;
    request.unitSlot = slot;
    request.position = offset;
    request.monsterId = monsterId;
    (void)battle.PushSummonRequest(request);
}

} // namespace

void RestartTimer(const SAlgCommandCall& call) { call.army->ResetTimer(Param(call, 1)); }

void RequestHoldInput(const SAlgCommandCall& call) {
    const CAlgoFixData* record = call.army->m_algoRecord;
    if (record != nullptr && record->flag22 != 0) call.army->RequestInputBit35(); // byte 22
}

void SummonOwnKind(const SAlgCommandCall& call) {
    CAlgArmy& army = *call.army;
    CBattle* battle = CBattle::GetInstance();
    const CArmy* unit = alg::UnitAt(army.m_unitSlot);
    if (army.HasActor() || battle == nullptr || unit == nullptr) return;
    const std::int32_t m = MonsterIdOf(*unit);
    static constexpr std::int32_t kSummons[5][2] = {{6, 7}, {58, 45}, {14, 14}, {31, 31}, {68, 68}};
    std::int32_t summoned = -1;
    for (const auto& row : kSummons) {
        if (row[0] == m) summoned = row[1];
    }
    if (summoned < 0) return;
    const Vector4 offset = {0.0f, 0.0f, static_cast<float>(AlgParam(39)), 1.0f};
    for (std::uint32_t i = 0; i < Param(call, 1); ++i) QueueSummon(*battle, army.m_unitSlot, offset, static_cast<std::uint32_t>(summoned));
    if (m == 31 || m == 68) ReleaseSpawnerCounter(unit->GetWaveIndex(), unit->GetSquadIndex(), 1);
}

void SetSideTimer(const SAlgCommandCall& call) {
    call.army->m_actionTimerA = static_cast<float>(Param(call, 1));
    if (CAlgManager* ai = GetAlgManager()) ai->m_director.SetSideTimer(call.army->m_unitSlot);
}

void SetTag(const SAlgCommandCall& call) { call.army->m_excludeValue = Param(call, 1); }

// Timers 9 and 10 are the two the behaviour files set; a higher p1 names none.
void SetUserTimer(const SAlgCommandCall& call) {
    const std::uint16_t p1 = Param(call, 1);
    if (p1 <= 1) call.army->SetActionTimer(p1, static_cast<float>(Param(call, 2)) * 0.1f);
}

// Each member's forced think takes the manager's one think context: the leader's own
// context is kept aside and put back after each, so the rest of the leader's think
// still runs on the leader.
void PullGroupMembers(const SAlgCommandCall& call) {
    CAlgArmy& army = *call.army;
    CAlgManager* ai = GetAlgManager();
    if (ai == nullptr || !army.HasFlag(25)) return;
    const CAlgGroup* group = ai->GetGroup(army.m_groupIndex);
    if (group == nullptr || !group->IsActive()) return;
    const std::uint32_t n = CAlgGroup::GetFormationMemberCount(group->GetFormation());
    for (std::uint32_t i = 1; i < n; ++i) {
        CAlgArmy* member = ai->GetArmy(group->GetMember(i));
        if (member == nullptr || member->m_program != army.m_program || member->m_excludeValue != army.m_excludeValue) continue;
        member->MarkFlag(27);
        CAlgThinker& thinker = ai->GetThinker();
        const CAlgThinker saved = thinker;
        thinker.RunWithForcedState(member, static_cast<const std::uint8_t*>(army.m_programNode),
                                   static_cast<const std::uint8_t*>(army.m_programLeaf), call.actionIndex);
        thinker = saved;
        member->ClearFlag(27);
    }
}

void SetNoAttackRole(const SAlgCommandCall& call) { call.army->MarkFlag(29); }
void ClearNoAttackRole(const SAlgCommandCall& call) { call.army->ClearFlag(29); }
void SetSkillPending(const SAlgCommandCall& call) { call.army->MarkFlag(38); }
void ClearSkillPending(const SAlgCommandCall& call) { call.army->ClearFlag(38); }
void AddToActionWord(const SAlgCommandCall& call) { call.army->m_actionWord += Param(call, 1); }

// Seven of the kind in range, bound to actors as the army is or not, merge into one
// monster 19; the actor layer's join of bound packs is not there yet, so a bound pack
// is refused as that join would refuse it.
void MergeSameKind(const SAlgCommandCall& call) {
    CAlgArmy& army = *call.army;
    CBattle* battle = CBattle::GetInstance();
    CArmy* unit = battle != nullptr ? battle->GetArmyOrNull(army.m_unitSlot) : nullptr;
    if (unit == nullptr) return;
    const std::int32_t m = MonsterIdOf(*unit);
    std::uint32_t slots[kNoSlot];
    const std::uint32_t found = CollectNear(unit->GetSide() != 0 ? 1u : 0u, army.m_position,
                                            static_cast<float>(Param(call, 1)) * 100.0f, slots);
    std::uint32_t pack[7];
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < found && count < 7; ++i) {
        const std::uint32_t s = slots[i];
        const CArmy* other = alg::UnitAt(s);
        const CAlgArmy* otherAi = alg::ArmyAt(s);
        if (s == army.m_unitSlot || !IsUnitAvailableForAI(s) || other == nullptr || otherAi == nullptr) continue;
        if (MonsterIdOf(*other) != m || otherAi->HasActor() != army.HasActor()) continue;
        pack[count++] = s;
    }
    if (count < 7 || army.HasActor()) return;
    QueueSummon(*battle, army.m_unitSlot, {0.0f, 0.0f, 0.0f, 1.0f}, 19);
    unit->SetFlags(1ull << 12);
    for (std::uint32_t s : pack) {
        CArmy* other = battle->GetArmyOrNull(s);
        if (other != nullptr && other->IsActive()) other->SetFlags(1ull << 12);
    }
    ReleaseSpawnerCounter(unit->GetWaveIndex(), unit->GetSquadIndex(), 0);
}

// The army itself is among those tagged; a unit that is no monster matches every other.
void TagSameKindNearby(const SAlgCommandCall& call) {
    CAlgArmy& army = *call.army;
    const CArmy* unit = alg::UnitAt(army.m_unitSlot);
    if (unit == nullptr) return;
    const float r = static_cast<float>(Param(call, 2)) * 100.0f;
    const std::int32_t m = MonsterIdOf(*unit);
    std::uint32_t slots[kNoSlot];
    const std::int32_t side = unit->GetSide();
    const std::uint32_t found = CollectNear(side < 0 ? 0u : static_cast<std::uint32_t>(side), army.m_position, r, slots);
    for (std::uint32_t i = 0; i < found; ++i) {
        const std::uint32_t s = slots[i];
        const CArmy* other = alg::UnitAt(s);
        CAlgArmy* otherAi = alg::ArmyAt(s);
        if (!IsUnitAvailableForAI(s) || other == nullptr || otherAi == nullptr || MonsterIdOf(*other) != m) continue;
        const float dx = otherAi->m_position.x - army.m_position.x, dz = otherAi->m_position.z - army.m_position.z;
        if (dx * dx + dz * dz > r * r) continue;
        otherAi->m_excludeValue = Param(call, 1);
        otherAi->m_responseSlot = army.m_unitSlot;
        otherAi->m_responseTimer = alg::Word10(104);
    }
}

} // namespace algact

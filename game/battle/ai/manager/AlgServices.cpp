/*
 * Passes what happens to actors and units on to the army AIs, and places summoned monsters beside
 * a unit. Calls that name an actor first turn it into a unit slot with GetUnitSlotOfActor, and the
 * slot leads to the CAlgArmy that is told. SignalNearbyArmies and NotifyAlert walk the sides' unit
 * lists instead and filter each listener. Nothing is kept between calls: the battle and the
 * manager are looked up afresh each time, and an actor that resolves to no unit ends the call
 * without effect.
 */
#include "game/battle/ai/manager/AlgServices.h"

#include "game/action/core/UnitQueries.h"
#include "game/battle/ArmySpawn.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/ChangeUnitCtrl.h"
#include "game/battle/AiUnitQueries.h"
#include "game/battle/BattleServices.h"
#include "game/battle/FieldGrid.h"
#include "game/battle/BattleActorEntry.h"
#include "game/battle/UnitTypes.h"
#include "game/battle/ai/army/AlgArmyHelpers.h"
#include "game/battle/ai/manager/AlgManager.h"
#include "game/data/AlgoFixData.h"
#include "game/data/MonsterFixData.h"

#include <cmath>

// A missing battle or entry gives kNoSlot, not an error, so callers hand the result straight to
// the army lookup and test only what that returns.
std::uint32_t GetUnitSlotOfActor(std::uint32_t actor) {
    CBattle* battle = CBattle::GetInstance();
    const CBattleActorEntry* entry = battle != nullptr ? battle->GetActorEntry(actor) : nullptr;
    return entry != nullptr ? entry->GetUnitSlot() : CAlgArmy::kNoSlot;
}

void NotifyAttack(std::uint32_t attackerActor, std::uint32_t victimActor, bool strong, bool marked, bool noHitEvent) {
    const std::uint32_t a = GetUnitSlotOfActor(attackerActor);
    const std::uint32_t v = GetUnitSlotOfActor(victimActor);
    CAlgArmy* attacker = alg::ArmyAt(a);
    CAlgArmy* victim = alg::ArmyAt(v);
    // Both armies must be present and running: if one is not, the other hears nothing of the hit
    // either.
    if (attacker == nullptr || victim == nullptr || !attacker->IsRunning() || !victim->IsRunning()) return;
    // Flag 2 tells the two sides apart here, so a hit between armies with the same flag ends
    // before the director, the victim or the attacker is told.
    if (attacker->HasFlag(2) == victim->HasFlag(2)) return;
    // Linked actors credit their hits to their own unit until the link table answers
    // here: the credit stays with the attacker.
    if (CAlgManager* ai = GetAlgManager()) ai->m_director.OnAttack(a, v, strong);
    victim->OnAttacked(a, marked);
    // noHitEvent holds back this one event; the director and the victim have already been told by
    // then.
    if (!noHitEvent) attacker->RaiseHitEvent(v);
}

void NotifyBreakOffBySlot(std::uint32_t sourceSlot, std::uint32_t targetSlot) {
    CAlgManager* ai = GetAlgManager();
    CAlgArmy* target = alg::ArmyAt(targetSlot);
    if (ai == nullptr || target == nullptr || sourceSlot >= CAlgArmy::kNoSlot) return;
    // The target's group is dissolved before its army hears of the break-off, so OnBreakOff runs
    // with the group already broken up. A target without a group goes straight to OnBreakOff.
    if (CAlgGroup* group = ai->GetGroup(target->m_groupIndex)) group->Dissolve();
    target->OnBreakOff(sourceSlot);
}

void NotifyBreakOff(std::uint32_t sourceActor, std::uint32_t targetActor) {
    NotifyBreakOffBySlot(GetUnitSlotOfActor(sourceActor), GetUnitSlotOfActor(targetActor));
}

void RaiseResetEventForActor(std::uint32_t actor) {
    if (CAlgArmy* army = alg::ArmyAt(GetUnitSlotOfActor(actor))) army->RaiseResetEvent();
}

void RaiseHitMarkEventForActor(std::uint32_t actor) {
    if (CAlgArmy* army = alg::ArmyAt(GetUnitSlotOfActor(actor))) army->RaiseHitMarkEvent();
}

void SignalNearbyArmies(std::int32_t side, const Vector4& position, std::uint32_t sourceSlot) {
    CBattle* battle = CBattle::GetInstance();
    CAlgManager* ai = GetAlgManager();
    if (battle == nullptr || ai == nullptr || sourceSlot >= CAlgArmy::kNoSlot) return;
    // The reach is a fifth longer than parameter 135: a value of 1000 would give 1200.
    const float reach = static_cast<float>(AlgParam(135)) * 1.2f;
    for (std::uint32_t s = 0; s < CBattle::kSideCount; ++s) {
        const S_BATTLE_SIDE* record = battle->GetSide(s);
        // The side is matched by the record's own sideIndex, not by its place in the loop.
        if (record == nullptr || static_cast<std::int32_t>(record->sideIndex) != side) continue;
        for (std::int32_t i = 0; i < record->units.GetCount(); ++i) {
            const std::uint32_t w = record->units.Get(i);
            const CArmy* unit = battle->GetArmyOrNull(w);
            CAlgArmy* army = ai->GetArmy(w);
            if (unit == nullptr || army == nullptr || !unit->IsActive() || !unit->IsOnSide() ||
                (unit->GetFlags() & (CArmy::kBlockingMask | (1ull << 22))) != 0 || !army->IsRunning())
                continue;
            const auto* type = dynamic_cast<const CBattleUnitType*>(unit->GetUnitType());
            const CAlgoFixData* record25 = type != nullptr ? type->GetAlgoFixData() : nullptr;
            // The larger of the two thresholds counts, as a percentage. With 30 and 50, t is 50,
            // and a unit at a health ratio of 0.45 passes the test below because 0.45 <= 0.5.
            // Without a record t is 0, so health frees a unit only at a ratio of 0 or less.
            const std::int32_t t = record25 != nullptr ? (record25->thresholdB > record25->thresholdA ? record25->thresholdB
                                                                                                       : record25->thresholdA)
                                                       : 0;
            const bool free = army->GetGroupLeaderCommand() == 0 || unit->GetHpRatio() <= static_cast<float>(t) * 0.01f;
            // The distance is horizontal, so a height difference does not keep an army from
            // hearing the call.
            if (free && alg::HorizontalDistance(*army->GetPosition(), position) <= reach) army->RaiseCallEvent(sourceSlot);
        }
    }
}

// Neither the unit nor the monster id is checked when queuing. The request's position field
// carries the offset as given, not a point on the field.
bool QueueDeferredSummon(std::uint32_t unitSlot, const Vector4& offset, std::uint32_t monsterId) {
    CBattle* battle = CBattle::GetInstance();
    if (battle == nullptr) return false;
    CBattle::SSummonRequest request;
    request.unitSlot = unitSlot;
    request.position = offset;
    request.monsterId = monsterId;
    return battle->PushSummonRequest(request);
}

std::uint32_t SummonNearUnit(std::uint32_t unitSlot, const Vector4& offset, std::uint32_t monsterId) {
    CBattle* battle = CBattle::GetInstance();
    const CArmy* unit = battle != nullptr ? battle->GetArmyOrNull(unitSlot) : nullptr;
    // The id is tested before it is narrowed to 16 bits for the unit key.
    if (monsterId >= 200 || unit == nullptr || !unit->IsActive()) return CAlgArmy::kNoSlot;
    const CUnitKey key = CUnitKey::Make(static_cast<std::uint16_t>(monsterId), CUnitKey::kEnemyMonster, 255);
    const Vector4 from = unit->GetPosition();
    const CAllMonsterData* monsters = CAllMonsterData::GetInstance();
    const CMonsterData* record = monsters != nullptr ? monsters->GetById(static_cast<std::int32_t>(monsterId)) : nullptr;
    // The only placement value told apart here is 3, which bars areas that IsAreaKind12 reports;
    // without a record the 4 leaves that bar off.
    const std::int32_t placement = record != nullptr ? record->bytes72to74[2] : 4;
    const SFieldTables field = battle->GetFieldTables();
    for (std::uint32_t i = 0; i < 4; ++i) {
        // Each try turns a further quarter circle from the unit's direction. One wrap brings the
        // angle back to the range above -pi up to pi if the direction was in it: direction 3.0
        // with i = 1 gives 4.571, which becomes -1.712.
        float t = static_cast<float>(i) * 1.5707964f + unit->GetDirection();
        if (t > 3.1415927f) t -= 6.2831855f;
        else if (t <= -3.1415927f) t += 6.2831855f;
        const float c = std::cos(t), s = std::sin(t);
        // The offset turns with the angle while its height is added unturned. An offset of (0, 0,
        // 300) lands 300 along z at angle 0 and 300 along x at a quarter turn.
        const Vector4 point = {from.x + offset.x * c + offset.z * s, from.y + offset.y, from.z + offset.z * c - offset.x * s, 1.0f};
        const std::uint32_t area = battle->GetAreaIndexAt(point, true);
        // An area index of 160 or more reads record 0 instead of running past the table; any kind
        // but 1 moves on to the next direction.
        if (field.areas[area < 160 ? area : 0].kind != 1) continue;
        if (placement == 3 && GetBattleServices().IsAreaKind12(point)) continue;
        const CBattleEnv* env = CBattleEnv::GetInstance();
        // With this flag set the summon is only recorded, with its point and angle already
        // settled. The answer is kNoSlot here too, so that result alone does not tell the caller
        // that no direction fitted.
        if (env != nullptr && (env->GetFlags() & (1ull << 20)) != 0) {
            SPendingSummon summon;
            summon.side = static_cast<std::uint32_t>(unit->GetSide());
            summon.position = point;
            summon.yaw = t;
            summon.typeId = static_cast<std::int16_t>(monsterId);
            GetBattleServices().AddPendingSummon(summon);
            return CAlgArmy::kNoSlot;
        }
        // The first direction that passes the ground tests decides: whatever the spawn returns is
        // handed back, and later directions are not tried.
        return SpawnSummonedUnit(unitSlot, key, point, t);
    }
    return CAlgArmy::kNoSlot;
}

void SetActorUpdateClass(std::uint32_t actor, std::int32_t updateClass) {
    CBattle* battle = CBattle::GetInstance();
    CBattleActorEntry* entry = battle != nullptr ? battle->GetActorEntry(actor) : nullptr;
    // The range is tested on the signed value, before the casts below could turn a negative class
    // into a large unsigned one.
    if (entry == nullptr || updateClass < 1 || updateClass > 3) return;
    if (entry->GetUpdateClass() != static_cast<std::uint32_t>(updateClass)) entry->SetUpdateClass(static_cast<std::uint32_t>(updateClass));
}

// Either output may be null when the caller does not need it, and both stay untouched when the
// answer is false.
bool QueryCellLevel(const Vector4& position, bool* twoLevelCell, bool* onSecondArea) {
    const CBattle* battle = CBattle::GetInstance();
    constexpr float kEdge = static_cast<float>(field::kCells * field::kCellSize);
    // Written so that a NaN fails: it is never on the field.
    if (battle == nullptr || !(position.x >= 0.0f && position.x < kEdge && position.z >= 0.0f && position.z < kEdge && position.y >= 0.0f))
        return false;
    const SFieldTables field = const_cast<CBattle*>(battle)->GetFieldTables();
    const auto x = static_cast<std::uint32_t>(position.x), z = static_cast<std::uint32_t>(position.z);
    const SFieldCell& cell = field.cells[FieldRecordIndex(x / field::kCellSize, z / field::kCellSize)];
    if (twoLevelCell != nullptr) *twoLevelCell = cell.SplitKind() == 5;
    if (onSecondArea != nullptr) *onSecondArea = GetCellAreaIndex(cell, position, true) == cell.AreaB();
    return true;
}

void NotifyAlert(std::uint32_t sourceActor, std::int32_t kind) {
    CBattle* battle = CBattle::GetInstance();
    const std::uint32_t u = GetUnitSlotOfActor(sourceActor);
    const CAlgArmy* source = alg::ArmyAt(u);
    const CArmy* unit = battle != nullptr ? battle->GetArmyOrNull(u) : nullptr;
    if (source == nullptr || unit == nullptr) return;
    const std::int32_t bonus = source->HasFlag(2) ? AlgParam(42) : 0;
    const std::int32_t role = unit->GetAlgoValueForRole();
    const bool silent = kind == 0 || kind == 3 || kind == 4 || kind == 5 || kind == 7;
    // Kind 0 takes its range from parameter 34, kinds 2, 3, 6 and 7 from parameter 33, and the
    // rest pass 0. Silence is decided apart from that: kinds 2 and 3 share a range, but only 3 is
    // silent.
    const std::int32_t range = kind == 0 ? AlgParam(34) : kind == 2 || kind == 3 || kind == 6 || kind == 7 ? AlgParam(33) : 0;
    const IBattleServices& services = GetBattleServices();
    for (std::uint32_t s = 0; s < CBattle::kSideCount; ++s) {
        const S_BATTLE_SIDE* record = battle->GetSide(s);
        // Sides with the source's own index are skipped, so no unit listed there is alerted.
        if (record == nullptr || static_cast<std::int32_t>(record->sideIndex) == source->GetSide()) continue;
        for (std::int32_t i = 0; i < record->units.GetCount(); ++i) {
            const std::uint32_t w = record->units.Get(i);
            const CArmy* listener = battle->GetArmyOrNull(w);
            CAlgArmy* army = alg::ArmyAt(w);
            if (listener == nullptr || army == nullptr || !listener->IsActive() || !listener->IsOnSide() ||
                (listener->GetFlags() & (CArmy::kBlockingMask | (1ull << 22))) != 0 || !army->IsRunning())
                continue;
            // Kind 8 skips the perception test, but its listeners must still pass the active, flag
            // and running tests above.
            if (kind != 8 && !services.PerceivesUnit(u, w, !silent, bonus, range)) continue;
            // A player-controlled listener only gets the alert marker, which the action
            // system does not keep yet.
            if (listener->IsPlayerControlled()) continue;
            // The role belongs to the source, while the command and the check belong to the
            // listener; all three must hold for the alert to be dropped.
            if (role == 4 && army->GetGroupLeaderCommand() == 1 && army->TestCheck(1)) continue;
            army->OnAlerted(u, kind);
        }
    }
}

void ReleaseFarActor(std::uint32_t actor) {
    CBattle* battle = CBattle::GetInstance();
    const std::uint32_t u = GetUnitSlotOfActor(actor);
    const CArmy* unit = battle != nullptr ? battle->GetArmyOrNull(u) : nullptr;
    // An actor that resolves to no unit returns here as well, so it is not detached.
    if (unit == nullptr || (unit->GetFlags2() & 0x2u) != 0 || IsUnitOfFamily49(u)) return;
    if (unit->IsPartyMember() || (unit->IsMonster() && unit->GetKey().id == 32)) return;
    // A node with attribute 62, 25 or 65 holds its actor.
    const auto id = static_cast<std::int32_t>(actor);
    // The attributes are looked up by actor index, not by unit slot.
    if (TestActorActionAttr(id, 62) || TestActorActionAttr(id, 25) || TestActorActionAttr(id, 65)) return;
    if (CChangeUnitCtrl* actors = CChangeUnitCtrl::GetInstance()) actors->DetachActor(actor);
}

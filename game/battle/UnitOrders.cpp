/*
 * Carries out tests and orders on units addressed by slot, squad or wave. A single-unit order
 * first obtains the unit's running AI record and then writes the order into it, so a unit that is
 * blocked, inactive or without running AI refuses. Squad and wave forms apply the single-unit
 * function to each member and report only whether the collection was valid. Wave orders for
 * attack, move and hold also store the order in the wave's spawn record.
 */
#include "game/battle/UnitOrders.h"

#include "game/battle/AlgArmy.h"
#include "game/battle/Battle.h"
#include "game/battle/FieldGrid.h"
#include "game/battle/HeadingProbe.h"
#include "game/battle/UnitTypes.h"
#include "game/data/AlgoFixData.h"

namespace {

CArmy* OrderedUnit(std::uint32_t slot) {
    CBattle* world = CBattle::GetInstance();
    return world != nullptr ? world->GetArmyOrNull(slot) : nullptr;
}

// The gate for nearly all functions here: the unit exists, is active and has none of the
// kAliveBlockMask flags.
bool IsUsable(const CArmy* army) { return army != nullptr && army->IsActive() && (army->GetFlags() & CArmy::kAliveBlockMask) == 0; }

// The usable unit's AI record when its AI is on.
CAlgArmy* OrderedRecord(std::uint32_t slot) {
    CAlgManager* ai = CAlgManager::GetInstance();
    CAlgArmy* record = ai != nullptr && IsUsable(OrderedUnit(slot)) ? ai->GetArmy(slot) : nullptr;
    return record != nullptr && record->IsRunning() ? record : nullptr;
}

// Each unit of the squad (the side of its record, the squad index) or wave (the
// all-units list, the wave index); false for a collection out of range.
template <typename Order>
bool ForSquad(std::int32_t squad, Order order) {
    // True means that the squad exists, not that a unit obeyed: the results of order are dropped,
    // so one refusing unit does not stop the others.
    CBattle* world = CBattle::GetInstance();
    if (world == nullptr || squad < 0 || squad > 31) return false;
    const S_LINK_RECORD& record = world->GetScenarioObjects().links[squad];
    // The cast also turns a negative side into a large number, so one comparison leaves just 0 and
    // 1 for GetSide.
    if (record.index < 0 || record.index > 31 || static_cast<std::uint32_t>(record.side) > 1) return false;
    const S_BATTLE_SIDE* side = world->GetSide(static_cast<std::uint32_t>(record.side));
    for (std::int32_t i = 0; i < side->units.GetCount(); ++i) {
        const std::uint32_t slot = side->units.Get(i);
        if (world->GetArmy(slot).GetSquadIndex() == squad) (void)order(slot);
    }
    return true;
}

template <typename Order>
bool ForWave(std::int32_t wave, Order order) {
    // Reads the list of all units, as a wave is not tied to one side here. As with squads, an
    // empty wave within 0..63 still gives true.
    CBattle* world = CBattle::GetInstance();
    if (world == nullptr || wave < 0 || wave > 63) return false;
    FixedArray<std::uint32_t>& units = world->GetAllUnits();
    for (std::int32_t i = 0; i < units.GetCount(); ++i) {
        const std::uint32_t slot = units.Get(i);
        if (world->GetArmy(slot).GetWaveIndex() == wave) (void)order(slot);
    }
    return true;
}

} // namespace

// Tests 2, 4 and 5 hold for a unit that is no longer active, while 1 and 3 look at their flag
// alone. An empty slot fails every test, including 5.
bool TestUnitState(std::uint32_t slot, std::uint32_t test) {
    const CArmy* army = OrderedUnit(slot);
    if (army == nullptr) return false;
    const std::uint64_t flags = army->GetFlags();
    switch (test) {
    case 0: return IsUsable(army);
    case 1: return (flags & 2u) != 0;
    case 2: return (flags & 8u) != 0 || !army->IsActive();
    case 3: return (flags & 16u) != 0;
    case 4: return (flags & 64u) != 0 || !army->IsActive();
    case 5: return !army->IsActive();
    default: return false;
    }
}

bool TestUnitArea(std::uint32_t slot, std::uint32_t area, std::uint32_t negate) {
    const CArmy* army = OrderedUnit(slot);
    if (!IsUsable(army) || area >= 160 || negate > 1) return false;
    // Comparing with the negate flag inverts the answer: for a unit in area 7 asked about area 7,
    // negate 1 gives true != true, so false. An unusable unit fails both forms, so the negated
    // test is not the plain opposite.
    return (army->GetAreaIndex() == area) != (negate == 1);
}

// The rectangle is in 500-unit cells, finer than the cells of CUnitGrid, and excludes its far
// edges: x 1250 is column 2, inside for x0 2 and x1 3 but outside for x1 2.
bool TestUnitCellRect(std::uint32_t slot, const SCellRect& rect, std::uint32_t negate) {
    const CArmy* army = OrderedUnit(slot);
    if (!IsUsable(army) || rect.x0 >= 128 || rect.z0 >= 128 || rect.x1 >= 128 || rect.z1 >= 128 || negate > 1) return false;
    const Vector4& p = army->GetPosition();
    const auto column = static_cast<std::int64_t>(p.x / 500.0f);
    const auto row = static_cast<std::int64_t>(p.z / 500.0f);
    const bool inside = column >= rect.x0 && column < rect.x1 && row >= rect.z0 && row < rect.z1;
    return inside != (negate == 1);
}

// The range check keeps the command within 0..255 before it reaches the record.
bool SetUnitAiCommand(std::uint32_t slot, std::uint32_t command) {
    CAlgArmy* record = OrderedRecord(slot);
    if (record == nullptr || command > 255) return false;
    record->SetAlgoId(command);
    return true;
}

// Takes the command from the unit type's own algorithm data. A type that is not a CBattleUnitType,
// or has no such data, gives false and leaves the current command in place.
bool SetUnitAiCommandFromType(std::uint32_t slot) {
    const CArmy* army = OrderedUnit(slot);
    const auto* type = IsUsable(army) ? dynamic_cast<const CBattleUnitType*>(army->GetUnitType()) : nullptr;
    const CAlgoFixData* algo = type != nullptr ? type->GetAlgoFixData() : nullptr;
    return algo != nullptr && SetUnitAiCommand(slot, algo->program);
}

// Searches the opposing side for units with the key and settles on one target at the time of the
// call; the choice is not repeated here if that unit moves.
bool OrderUnitAttackNearest(std::uint32_t slot, const CUnitKey& key, bool persistent) {
    const CArmy* army = OrderedUnit(slot);
    CBattle* world = CBattle::GetInstance();
    if (!IsUsable(army) || world == nullptr || key.kind == CUnitKey::kNone || static_cast<std::int16_t>(key.id) < 0) return false;
    const S_BATTLE_AREA* own = world->GetArea(army->GetAreaIndex());
    CAlgArmy* record = OrderedRecord(slot);
    if (own == nullptr || !own->IsValid() || record == nullptr || !army->IsOnSide()) return false;
    const S_BATTLE_SIDE* other = world->GetSide(army->GetSide() == 0 ? 1u : 0u);
    // The low two bits of the navigation mode select which passages the route cost is measured
    // for.
    const std::uint32_t passage = static_cast<std::uint32_t>(army->GetNavMode()) & 3u;
    std::uint32_t best = CBattle::kArmyCount;
    std::uint32_t bestCost = 0;
    float bestDistance = 0.0f;
    for (std::int32_t i = 0; other != nullptr && i < other->units.GetCount(); ++i) {
        const std::uint32_t candidate = other->units.Get(i);
        const CArmy& unit = world->GetArmy(candidate);
        if (!unit.HasKey(key)) continue;
        // On the player's ground the route decides; elsewhere only the distance does.
        const S_BATTLE_AREA* from = world->GetArea(unit.GetAreaIndex());
        // Where no route is measured the cost is 65535 for the candidate, so candidates without a
        // route tie and distance separates them.
        const std::uint32_t cost =
            own->kind == 1 && from != nullptr ? GetAreaRouteCost(*from, passage, army->GetAreaIndex(), false) : 65535u;
        const float distance = GetUnitDistance(slot, candidate);
        // The first match is taken as it is. After that a lower cost wins even over a shorter
        // distance: cost 3 at 9000 units beats cost 5 at 1000. At equal cost the nearer wins, and
        // at equal distance the later in the list.
        if (best == CBattle::kArmyCount || cost < bestCost || (cost == bestCost && distance <= bestDistance)) {
            best = candidate;
            bestCost = cost;
            bestDistance = distance;
        }
    }
    if (best == CBattle::kArmyCount) return false;
    // The event's order stands even while its unit's own AI is off.
    record->m_orderKind = 1;
    record->m_orderTarget = best;
    // Flag 35 is set for a persistent order but not cleared for an ordinary one. The other order
    // functions do the same.
    if (persistent) record->MarkFlag(35);
    return true;
}

// The destination must lie in one of the 160 areas, since the order carries the area along with
// the position. Order kind 13 uses the given facing, unlike the kind 7 of OrderUnitMove.
bool OrderUnitMoveFacing(std::uint32_t slot, const Vector4& position, float facing, bool persistent) {
    CAlgArmy* record = OrderedRecord(slot);
    const CBattle* world = CBattle::GetInstance();
    if (record == nullptr || world == nullptr) return false;
    const std::uint32_t area = world->GetAreaIndexAt(position, true);
    if (area >= 160) return false;
    record->IssueOrderAt(13, area, position, facing, false);
    if (persistent) record->MarkFlag(35);
    return true;
}

// Both units must be usable, but only the ordered one needs running AI. The target is given by
// slot, so no search takes place.
bool OrderUnitAttack(std::uint32_t slot, std::uint32_t target, bool persistent) {
    CAlgArmy* record = OrderedRecord(slot);
    if (record == nullptr || !IsUsable(OrderedUnit(target))) return false;
    record->m_orderKind = 5;
    record->m_orderTarget = target;
    if (persistent) record->MarkFlag(35);
    return true;
}

bool OrderUnitMove(std::uint32_t slot, const Vector4& position, bool persistent) {
    CAlgArmy* record = OrderedRecord(slot);
    const CBattle* world = CBattle::GetInstance();
    if (record == nullptr || world == nullptr) return false;
    const std::uint32_t area = world->GetAreaIndexAt(position, true);
    if (area >= 160) return false;
    // Keeps the unit's present direction as the facing. The unit cannot be null here, because
    // OrderedRecord gives a record only for a usable one.
    record->IssueOrderAt(7, area, position, OrderedUnit(slot)->GetDirection(), false);
    if (persistent) record->MarkFlag(35);
    return true;
}

// Holding is a move to the place where the unit now stands. The null test guards the position
// read; the remaining conditions are checked by OrderUnitMove.
bool OrderUnitHold(std::uint32_t slot, bool persistent) {
    const CArmy* army = OrderedUnit(slot);
    return army != nullptr && OrderUnitMove(slot, army->GetPosition(), persistent);
}

// Ends the current order first and then drops the requests and links of the record. False means
// there was no running AI record to cancel on.
bool CancelUnitOrder(std::uint32_t slot) {
    CAlgArmy* record = OrderedRecord(slot);
    if (record == nullptr) return false;
    const CArmy* army = OrderedUnit(slot);
    (void)army;
    record->EndOrder();
    record->ClearRequestsAndLinks();
    return true;
}

// The squad forms return what ForSquad returns, so a true result does not show that a unit took
// the command.
bool SetSquadAiCommand(std::int32_t squad, std::uint32_t command) {
    return ForSquad(squad, [command](std::uint32_t slot) { return SetUnitAiCommand(slot, command); });
}
bool SetSquadAiCommandFromType(std::int32_t squad) {
    return ForSquad(squad, [](std::uint32_t slot) { return SetUnitAiCommandFromType(slot); });
}
// Each member searches for itself, so units of one squad may end up with different targets.
// Capturing by reference is sound as ForSquad calls the order before it returns.
bool OrderSquadAttackNearest(std::int32_t squad, const CUnitKey& key, bool persistent) {
    return ForSquad(squad, [&](std::uint32_t slot) { return OrderUnitAttackNearest(slot, key, persistent); });
}
bool OrderSquadMove(std::int32_t squad, const Vector4& position, bool persistent) {
    return ForSquad(squad, [&](std::uint32_t slot) { return OrderUnitMove(slot, position, persistent); });
}
// Each unit holds its own place; the squad is not drawn together.
bool OrderSquadHold(std::int32_t squad, bool persistent) {
    return ForSquad(squad, [persistent](std::uint32_t slot) { return OrderUnitHold(slot, persistent); });
}
bool CancelSquadOrder(std::int32_t squad) { return ForSquad(squad, [](std::uint32_t slot) { return CancelUnitOrder(slot); }); }
// The living units get the order first, and then the key goes into the wave's record. Nothing is
// stored for a wave out of range, and ForWave has limited the index to 0..63 before the record is
// fetched.
bool OrderWaveAttackNearest(std::int32_t wave, const CUnitKey& key, bool persistent) {
    if (!ForWave(wave, [&](std::uint32_t slot) { return OrderUnitAttackNearest(slot, key, persistent); })) return false;
    S_SPAWN_WAVE* record = GetSpawnWave(static_cast<std::uint32_t>(wave));
    record->orderKey = key;
    record->persistentOrder = persistent ? 1 : 0;
    return true;
}
// All units are sent to the same position. Only the position and the persistence are written to
// the record; a key or hold stored earlier stays.
bool OrderWaveMove(std::int32_t wave, const Vector4& position, bool persistent) {
    if (!ForWave(wave, [&](std::uint32_t slot) { return OrderUnitMove(slot, position, persistent); })) return false;
    S_SPAWN_WAVE* record = GetSpawnWave(static_cast<std::uint32_t>(wave));
    record->orderPosition = position;
    record->persistentOrder = persistent ? 1 : 0;
    return true;
}
bool OrderWaveHold(std::int32_t wave, bool persistent) {
    if (!ForWave(wave, [persistent](std::uint32_t slot) { return OrderUnitHold(slot, persistent); })) return false;
    S_SPAWN_WAVE* record = GetSpawnWave(static_cast<std::uint32_t>(wave));
    // The record needs just a mark, as each unit holds where it stands and there is no common
    // position to store.
    record->holdOrder = 1;
    record->persistentOrder = persistent ? 1 : 0;
    return true;
}
bool CancelWaveOrder(std::int32_t wave) { return ForWave(wave, [](std::uint32_t slot) { return CancelUnitOrder(slot); }); }

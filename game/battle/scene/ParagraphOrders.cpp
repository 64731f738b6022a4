/*
 * Carries out one paragraph command that orders AI-driven units about. The opcode in word 0 picks
 * a case, word 1 names a unit, squad or group, and the later words hold a cell, a target code, a
 * facing or a priority. Operands are checked as each case needs, then handed to the battle's order
 * functions, whose results are mostly dropped. A recognised command therefore answers true even
 * when its operands were refused and nothing happened. The rout command is the exception in scope:
 * it walks the world's whole unit list instead of addressing one receiver.
 */
#include "game/battle/scene/ParagraphOrders.h"

#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/SpawnWaves.h"
#include "game/battle/UnitCodes.h"
#include "game/battle/UnitOrders.h"
#include "game/battle/ai/army/AlgArmy.h"
#include "game/battle/ai/manager/AlgManager.h"
#include "game/battle/scene/ParagraphConditions.h"
#include "game/battle/scene/ParagraphRecords.h"
#include "game/data/GameParameterBlocks.h"
#include "game/sound/BattleSoundManager.h"

namespace {

constexpr std::uint32_t kNoOrderUnit = 536;
constexpr std::uint32_t kOrderSquads = 32;
constexpr std::uint32_t kOrderGroups = 64;
constexpr std::uint32_t kOrderCells = 128;
constexpr float kOrderCellSize = 500.0f;
// A quarter of pi, in radians.
constexpr float kOrderEighthTurn = 0.785398163f;

// The centre of a cell on the ground plane: cell (3, 0) gives x = 3 * 500 + 250 = 1750 and z =
// 250. The range is not checked here.
Vector4 OrderCellPoint(std::int32_t cx, std::int32_t cz) {
    return Vector4{static_cast<float>(cx) * kOrderCellSize + 250.0f, 0.0f, static_cast<float>(cz) * kOrderCellSize + 250.0f, 1.0f};
}
// The cast turns a negative index into a huge one, so a single compare per axis holds both to
// 0..127.
bool IsOrderCell(std::int32_t cx, std::int32_t cz) {
    return static_cast<std::uint32_t>(cx) < kOrderCells && static_cast<std::uint32_t>(cz) < kOrderCells;
}
// Only the low byte counts: 1 gives priority, 256 does not.
bool IsPriorityWord(std::int32_t word) { return (word & 0xFF) != 0; }

// A unit operand the paragraphs accept (party, slots 10..63), or 536.
std::uint32_t AcceptedUnit(std::int32_t operand) { return ResolveUnitOperand(static_cast<std::uint32_t>(operand)); }

// The key is written before it is judged, so it may be used only after a true answer. A code that
// yields no kind, or an id with bit 15 set, is refused.
bool DecodeOrderKey(std::int32_t code, CUnitKey* key) {
    DecodeUnitTypeCode(key, static_cast<std::uint32_t>(code));
    return key->kind != CUnitKey::kNone && static_cast<std::int16_t>(key->id) >= 0;
}

bool IsFreeToOrder(std::uint32_t slot) {
    const CBattle* world = CBattle::GetInstance();
    const CArmy* army = world != nullptr ? world->GetArmyOrNull(slot) : nullptr;
    return army != nullptr && army->IsActive() && (army->GetFlags() & CArmy::kAliveBlockMask) == 0;
}

// Flag 17 is marked on the AI record only once the order was taken; a refused order leaves the
// record as it was.
void OrderMoveFacing(std::uint32_t slot, std::int32_t cx, std::int32_t cz, float facing, bool priority) {
    if (slot >= kNoOrderUnit || !IsFreeToOrder(slot) || !IsOrderCell(cx, cz)) return;
    if (!OrderUnitMoveFacing(slot, OrderCellPoint(cx, cz), facing, priority)) return;
    if (CAlgManager* ai = CAlgManager::GetInstance()) {
        if (CAlgArmy* record = ai->GetArmy(slot)) record->MarkFlag(17);
    }
}

// Every unit of the world's list that stands on a side, not held back and not yet
// routed, whose rank is at most the given one, is routed (flag 7): its AI goes home
// without a target and falls back by block 1 word 6; in scenarios of kind 4 or 7 the
// point a guardian kept is closed. A sound marks a rout of at least one free unit.
void RoutUnits(std::int32_t rank) {
    CBattle* world = CBattle::GetInstance();
    if (world == nullptr) return;
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    const float retreat = blocks != nullptr ? static_cast<float>(blocks->Get(1, 6)) : 0.0f;
    CAlgManager* ai = CAlgManager::GetInstance();
    const FixedArray<std::uint32_t>& units = world->GetAllUnits();
    std::int32_t counted = 0;
    for (std::int32_t i = 0; i < units.GetCount(); ++i) {
        CArmy* army = world->GetArmyOrNull(units.Get(i));
        if (army == nullptr || !army->IsActive() || !army->IsOnSide()) continue;
        // Skipping units that already carry flag 7 makes a repeated rout harmless: they are
        // neither cancelled again nor counted for the sound.
        if ((army->GetFlags() & (1ull << 1 | 1ull << 7)) != 0) continue;
        // Rank 1 routs role classes 0 and 1 and passes over class 2.
        if (rank < army->GetRoleClass()) continue;
        // Read before flag 7 goes on, so the count reflects the unit's state before this rout.
        const bool wasFree = (army->GetFlags() & CArmy::kAliveBlockMask) == 0;
        army->SetFlags(1ull << 7);
        counted += wasFree ? 1 : 0;
        CAlgArmy* record = ai != nullptr ? ai->GetArmy(army->GetSlot()) : nullptr;
        // A unit without a running AI record stays flagged and counted; only the order and retreat
        // steps are left out.
        if (record == nullptr || !record->IsRunning()) continue;
        (void)CancelUnitOrder(army->GetSlot());
        record->SetRetreatValue(retreat);
        // The index is tested for a negative value before the cast to unsigned below.
        if (IsBattleScenarioKind4Or7() && (army->GetFlags2() & (1u << 8)) != 0 && army->GetSpawnPointIndex() >= 0) {
            if (S_SPAWN_POINT* point = world->GetSpawnPointRecord(static_cast<std::uint32_t>(army->GetSpawnPointIndex())))
                point->SetState(2);
        }
    }
    // Played once after the loop, however many units were routed.
    if (counted > 0) (void)BattleSoundPlaySE(898, 1.0f, 1.0f);
}

} // namespace

bool RunParagraphOrder(const std::int32_t* w) {
    // Every order has operands; a command of one word must not be read past.
    if (GetEventCommandBytes(w[0]) < 8) return false;
    // Word 1 is read as unit, squad and group at once, and each case trusts only the reading it
    // needs. A value of 40 passes as a group but not as a squad; a negative one is neither.
    const std::uint32_t unit = AcceptedUnit(w[1]);
    const bool isUnit = unit < kNoOrderUnit;
    const bool isSquad = static_cast<std::uint32_t>(w[1]) < kOrderSquads;
    const bool isGroup = static_cast<std::uint32_t>(w[1]) < kOrderGroups;
    CUnitKey key{};
    switch (w[0]) {
    case 490:
        if (CAlgManager* ai = CAlgManager::GetInstance(); ai != nullptr && isUnit) {
            if (CAlgArmy* record = ai->GetArmy(unit)) record->SetFlag(22, w[2] != 0);
        }
        return true;
    case 550:
        if (isUnit) (void)SetUnitAiCommand(unit, static_cast<std::uint32_t>(w[2]));
        return true;
    case 555:
        if (isUnit) (void)SetUnitAiCommandFromType(unit);
        return true;
    case 560:
        if (isUnit) (void)OrderUnitMove(unit, OrderCellPoint(w[2], w[3]), IsPriorityWord(w[4]));
        return true;
    case 570:
        if (isUnit) (void)CancelUnitOrder(unit);
        return true;
    case 580:
        if (isUnit && DecodeOrderKey(w[2], &key)) (void)OrderUnitAttackNearest(unit, key, IsPriorityWord(w[3]));
        return true;
    case 590:
        if (isUnit) (void)OrderUnitHold(unit, IsPriorityWord(w[2]));
        return true;
    case 1600:
        if (isSquad && static_cast<std::uint32_t>(w[2]) <= 255) (void)SetSquadAiCommand(w[1], static_cast<std::uint32_t>(w[2]));
        return true;
    case 1605:
        if (isSquad) (void)SetSquadAiCommandFromType(w[1]);
        return true;
    case 1610:
        if (isSquad && IsOrderCell(w[2], w[3])) (void)OrderSquadMove(w[1], OrderCellPoint(w[2], w[3]), IsPriorityWord(w[4]));
        return true;
    case 1620:
        if (isSquad && DecodeOrderKey(w[2], &key)) (void)OrderSquadAttackNearest(w[1], key, IsPriorityWord(w[3]));
        return true;
    case 1630:
        if (isSquad) (void)CancelSquadOrder(w[1]);
        return true;
    case 1640:
        if (isSquad) (void)OrderSquadHold(w[1], IsPriorityWord(w[2]));
        return true;
    case 1720:
        if (isGroup && DecodeOrderKey(w[2], &key)) (void)OrderWaveAttackNearest(w[1], key, IsPriorityWord(w[3]));
        return true;
    case 1730: {
        const CBattle* world = CBattle::GetInstance();
        const CArmy* army = world != nullptr && isUnit ? world->GetArmyOrNull(unit) : nullptr;
        // Keeps the direction the unit has when the command runs.
        if (army != nullptr) OrderMoveFacing(unit, w[2], w[3], army->GetDirection(), IsPriorityWord(w[4]));
        return true;
    }
    case 1735:
        // Word 4 counts eighth turns: 2 gives about 1.571 radians, a quarter turn.
        if (isUnit) OrderMoveFacing(unit, w[2], w[3], static_cast<float>(w[4]) * kOrderEighthTurn, IsPriorityWord(w[5]));
        return true;
    case 1740:
        if (isGroup && IsOrderCell(w[2], w[3])) (void)OrderWaveMove(w[1], OrderCellPoint(w[2], w[3]), IsPriorityWord(w[4]));
        return true;
    case 1750:
        if (isGroup) (void)OrderWaveHold(w[1], IsPriorityWord(w[2]));
        return true;
    case 1760:
        if (isGroup) (void)CancelWaveOrder(w[1]);
        return true;
    case 1830:
        // The unsigned compare also drops negative ranks, leaving 0..2.
        if (static_cast<std::uint32_t>(w[1]) <= 2) RoutUnits(w[1]);
        return true;
    default: return false;
    }
}

// The 164 condition codes a behaviour file's lists name. Most come in pairs: code n tests
// something and code n + 1 its opposite, including the answer for a missing target or
// unit.
#include "game/battle/ai/behaviour/AlgThinker.h"

#include "game/action/core/ActorQueries.h"
#include "game/battle/AiUnitQueries.h"
#include "game/battle/AreaRouteTable.h"
#include "game/battle/ArmyConditionMgr.h"
#include "game/battle/ConditionNode.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleServices.h"
#include "game/battle/FieldQueries.h"
#include "game/battle/PlayerManager.h"
#include "game/battle/UnitTypes.h"
#include "game/battle/ai/army/AlgArmyHelpers.h"
#include "game/battle/ai/behaviour/AlgConditionTests.h"
#include "game/battle/ai/behaviour/AlgFileBytes.h"
#include "game/battle/ai/manager/AlgManager.h"
#include "game/data/AlgoFixData.h"
#include "game/data/ConditionFixData.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/GameSaveData.h"
#include "game/data/MonsterFixData.h"
#include "source/system/Random.h"

#include <cmath>
#include <utility>

namespace {

// Radians in one degree: a parameter of 90 becomes 1.5708, the unit the angle tests compare in.
constexpr float kDegree = 0.017453292f;

// Bundles the army with the list entry whose parameters its test reads. Parameters are two-byte
// words counted from the start of the entry, so P(1) begins at byte 2; the tests here read from
// word 1 on. The struct holds a reference and a pointer, so both must outlive the test.
struct SCond {
    CAlgArmy& army;
    const std::uint8_t* entry;

    std::uint16_t P(std::uint32_t i) const { return algfile::U16(entry + 2 * i); }
    // Reads the first byte of word i and ignores the second.
    std::uint8_t PByte(std::uint32_t i) const { return entry[2 * i]; }
    // Distances are stored in hundreds: a parameter of 5 means 500.
    float P100(std::uint32_t i) const { return static_cast<float>(P(i)) * 100.0f; }
    std::uint32_t Target() const { return army.GetGroupLeaderTarget(); }
    // Tests use the target's unit and army without a null check once this holds, so it has to come
    // first in their conditions.
    bool TargetAvailable() const { return IsUnitAvailableForAI(Target()); }
    const CArmy* Unit() const { return alg::UnitAt(army.GetUnitSlot()); }
    // The range check keeps a missing target, whose slot is not below kNoSlot, away from the
    // lookup and turns it into null.
    const CArmy* TargetUnit() const { return Target() < CAlgArmy::kNoSlot ? alg::UnitAt(Target()) : nullptr; }
    CAlgArmy* TargetArmy() const { return Target() < CAlgArmy::kNoSlot ? alg::ArmyAt(Target()) : nullptr; }
    // skipParam is the number of a parameter and not its value; a nonzero byte there passes true
    // as the last argument.
    bool Reach(float min, float max, std::int32_t sector, float height, bool ground, std::uint32_t skipParam) const {
        return TestTargetReach(army, min, max, sector, height, ground, PByte(skipParam) != 0);
    }
};

float CondWord(std::uint32_t n) { return static_cast<float>(AlgParam(n)); }

// Squared distance over x and z, without height. Callers compare it with a squared radius, which
// saves the square root.
float CondSquared(const Vector4& a, const Vector4& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// A threshold of 30 holds for draws below 30. Each call draws again, so the same entry can answer
// differently the next time.
bool Chance(std::int32_t threshold) { return static_cast<std::int32_t>(RandomInt(100)) < threshold; }

// A monster of a group: both monster records exist and share the word at offset 64.
bool MatchesMonster(const CArmy* unit, std::uint16_t monsterId) {
    if (unit == nullptr || !unit->IsMonster()) return false;
    // The cast gives null for a missing type or one of another class, and the test then ends in
    // false.
    const auto* type = dynamic_cast<const CBattleUnitType*>(unit->GetUnitType());
    const CMonsterData* own = type != nullptr ? type->GetMonsterRecord() : nullptr;
    const CAllMonsterData* monsters = CAllMonsterData::GetInstance();
    const CMonsterData* other = monsters != nullptr ? monsters->GetById(monsterId) : nullptr;
    // Only this word is compared, so monsters with different ids match when they share it.
    return own != nullptr && other != nullptr && own->Word(32) == other->Word(32);
}

// Collects the unit's conditions, looks up the record of each and compares its type. A missing
// unit, manager or record set answers false, so the opposite codes 153 and 157 hold then.
bool HasConditionType(const CArmy* unit, std::uint16_t type) {
    const CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance();
    const CAllConditionData* records = CAllConditionData::GetInstance();
    if (unit == nullptr || conditions == nullptr || records == nullptr) return false;
    ConditionQuery query;
    query.unit = unit;
    SConditionEntry found[600];
    std::uint32_t count = 0;
    if (!conditions->CollectConditions(&query, found, 600, &count)) return false;
    // Bounded by the array as well as by the reported count, so no element past the 600 is read.
    for (std::uint32_t i = 0; i < count && i < 600; ++i) {
        const CConditionNode* node = found[i].node;
        // A missing node takes the id -1, which skips the record lookup just as a stored -1 does.
        const std::int32_t id = node != nullptr ? node->conditionId : -1;
        const CConditionData* record = id != -1 ? records->GetById(id) : nullptr;
        if (record != nullptr && record->typeId == type) return true;
    }
    return false;
}

// Matches the id stored in the side record, which need not equal the record's position. Null
// without a battle or a match.
const S_BATTLE_SIDE* SideWithId(std::int32_t side) {
    const CBattle* battle = CBattle::GetInstance();
    for (std::uint32_t s = 0; battle != nullptr && s < CBattle::kSideCount; ++s) {
        const S_BATTLE_SIDE* record = battle->GetSide(s);
        if (record != nullptr && static_cast<std::int32_t>(record->sideIndex) == side) return record;
    }
    return nullptr;
}

// Looks through the key units of every side but the unit's own for an available one whose route
// distance is below the cost. The comparison is strict and the distance unsigned, so a cost of 0
// never holds.
bool EnemyCommanderWithin(const SCond& c, std::uint16_t cost) {
    const CBattle* battle = CBattle::GetInstance();
    const CArmy* unit = c.Unit();
    AreaRouteTable* routes = GetAreaRouteTable();
    if (battle == nullptr || unit == nullptr || routes == nullptr) return false;
    for (std::uint32_t s = 0; s < CBattle::kSideCount; ++s) {
        const S_BATTLE_SIDE* side = battle->GetSide(s);
        if (side == nullptr || static_cast<std::int32_t>(side->sideIndex) == unit->GetSide()) continue;
        for (std::int32_t i = 0; i < side->keyUnits.GetCount() && i < S_BATTLE_SIDE::kKeyUnits; ++i) {
            const std::uint32_t slot = side->keyUnits.Get(i);
            const CAlgArmy* commander = alg::ArmyAt(slot);
            if (commander == nullptr || !IsUnitAvailableForAI(slot)) continue;
            // The distance is looked up between areas for this army's movement class, so it is not
            // the straight line between the two positions.
            const std::uint16_t d = routes->ReadDistance(c.army.GetAreaIndex(), static_cast<std::uint32_t>(c.army.GetMoveClass()),
                                                         commander->GetAreaIndex(), false);
            if (d < cost) return true;
        }
    }
    return false;
}

bool OwnCommanderBesides(const SCond& c) {
    const CArmy* unit = c.Unit();
    const S_BATTLE_SIDE* side = unit != nullptr ? SideWithId(unit->GetSide()) : nullptr;
    if (side == nullptr) return false;
    for (std::int32_t i = 0; i < side->keyUnits.GetCount() && i < S_BATTLE_SIDE::kKeyUnits; ++i) {
        const std::uint32_t slot = side->keyUnits.Get(i);
        // The army's own slot is left out: a commander does not count itself.
        if (slot != c.army.GetUnitSlot() && IsUnitAvailableForAI(slot)) return true;
    }
    return false;
}

// Parameter 1 is the monster id and parameter 2 the number wanted. The unit itself is counted if
// it matches, and counting stops once the number is reached. A wanted number of 0 holds even
// without a unit or a side.
bool CountedMonsterGroup(const SCond& c) {
    const std::uint16_t wanted = c.P(2);
    const CArmy* unit = c.Unit();
    const S_BATTLE_SIDE* side = unit != nullptr ? SideWithId(unit->GetSide()) : nullptr;
    std::uint32_t count = 0;
    for (std::int32_t i = 0; side != nullptr && i < side->units.GetCount() && count < wanted; ++i) {
        const std::uint32_t slot = side->units.Get(i);
        if (slot >= CAlgArmy::kNoSlot || !IsUnitAvailableForAI(slot)) continue;
        const CArmy* other = alg::UnitAt(slot);
        if (other != nullptr && other->IsMonster() && MatchesMonster(other, c.P(1))) ++count;
    }
    return count >= wanted;
}

bool EnemyWithin(const SCond& c, float radius) {
    const CBattle* battle = CBattle::GetInstance();
    const CArmy* unit = c.Unit();
    if (battle == nullptr || unit == nullptr) return false;
    std::uint32_t slots[CUnitGrid::kSlots];
    // The grid keeps two groups. A unit of side 0 searches group 1, and a unit of any other side
    // searches group 0.
    const std::uint32_t group = unit->GetSide() == 0 ? 1u : 0u;
    const std::uint32_t found = battle->GetUnitGrid().CollectUnits(group, *c.army.GetPosition(), radius, slots, CUnitGrid::kSlots);
    for (std::uint32_t i = 0; i < found; ++i) {
        if (slots[i] >= CAlgArmy::kNoSlot || !IsUnitAvailableForAI(slots[i])) continue;
        // Candidates from the grid are measured again from the armies' own positions, with a
        // distance equal to the radius still inside.
        if (CondSquared(*alg::ArmyAt(slots[i])->GetPosition(), *c.army.GetPosition()) <= radius * radius) return true;
    }
    return false;
}

// Up to 7 units of the army's side near the unit with its monster id and its actor state.
bool PackOfSeven(const SCond& c, float radius) {
    const CBattle* battle = CBattle::GetInstance();
    const CArmy* unit = c.Unit();
    if (battle == nullptr || unit == nullptr) return false;
    // Units that are not monsters all get the kind -1, so they match one another whatever their
    // ids are.
    const std::int32_t kind = unit->IsMonster() ? static_cast<std::int16_t>(unit->GetKey().id) : -1;
    std::uint32_t slots[CUnitGrid::kSlots];
    // The mirror of the choice in EnemyWithin: this one searches the unit's own group.
    const std::uint32_t group = unit->GetSide() != 0 ? 1u : 0u;
    const std::uint32_t found = battle->GetUnitGrid().CollectUnits(group, unit->GetPosition(), radius, slots, CUnitGrid::kSlots);
    std::uint32_t pack = 0;
    // The unit itself is skipped, so it takes seven others to hold; the loop stops at the seventh.
    // The grid's candidates count without a second distance check.
    for (std::uint32_t i = 0; i < found && pack < 7; ++i) {
        const std::uint32_t s = slots[i];
        if (s == c.army.GetUnitSlot() || !IsUnitAvailableForAI(s)) continue;
        const CArmy* other = alg::UnitAt(s);
        const std::int32_t otherKind = other->IsMonster() ? static_cast<std::int16_t>(other->GetKey().id) : -1;
        if (otherKind == kind && alg::ArmyAt(s)->HasActor() == c.army.HasActor()) ++pack;
    }
    return pack >= 7;
}

// Runs the given test on the four party slots and holds at the first unit that passes, which may
// be the army's own. A unit outside the party gets false before any slot is read.
bool PartyUnit(const SCond& c, bool (*test)(const SCond&, std::uint32_t slot, const CArmy& unit)) {
    const CArmy* unit = c.Unit();
    const CBattle* battle = CBattle::GetInstance();
    if (unit == nullptr || battle == nullptr || !unit->IsPartyMember()) return false;
    for (std::uint32_t i = 0; i < 4; ++i) {
        const std::uint32_t slot = battle->GetPartyUnitSlot(i);
        if (!IsUnitAvailableForAI(slot)) continue;
        if (test(c, slot, *alg::UnitAt(slot))) return true;
    }
    return false;
}

bool PartyHurt(const SCond& c, std::uint32_t slot, const CArmy& unit) {
    const CAlgoFixData* record = c.army.m_algoRecord;
    if (record == nullptr) return false;
    // The first threshold applies to the army itself and to player-controlled units, the second to
    // the other party members. Both are percentages: 40 holds at a ratio of about 0.4 or less.
    const bool own = unit.IsPlayerControlled() || slot == c.army.GetUnitSlot();
    return unit.GetHpRatio() <= (own ? record->thresholdA : record->thresholdB) * 0.01;
}

bool PartyExpiring(const SCond&, std::uint32_t, const CArmy& unit) {
    const CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance();
    // The parameter is in tenths: 50 passes 5.0 as the time.
    return conditions != nullptr && conditions->HasExpiringConditionOfType(&unit, 0, CondWord(131) / 10.0f);
}

bool PartyGaugeFull(const SCond&, std::uint32_t, const CArmy& unit) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    const std::int32_t maximum = blocks != nullptr ? blocks->Get(2, 112) : 0;
    // Without the parameter blocks the maximum is 0; the first test keeps an empty gauge from
    // counting as full then.
    return maximum >= 1 && unit.GetGauge() >= maximum;
}

// Parameter 1 is a percentage, parameter 2 switches from the whole MP to the unit's budget, and
// parameter 3 chooses between at least that share and less than it. A missing unit answers false
// in both directions.
bool MpTest(const SCond& c) {
    const CArmy* unit = c.Unit();
    if (unit == nullptr) return false;
    const std::int64_t maximum = unit->GetMaxMp();
    std::int64_t cap = maximum, mp = unit->GetMp();
    if (c.PByte(2) != 0) {
        cap = GetUnitMpBudget(c.army.GetUnitSlot(), true);
        // Charges the MP already spent to the budget: with a maximum of 200, a budget of 150 and
        // 120 left, 80 are spent and 70 remain. A parameter of 40 then asks for 60 and is met.
        // Spending more than the budget leaves 0.
        mp = mp + cap - maximum;
        if (mp < 0) mp = 0;
    }
    const bool h = static_cast<std::int64_t>(c.P(1)) * cap / 100 <= mp;
    return c.PByte(3) != 0 ? h : !h;
}

// A unit spawned by a wave (0..63) counts on that wave's pair of counters; any other on
// its squad's (0..31). False for a unit of neither.
bool SpawnerCounter(const SCond& c, std::uint32_t which, std::int32_t* value) {
    const CArmy* unit = c.Unit();
    CBattle* battle = CBattle::GetInstance();
    if (unit == nullptr || battle == nullptr) return false;
    const std::int32_t wave = unit->GetWaveIndex();
    if (wave >= 0 && wave < 64) {
        const S_SPAWN_WAVE* record = battle->GetWave(static_cast<std::uint32_t>(wave));
        if (record == nullptr) return false;
        *value = record->formationWords[which];
        return true;
    }
    const std::int32_t squad = unit->GetSquadIndex();
    const std::int32_t* counters = squad >= 0 ? battle->GetSquadCounters(static_cast<std::uint32_t>(squad)) : nullptr;
    if (counters == nullptr) return false;
    *value = counters[which];
    return true;
}

// An unknown spawner reads as a counter not above 0, so the opposite codes 109 and 125 hold for
// it.
bool SpawnerCounterAbove0(const SCond& c, std::uint32_t which) {
    std::int32_t value = 0;
    return SpawnerCounter(c, which, &value) && value > 0;
}

bool SpawnerCounterA(const SCond& c) { return SpawnerCounterAbove0(c, 0); }
bool SpawnerCounterB(const SCond& c) { return SpawnerCounterAbove0(c, 1); }

// A spawner keeps spawning while fewer of its units stand than the AI's base headcount
// plus eight for each unit its counter A still holds.
bool SpawnerHeadcountBelowCap(const SCond& c) {
    std::int32_t held = 0;
    // Success here also proves that the unit and the battle exist, which the lines below rely on.
    // A counter of 0 ends the test whatever the headcount.
    if (!SpawnerCounter(c, 0, &held) || held == 0) return false;
    const CArmy& unit = *c.Unit();
    const CBattle* battle = CBattle::GetInstance();
    const S_BATTLE_SIDE* side = battle->GetSide(unit.GetSide() == 0 ? 0u : 1u);
    const std::int32_t wave = unit.GetWaveIndex();
    const bool byWave = wave >= 0 && wave < 64;
    std::int64_t standing = 0;
    for (std::int32_t i = 0; side != nullptr && i < side->units.GetCount(); ++i) {
        const std::uint32_t slot = side->units.Get(i);
        if (slot >= CAlgArmy::kNoSlot || !IsUnitAvailableForAI(slot)) continue;
        const CArmy* other = alg::UnitAt(slot);
        if (other == nullptr) continue;
        // A squad counts only units without a valid wave, so a unit that has both a wave and a
        // squad is counted for its wave alone.
        if (byWave ? other->GetWaveIndex() == wave
                   : (other->GetWaveIndex() < 0 || other->GetWaveIndex() >= 64) && other->GetSquadIndex() == unit.GetSquadIndex())
            ++standing;
    }
    // With a base of 10 and a counter of 2 the cap is 26: 25 standing units hold, 26 do not.
    return standing < static_cast<std::int64_t>(AlgParam(97)) + 8 * static_cast<std::int64_t>(held);
}

// Declared ahead because Not and Evaluate call each other.
bool Evaluate(std::uint32_t code, const SCond& c);

// Runs the whole test again and turns the answer round, so a test that is false for lack of a
// target becomes true. A code needing another answer for that case must not be built on this.
bool Not(std::uint32_t code, const SCond& c) { return !Evaluate(code, c); }

// Answers one condition code for one army. Cases check for missing objects before using them and
// mostly answer false, with the opposite code usually defined through Not. The meaning of each
// parameter belongs to its case, so a parameter number says nothing across codes.
bool Evaluate(std::uint32_t code, const SCond& c) {
    CAlgArmy& a = c.army;
    switch (code) {
    case 1: return Chance(c.P(1));
    case 2: return a.m_orderKind != 0;
    case 3: return a.m_orderKind == 0;
    case 4: return a.GetGroupLeaderCommand() != 0;
    case 5: return a.GetGroupLeaderCommand() == 0;
    case 6: return c.TargetAvailable() && (c.TargetUnit()->GetFlags2() & 3u) != 0;
    case 7: return Not(6, c);
    // Strict: a parameter of 3 holds below 300, not at 300 itself.
    case 8: return c.P100(1) > GetApproachPointDistance(a);
    // In reach includes the engage radius itself: the walk to the target (code 13) ends
    // at most that far off, and an army standing exactly there would otherwise neither
    // walk nor swing.
    case 9: return a.m_algoRecord != nullptr && a.GetEngageRadius() >= GetApproachPointDistance(a);
    case 10: return Not(8, c);
    case 11: return Not(9, c);
    // Codes 16 to 19 ask the same question around 0, 180, 270 and 90 degrees. Parameter 2 is the
    // angle in degrees, and parameter 1 says whether being inside or outside is wanted, which is
    // why these codes have no opposites.
    case 16: return IsTargetInCone(a, 0.0f, c.P(2) * kDegree) == (c.P(1) != 0);
    case 17: return IsTargetInCone(a, 3.1415927f, c.P(2) * kDegree) == (c.P(1) != 0);
    case 18: return IsTargetInCone(a, 4.712389f, c.P(2) * kDegree) == (c.P(1) != 0);
    case 19: return IsTargetInCone(a, 1.5707964f, c.P(2) * kDegree) == (c.P(1) != 0);
    case 20: return c.Reach(0.0f, a.GetEngageRadius(), -1, static_cast<float>(a.GetApproachRadius()), false, 1);
    case 24: return a.TestCheck(1);
    case 25: return Not(24, c);
    case 28: {
        const CArmy* unit = c.Unit();
        // The share is computed in 64 bits and rounds down: 30 percent of 999 is 299.
        return unit != nullptr && static_cast<std::int64_t>(unit->GetHp()) >= static_cast<std::int64_t>(c.P(1)) * unit->GetMaxHp() / 100;
    }
    case 29: return Not(28, c);
    // The motion link asks the unit's motion pack, which the battle does not reach: the
    // missing-motion answer.
    case 30: return true;
    case 31: return a.HasFlag(2);
    case 32: return !a.HasFlag(2);
    case 33: return IsWithinApproachTolerance(a, -CondWord(79) / 100.0f);
    case 34: return Not(33, c);
    // Holds while the target has at least the given number of engager places free: capacity 4 with
    // 3 taken meets 1 but not 2. A list without storage has no places and meets only 0.
    case 35: {
        const CAlgArmy* t = c.TargetArmy();
        return t != nullptr && t->IsRunning() &&
               static_cast<std::uint32_t>(t->m_engagers.Capacity() - t->m_engagers.Count()) >= c.P(1);
    }
    case 36: return c.Reach(0.0f, a.GetEngageRadius() + CondWord(1), c.PByte(2) != 0 ? 3 : -1, static_cast<float>(a.GetApproachRadius()), false, 1);
    // Holds when the army is near its order position, or when that position and the leader's
    // command point lie more than 90 degrees apart as seen from the army. Without a leader command
    // it is false.
    case 37: {
        if (a.GetGroupLeaderCommand() == 0) return false;
        const Vector4& here = *a.GetPosition();
        if (CondSquared(a.m_orderPosition, here) <= CondWord(3) * CondWord(3)) return true;
        const float toPoint = alg::GetYawTo(here, a.GetLeaderCommandPosition());
        const float toOrder = alg::GetYawTo(here, a.m_orderPosition);
        return AbsAngleDifference(toOrder, toPoint) > 1.5707964f;
    }
    case 38: return Not(37, c);
    case 39: return CondSquared(a.m_orderPosition, *a.GetPosition()) <= CondWord(2) * CondWord(2);
    case 40: return Not(39, c);
    case 41: return a.HasFlag(9);
    case 42: return !a.HasFlag(9);
    // Holds when the army's strength is at most the given percentage of the target's: 40 against
    // 100 holds for 50, since 40 is below 50. A missing target counts as strength 0.
    case 43: {
        const float own = static_cast<float>(GetUnitStrength(a.GetUnitSlot()));
        const float target = c.Target() < CAlgArmy::kNoSlot ? static_cast<float>(GetUnitStrength(c.Target())) : 0.0f;
        return own <= static_cast<float>(c.P(1)) / 100.0f * target;
    }
    case 44: return Not(43, c);
    // Not the plain opposite of 45: with a parameter of 0 this one is false whatever 45 answers.
    case 45: return IsWeakerThanFoes(a, c.P(1));
    case 46: return c.P(1) != 0 && Not(45, c);
    case 47: return c.Reach(0.0f, c.P100(1), -1, static_cast<float>(a.GetApproachRadius()), false, 2);
    case 48: return c.Reach(0.0f, a.GetEngageRadius(), c.P(1), static_cast<float>(a.GetApproachRadius()), false, 2);
    case 49: return c.Reach(0.0f, c.P100(1), c.P(2), static_cast<float>(a.GetApproachRadius()), false, 3);
    // The three codes split the range: with an own level of 5 and a margin of 2, code 50 holds
    // above 7, 52 below 3 and 54 from 3 to 7. When the levels are unknown all three are false and
    // their opposites 51, 53 and 55 all hold.
    case 50:
    case 52:
    case 54: {
        std::int32_t own = 0, target = 0;
        if (!GetStandingLevels(a, &own, &target)) return false;
        const std::int64_t p = c.P(1);
        if (code == 50) return target > own + p;
        if (code == 52) return target < own - p;
        return own - p <= target && target <= own + p;
    }
    case 51: return Not(50, c);
    case 53: return Not(52, c);
    case 55: return Not(54, c);
    // The radius is taken as it stands here, not in hundreds as in codes 8 or 61.
    case 56: return CondSquared(a.m_orderPosition, *a.GetPosition()) <= static_cast<float>(c.P(1)) * static_cast<float>(c.P(1));
    case 57: return Not(56, c);
    case 58: return AbsAngleDifference(a.GetDirection(), a.m_orderDirection) < c.P(1) * kDegree;
    case 59: return Not(58, c);
    case 60: return c.Reach(c.P100(1), c.P100(2), c.P(3), static_cast<float>(a.GetApproachRadius()), false, 4);
    case 61: return EnemyWithin(c, c.P100(1));
    case 62: return Not(61, c);
    case 63: return a.m_orderKind == c.P(1);
    case 64: return a.m_orderKind != c.P(1);
    // The chance runs in a straight line from parameter 1 at level 0 to parameter 2 at level 15:
    // from 20 to 80, level 5 gives 20 + 60 * 5 / 15 = 40. Signed arithmetic lets the second value
    // be the lower one.
    case 65: {
        const std::int32_t p1 = c.P(1), p2 = c.P(2);
        return Chance(p1 + (p2 - p1) * static_cast<std::int32_t>(a.m_aiLevel) / 15);
    }
    case 66: {
        const CArmy* unit = c.Unit();
        const CUnitTypeManager* types = CUnitTypeManager::GetInstance();
        const CUnitType* type = unit != nullptr && types != nullptr ? types->FindUnitType(unit->GetKey()) : nullptr;
        return type != nullptr && type->GetPersonalFamilyId() == c.P(1);
    }
    case 67: return Not(66, c);
    case 68: return c.TargetUnit() != nullptr && c.TargetUnit()->GetLinkedGimmickId() >= 0;
    case 69: return Not(68, c);
    case 70: return a.TestCheck(3);
    case 71: return Not(70, c);
    case 72: return MatchesMonster(c.TargetUnit(), c.P(1));
    case 73: return Not(72, c);
    case 74: return false;
    case 75: return true;
    case 76: return NeedsSupport(a, true, true);
    case 77: return NeedsSupport(a, false, false);
    // Needs a leader command and an available target, and then holds when flag 2 is equal on both
    // armies, set or clear.
    case 78: {
        const CAlgArmy* t = c.TargetArmy();
        return a.GetGroupLeaderCommand() != 0 && c.TargetAvailable() && t->HasFlag(2) == a.HasFlag(2);
    }
    case 79: return Not(78, c);
    case 80: return NeedsSupport(a, false, true);
    // Two ways to hold: the target lacks flag 29 and its role value is 2, or the density at its
    // path cell is above the parameter.
    case 81: {
        if (!c.TargetAvailable()) return false;
        const CAlgArmy* t = c.TargetArmy();
        if (!t->HasFlag(29) && c.TargetUnit()->GetAlgoValueForRole() == 2) return true;
        const CAlgManager* ai = GetAlgManager();
        const Vector4& p = *t->GetPosition();
        std::uint32_t density = 0;
        // The bounds keep the conversion to unsigned valid and the cell below 256 on each axis: x
        // = 1300 falls in column 5. A target outside them keeps density 0.
        if (ai != nullptr && p.x >= 0.0f && p.z >= 0.0f && p.x < 64000.0f && p.z < 64000.0f)
            density = ai->m_pathHelper.GetDensity(static_cast<std::uint32_t>(p.x) / 250, static_cast<std::uint32_t>(p.z) / 250);
        return static_cast<float>(density) > CondWord(99);
    }
    case 82: return Not(81, c);
    case 83: return a.m_excludeValue == c.P(1);
    case 84: return a.m_excludeValue != c.P(1);
    // Either a running timer or a stored slot is enough, so 86 holds only when both are gone.
    case 85: return a.m_reactionTimer > 0.0f || a.m_reactionSlot != CAlgArmy::kNoSlot;
    case 86: return Not(85, c);
    case 87: {
        const CAlgManager* ai = GetAlgManager();
        return ai != nullptr && ai->m_director.m_releaseSwitch && ai->m_director.m_releaseOn;
    }
    case 88: return Not(87, c);
    case 89: return EnemyCommanderWithin(c, c.P(1));
    case 90: return Not(89, c);
    case 91: return c.Unit() != nullptr && (c.Unit()->GetFlags() & (1ull << 7)) != 0;
    case 92: return Not(91, c);
    case 93: return a.HasFlag(29);
    case 94: return !a.HasFlag(29);
    case 95: return MatchesMonster(c.Unit(), c.P(1));
    case 96: return Not(95, c);
    case 97: return AbsAngleDifference(a.GetDirection(), alg::GetYawTo(*a.GetPosition(), a.GetLeaderCommandPosition())) < c.P(1) * kDegree;
    case 98: return Not(97, c);
    // Parameter 1 picks flag 30 or 31. For any other value 99 is false and 100 true, so the two
    // stay opposites.
    case 99: return c.P(1) <= 1 && a.HasFlag(30 + c.P(1));
    case 100: return c.P(1) > 1 || !a.HasFlag(30 + c.P(1));
    case 101: return a.HasActor();
    case 102: return !a.HasActor();
    case 103: return a.TestCheck(4);
    case 104: return Not(103, c);
    case 105: return a.TestCheck(5);
    case 106: return Not(105, c);
    case 107: return PackOfSeven(c, c.P100(1));
    case 108: return SpawnerCounterA(c);
    case 109: return !SpawnerCounterA(c);
    case 110: return SpawnerHeadcountBelowCap(c);
    case 111: return !SpawnerHeadcountBelowCap(c);
    case 112: return c.Unit() != nullptr && c.Unit()->IsPlayerControlled();
    case 113: return a.HasFlag(34);
    case 114: {
        const CArmy* unit = c.Unit();
        CGameSaveData* data = GetCurrentGameData();
        if (unit == nullptr || data == nullptr || !unit->IsMonster()) return false;
        const std::int32_t id = static_cast<std::int16_t>(unit->GetKey().id);
        // The id is limited to 0..199 before the count is read. Anything outside, like a unit that
        // is no monster, answers false here and true in 115.
        return id >= 0 && id < 200 && data->playRecord.GetDefeatCount(id) > 0;
    }
    case 115: return Not(114, c);
    // Parameter 1 picks timer 9 or 10. Other values make both 116 and 117 false, so here the pair
    // are not exact opposites.
    case 116: return c.P(1) <= 1 && a.m_periodicTimers[9 + c.P(1)] > 0.0f;
    case 117: return c.P(1) <= 1 && a.m_periodicTimers[9 + c.P(1)] <= 0.0f;
    case 118: {
        const CAlgArmy* player = alg::ArmyAt(GetPlayer0UnitSlot());
        const float r = c.P100(1);
        return player != nullptr && player->IsRunning() && CondSquared(*player->GetPosition(), *a.GetPosition()) <= r * r;
    }
    case 119: return Not(118, c);
    // The parameter is in tenths: 25 holds once the elapsed time reaches 2.5.
    case 120: return a.m_elapsed >= static_cast<float>(c.P(1)) / 10.0f;
    case 121: return a.m_elapsed < static_cast<float>(c.P(1)) / 10.0f;
    case 122: return c.TargetAvailable() && c.TargetArmy()->TestCheck(4);
    case 123: return Not(122, c);
    case 124: return SpawnerCounterB(c);
    case 125: return !SpawnerCounterB(c);
    // Reads its minimum, maximum, sector and height from parameters 1 to 4. The distances are in
    // hundreds, the height is not. Code 136 differs only in passing true for ground.
    case 126: return c.Reach(c.P100(1), c.P100(2), c.P(3), static_cast<float>(c.P(4)), false, 5);
    // The motion node's attribute record is the actor layer's: the missing-record answers.
    case 127: return false;
    case 128: return true;
    case 129: return OwnCommanderBesides(c);
    case 130: return Not(129, c);
    case 131: return c.Unit() != nullptr && c.Unit()->GetComboCount() >= static_cast<std::int16_t>(c.P(1));
    case 132: return Not(131, c);
    case 133: return a.HasFlag(19);
    case 134: return !a.HasFlag(19);
    // Parameter 2 is the chance when the leader command is 1 and the available target has role 2;
    // in all other cases parameter 1 is used.
    case 135: {
        const CAlgArmy* t = c.TargetArmy();
        const bool second = a.GetGroupLeaderCommand() == 1 && c.TargetAvailable() && t->GetRole() == 2;
        return Chance(second ? c.P(2) : c.P(1));
    }
    case 136: return c.Reach(c.P100(1), c.P100(2), c.P(3), static_cast<float>(c.P(4)), true, 5);
    case 137: return a.HasActor() && IsActorInPairOfKind(static_cast<std::int32_t>(a.m_actorIndex), c.P(1));
    case 138: return PartyUnit(c, &PartyHurt);
    case 139: return PartyUnit(c, &PartyExpiring);
    case 140: return PartyUnit(c, &PartyGaugeFull);
    case 141: {
        const std::uint32_t player = GetPlayer0UnitSlot();
        const CAlgArmy* army = alg::ArmyAt(player);
        return army != nullptr && army->IsRunning() && GetBattleServices().GetHpWarningLevel(player) == 2;
    }
    // Passes 1 where PartyExpiring passes 0, with the same time parameter, and applies only under
    // leader command 1.
    case 142: {
        const CArmy* target = c.TargetUnit();
        const CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance();
        return c.Unit() != nullptr && a.GetGroupLeaderCommand() == 1 && target != nullptr && conditions != nullptr &&
               conditions->HasExpiringConditionOfType(target, 1, CondWord(131) / 10.0f);
    }
    case 143: return MpTest(c);
    case 144: return false;
    case 145: return true;
    case 146: return c.TargetArmy() != nullptr && c.TargetArmy()->GetMoveClass() == 2;
    case 147: return Not(146, c);
    case 148: return a.m_actorNodeId == 0;
    case 149: return a.m_actorNodeId != 0;
    // Asks whether the target carries a condition whose source is this unit. One array element is
    // enough, since only the existence of a match counts.
    case 150: {
        const CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance();
        if (!c.TargetAvailable() || conditions == nullptr || c.Unit() == nullptr) return false;
        ConditionQuery query;
        query.unit = c.TargetUnit();
        query.source = c.Unit();
        SConditionEntry found[1];
        std::uint32_t count = 0;
        return conditions->CollectConditions(&query, found, 1, &count) && count > 0;
    }
    case 151: return Not(150, c);
    case 152: return HasConditionType(c.Unit(), c.P(1));
    case 153: return Not(152, c);
    case 154: return CountedMonsterGroup(c);
    case 155: return Not(154, c);
    case 156: return HasConditionType(c.TargetUnit(), c.P(1));
    case 157: return Not(156, c);
    // The parameter is read as a signed word here, so 0xFFFE means -2.
    case 158: return static_cast<std::int32_t>(a.m_actionWord) >= static_cast<std::int16_t>(c.P(1));
    case 159: return static_cast<std::int32_t>(a.m_actionWord) < static_cast<std::int16_t>(c.P(1));
    case 160: return c.TargetAvailable() && c.TargetUnit()->GetConditionScaledBonus70() >= c.P(1);
    case 161: return Not(160, c);
    case 162: return c.TargetAvailable() && c.TargetUnit()->IsGaugeFullAndFlag30();
    case 163: return Not(162, c);
    // Codes 12 to 15, 21 to 23, 26 and 27 end here as well.
    default: return true; // code 0 and the unassigned codes
    }
}

// One function for each code, all of the same signature, so that the table can hold plain
// pointers. Without an army, 75 and the codes that fall to the default of Evaluate answer true; a
// new case for one of those codes has to leave that list too.
template <std::uint32_t Code>
bool Condition(const SAlgoConditionCall& call, const std::uint8_t* entry, CAlgThinker*, const SAlgoConditionTable*) {
    // Without an army only the codes that read nothing hold.
    if (call.army == nullptr) return Code == 0 || Code == 75 || (Code >= 12 && Code <= 15) || (Code >= 21 && Code <= 23) || Code == 26 || Code == 27;
    return Evaluate(Code, SCond{*call.army, entry});
}

// Expands the sequence 0, 1, 2 and so on into one function pointer each, so the position in the
// table is the code itself.
template <std::uint32_t... Codes>
constexpr SAlgoConditionTable BuildTable(std::integer_sequence<std::uint32_t, Codes...>) {
    return SAlgoConditionTable{{&Condition<Codes>...}};
}

} // namespace

// Built during compilation, so it is ready before any run-time initialisation could look a
// condition up.
constinit const SAlgoConditionTable AlgoConditionTable = BuildTable(std::make_integer_sequence<std::uint32_t, kAlgoConditionCodes>());

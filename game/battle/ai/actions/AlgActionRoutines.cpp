/*
 * Holds the steps that several action handlers share: turning toward a target's predicted
 * position, choosing a nearby target, and closing in on a reference point. Results are left on the
 * army as facing, move or target requests, not carried out here. The approach depends on a heading
 * kept in m_spareAngleA: PickSpreadHeading must have set it before ApproachStep turns it into a
 * point on a circle around the reference. ApproachStep itself picks a new heading when that point
 * cannot be reached, and gives the target up after enough failed tries.
 */
#include "game/battle/ai/actions/AlgActionRoutines.h"

#include "game/battle/AiUnitQueries.h"
#include "game/battle/ArmyConditionMgr.h"
#include "game/battle/Battle.h"
#include "game/battle/FieldQueries.h"
#include "game/battle/ai/actions/AlgActionHandlers.h"
#include "game/battle/ai/actions/AlgActionSupport.h"
#include "game/battle/ai/army/AlgArmy.h"
#include "game/battle/ai/army/AlgArmyHelpers.h"
#include "game/battle/ai/manager/AlgManager.h"
#include "game/battle/ai/navigation/AreaRouting.h"
#include "game/battle/ai/navigation/StageAreaGrids.h"
#include "game/data/AlgoFixData.h"
#include "source/system/Random.h"

#include <cmath>

namespace algact {

namespace {

// Whether the second unit carries an active condition the first caused.
bool HasConditionFromUnit(std::uint32_t source, std::uint32_t unit) {
    const CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance();
    const CArmy* from = alg::UnitAt(source);
    const CArmy* on = alg::UnitAt(unit);
    if (conditions == nullptr || from == nullptr || on == nullptr) return false;
    ConditionQuery query;
    query.unit = on;
    query.source = from;
    // Room for one entry is enough, since only the existence of such a condition matters.
    SConditionEntry found[1];
    std::uint32_t count = 0;
    return conditions->CollectConditions(&query, found, 1, &count) && count > 0;
}

// Fliers keep a cruise height over the ground at the reference point, not above the
// approach height over it, and none at or beyond AI word 77.
void UpdateCruiseHeight(CAlgArmy& army, const CArmy& unit, const Vector4& r, std::int32_t h) {
    if (army.GetMoveClass() != 2) return;
    std::int32_t g = GetAreaCellValue(r);
    const CAlgManager* ai = GetAlgManager();
    if (ai != nullptr && ai->m_pathHelper.IsFineFlaggedAt(r)) {
        // On a fine-flagged cell the area value is replaced by the unit's own height less h, not
        // below 0. With y 500, h 120, a height offset of 20 and r.y 200, this gives 380, then 400,
        // and the ceiling of 320 wins.
        const std::int32_t above = static_cast<std::int32_t>(unit.GetPosition().y) - h;
        g = above > 0 ? above : 0;
    }
    g += unit.GetHeightOffset();
    const std::int32_t ceiling = h + static_cast<std::int32_t>(r.y);
    g = g < ceiling ? g : ceiling;
    // Tested after the ceiling, so the limit judges the lowered height, not the raw one.
    if (g >= AlgParam(77)) g = 0;
    army.SetCruiseHeight(g);
}

} // namespace

void TurnTowardTargetLead(const SAlgCommandCall& call, bool away) {
    CAlgArmy& army = *call.army;
    CAlgArmy* target = alg::ArmyAt(army.GetGroupLeaderTarget());
    if (target == nullptr) return;
    if (!target->TestCheck(0)) {
        // Without a lead to predict, the plain facing handlers do the work. They expect their
        // parameters one place earlier, so a zeroed local copy is filled with the two head bytes
        // and the shifted parameters, and the original command stays untouched.
        std::uint8_t copy[kAlgCommandBytes] = {};
        for (std::uint32_t i = 0; i < 2; ++i) copy[i] = call.command[i];
        for (std::uint32_t i = 0; i < 4; ++i) copy[2 + i] = call.command[4 + i]; // p1 = p2, p2 = p3
        const SAlgCommandCall face = {copy, call.army, call.actionIndex};
        (away ? FaceAwayFromReferencePoint : FaceReferencePoint)(face);
        return;
    }
    // The stat is divided as an integer before scaling: a move stat of 57 counts as 5, and with
    // parameter 1 at 15 the reach is 5 * 60 * 1.5 = 450.
    const float reach = static_cast<float>(target->m_moveStat / 10) * 60.0f * (static_cast<float>(Param(call, 1)) / 10.0f);
    Vector4 p = PointOnCircleXZ(target->m_position, target->m_direction, reach);
    ClampToBattleField(&p);
    float b = Wrap(alg::GetYawTo(army.m_position, p) + static_cast<float>(Param(call, 2)) * kDegree);
    // The half turn comes after the parameter's offset, so the offset rotates the same way for
    // both directions.
    if (away) b = Wrap(b - kPi);
    RequestFacingFor(army, b, ParamByte(call, 3) == 0, 0);
}

std::uint32_t RotateDirectionCode(std::uint32_t code, bool backwards) {
    // Codes 89 to 96 form a ring of eight. Adding 7 is a step back that never goes negative in
    // unsigned arithmetic: 89 backwards gives 96, and 96 forwards gives 89.
    if (code >= 89 && code <= 96) return 89 + (code - 89 + (backwards ? 7u : 1u)) % 8u;
    // Codes 87 and 88 enter the ring at fixed places whichever way is asked; other codes outside
    // it start at 89.
    if (code == 87) return 90;
    if (code == 88) return 94;
    return 89;
}

void TurnTowardUnit(CAlgArmy& army, const CAlgArmy& other) {
    const float b = Wrap(alg::GetYawTo(army.m_position, other.m_position));
    // The threshold is 20 degrees. Inside it the request is cleared, so small movements of the
    // other unit do not keep this one turning.
    if (std::fabs(Wrap(b - army.m_direction)) >= 0.34906584f) RequestFacingFor(army, b, true, 0);
    else army.ClearFacing();
}

void ChooseNearbyTarget(const SAlgCommandCall& call, bool partyOnly) {
    CAlgArmy& army = *call.army;
    const CAlgoFixData* record = army.m_algoRecord;
    const CArmy* unit = alg::UnitAt(army.m_unitSlot);
    if (record == nullptr || unit == nullptr) return;
    const float radius = army.GetKeepRange();
    // This is the full width in degrees and is halved as an integer below: a record value of 9
    // gives 45, so 22 degrees to each side.
    const std::int32_t cone = 5 * static_cast<std::int32_t>(army.HasFlag(2) ? record->time2 : record->time1); // bytes 10, 9
    const std::uint32_t taunter = FindTaunter(army.m_unitSlot);
    if (IsAiMoveTargetFree(army.m_unitSlot)) return;
    std::uint32_t slots[kNoSlot];
    const std::uint32_t n = CollectNear(OtherSideGroup(*unit), army.m_position, radius, slots);
    std::uint32_t best = kNoSlot;
    float bestScore = 3.4028235e38f;
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t u = slots[i];
        CAlgArmy* other = alg::ArmyAt(u);
        const CArmy* otherUnit = alg::UnitAt(u);
        if (!IsUnitAvailableForAI(u) || other == nullptr || otherUnit == nullptr || !army.CanTarget(u, false)) continue;
        if (!other->IsRunning() || otherUnit->IsArms()) continue;
        // Units with bit 0 set are skipped only when the party member is crowded; units without it
        // are skipped only when partyOnly is set.
        if ((otherUnit->GetFlags2() & 1u) != 0 ? IsPartyMemberCrowded() : partyOnly) continue;
        if (army.ShouldDropTarget(u, false)) continue;
        float score = alg::HorizontalDistance(army.m_position, other->m_position);
        if (other->HasFlag(3)) score *= static_cast<float>(AlgParam(80)) / 100.0f;
        float w = 1.0f;
        if (record->GetTargetMode() == 0 && other->IsSpeciesAttacking(army.m_unitSlot)) {
            w = static_cast<float>(AlgParam(89)) / 1000.0f;
            score *= static_cast<float>(AlgParam(81)) / 100.0f;
        } else if (record->GetTargetMode() == 2 && other->HasFlag(18)) {
            w = static_cast<float>(AlgParam(91)) / 1000.0f;
            score *= static_cast<float>(AlgParam(83)) / 100.0f;
        }
        // Can apply on top of either case above. The weight w is then replaced, while the distance
        // factors multiply.
        if (otherUnit->IsPlayerControlled() && army.GetRole() != 4 && HasConditionFromUnit(army.m_unitSlot, u)) {
            w = static_cast<float>(AlgParam(92)) / 1000.0f;
            score *= static_cast<float>(AlgParam(84)) / 100.0f;
        }
        // Compares the scaled distance, so a factor above 100 percent shortens the reach: 300 at
        // 150 percent counts as 450 and fails a radius of 400.
        if (score >= radius) continue;
        const float bearing = alg::GetYawTo(army.m_position, other->m_position);
        const bool inCone = alg::AbsAngleDifference(army.m_direction, bearing) < static_cast<float>(cone / 2) * kDegree;
        if (!inCone && u != taunter) continue;
        // The lowest value wins. A taunter gets 0 and needs no place in the cone, but it must have
        // passed the earlier tests. On a tie the strict comparison keeps the unit found first.
        const float v = u == taunter ? 0.0f : ScoreTarget(army.m_unitSlot, u, w);
        if (v < bestScore) {
            bestScore = v;
            best = u;
        }
    }
    const CAlgArmy* chosen = alg::ArmyAt(best);
    if (chosen == nullptr || !chosen->IsRunning() || chosen->m_areaIndex >= kNoArea || army.IsGroupFollower()) return;
    army.SetCommandTarget(1, best);
}

void PickSpreadHeading(CAlgArmy& army, std::int32_t spread) {
    // The bearing runs from the reference point out to the army, so the chosen point lies roughly
    // on the army's own side. Subtracting half the spread centres the random offset on that
    // bearing.
    const float b = alg::GetYawTo(GetReferencePoint(army), army.m_position);
    const std::int32_t offset = static_cast<std::int32_t>(RandomInt(spread)) - spread / 2;
    army.m_spareAngleA = Wrap(b + static_cast<float>(offset) * kDegree);
}

void PickSpreadHeadingByParam(const SAlgCommandCall& call) { PickSpreadHeading(*call.army, Param(call, 1)); }

Vector4 FindReachablePointToward(const Vector4& from, const Vector4& to) {
    if (IsAreaStepAllowed(from, to)) return to;
    // Shortens the way in tenths, longest first: for a step of 1000 it tries 900, then 800, down
    // to 100. If none is allowed the start point is returned, so the caller is told to stay.
    for (std::int32_t i = 9; i >= 1; --i) {
        const float f = static_cast<float>(i) / 10.0f;
        const Vector4 p = {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f, from.z + (to.z - from.z) * f, to.w};
        if (IsAreaStepAllowed(from, p)) return p;
    }
    return from;
}

bool ArePositionsLinked(const Vector4& a, const Vector4& b, std::uint32_t moveClass) {
    const std::uint32_t x = GetCellAreaAt(a), y = GetCellAreaAt(b);
    // A position outside any area is never linked, not even to another such position.
    if (x >= kNoArea || y >= kNoArea) return false;
    return x == y || AreasLinked(x, y, moveClass);
}

// One step of an approach to the point at the given distance from the reference, along the stored
// heading. It ends in a move request, a turn toward the reference, or just a cruise height update.
void ApproachStep(CAlgArmy& army, float distance, std::int32_t height, bool group, std::int32_t spread) {
    const CArmy* unit = alg::UnitAt(army.m_unitSlot);
    const CAlgoFixData* record = army.m_algoRecord;
    if (record == nullptr || unit == nullptr) return;
    const std::int32_t k = MoveUnitsPerFrame(army);
    if (group && army.IsGroupFollower()) {
        army.MarkFlag(26);
        return;
    }
    const Vector4 r = GetReferencePoint(army);
    Vector4 p = PointOnCircleXZ(r, army.m_spareAngleA, distance);
    ClampToBattleField(&p);
    if (!ArePositionsLinked(army.m_position, p, static_cast<std::uint32_t>(army.GetMoveClass()))) {
        // Each failed try adds to the timer and picks another heading. Once the limit is reached,
        // the target is excluded and the command reset; the target is read first, while the
        // command still stands. Linked steps do not clear the timer here.
        army.m_actionTimerC += alg::Word10(132);
        if (army.m_actionTimerC < alg::Word10(133)) {
            PickSpreadHeading(army, spread);
            UpdateCruiseHeight(army, *unit, r, height);
            return;
        }
        army.Exclude(army.GetGroupLeaderTarget(), -1.0f);
        army.ResetCommand();
        army.m_actionTimerC = 0.0f;
        return;
    }
    p.y += static_cast<float>(height);
    const float dP = alg::HorizontalDistance(army.m_position, p);
    const float dR = alg::HorizontalDistance(r, army.m_position);
    const float dRP = alg::HorizontalDistance(r, p);
    const float diff = alg::AbsAngleDifference(alg::GetYawTo(p, r), alg::GetYawTo(army.m_position, r));
    // True when the army is at least as far out as the point, or too far round the reference from
    // it. The distance is measured again because clamping to the field may have moved the point.
    if (dRP <= dR || diff >= alg::Word10(57) * kDegree) {
        // Skips moves too short to matter: with k at 5, a distance of 100 gives 0.33 and moves,
        // while 80 gives 0.27 and only turns.
        if (dP / static_cast<float>(k) / 60.0f > 0.28f) {
            p = FindReachablePointToward(army.m_position, p);
            army.m_moveParam = AlgParam(74);
            RequestMoveFor(army, p, GetCellAreaAt(p), 50.0f, true, height);
            return;
        }
        RequestFacingFor(army, alg::GetYawTo(army.m_position, r), true, 0);
        UpdateCruiseHeight(army, *unit, r, height);
        return;
    }
    const bool holds = record->flag22 != 0; // byte 22
    // Reached when the army is already nearer than the point and within the angle limit. It does
    // not back off; it turns only if the angle passes the limit chosen by the record's flag.
    if (diff >= alg::Word10(holds ? 58 : 59) * kDegree) {
        if (holds && unit->IsMonster()) army.RequestInputBit35();
        RequestFacingFor(army, alg::GetYawTo(army.m_position, r), true, 0);
    }
    UpdateCruiseHeight(army, *unit, r, height);
}

} // namespace algact

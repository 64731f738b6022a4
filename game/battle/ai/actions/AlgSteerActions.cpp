// The commands that steer the army straight by a bearing the ground lets it walk, keep
// it within a distance band of its target, circle it to a flank point, or stop it once
// no enemy is near its order place.
#include "game/battle/AiUnitQueries.h"
#include "game/battle/Battle.h"
#include "game/battle/FieldAreas.h"
#include "game/battle/FieldQueries.h"
#include "game/battle/ai/actions/AlgActionHandlers.h"
#include "game/battle/ai/actions/AlgActionRoutines.h"
#include "game/battle/ai/actions/AlgActionSteering.h"
#include "game/battle/ai/actions/AlgActionSupport.h"
#include "game/battle/ai/army/AlgArmy.h"
#include "game/battle/ai/army/AlgArmyHelpers.h"
#include "game/battle/ai/navigation/AreaRouting.h"
#include "game/battle/ai/navigation/StageAreaGrids.h"

#include <cmath>

namespace algact {

namespace {

// Cells are 250 units wide, so 999 falls in cell 3. The test for zero or less keeps a negative
// value from being converted to unsigned.
std::uint32_t ProbeCell(float v) { return v <= 0.0f ? 0u : static_cast<std::uint32_t>(v / 250.0f); }

void ClampProbe(Vector4* p) {
    // The upper limit of 63999 keeps ProbeCell within 0 to 255, since 63999 / 250 is just under
    // 256.
    for (float* c : {&p->x, &p->y, &p->z}) *c = *c < 0.0f ? 0.0f : (*c > 63999.0f ? 63999.0f : *c);
}

// Picks a bearing relative to the leader's command position, or to the order position when there
// is no command. Mode 0 heads away from it, mode 1 toward it and mode 2 stops. With neither a
// command nor an order there is no reference point, and nothing is changed.
void SteerAlongClearBearing(CAlgArmy& army, float distance, std::int32_t mode) {
    if (army.GetGroupLeaderCommand() == 0 && army.m_orderKind == 0) return;
    const Vector4 r = army.GetGroupLeaderCommand() != 0 ? army.GetLeaderCommandPosition() : army.m_orderPosition;
    if (mode == 2) {
        army.ForceFacing(CAlgArmy::kNoAngle);
        army.m_spareAngleB = 0.0f;
    } else {
        const float w = mode == 1 ? alg::GetYawTo(army.m_position, r) : alg::GetYawTo(r, army.m_position);
        // Radians for 0, 45, 315, 90, 270 and 180 degrees: straight on first, then each side in
        // turn, and back the other way last.
        static constexpr float kOffsets[6] = {0.0f, 0.7853982f, 5.497787f, 1.5707964f, 4.712389f, 3.1415927f};
        // If no bearing passes, the straight one stays chosen.
        float chosen = w;
        for (float o : kOffsets) {
            const float b = Wrap(w + o);
            bool passes = true;
            // From the far end inward in 500-unit slices.
            for (float d = distance; passes && d > 0.0f;) {
                Vector4 far = PointOnCircleXZ(army.m_position, b, d);
                ClampProbe(&far);
                // The near end becomes the next slice's far end. A distance of 1200 is probed as
                // 1200 to 700, 700 to 200 and 200 to 0, the last one ending at the army.
                d -= 500.0f;
                Vector4 near = PointOnCircleXZ(army.m_position, b, d > 0.0f ? d : 0.0f);
                ClampProbe(&near);
                // Probed from near to far, the way the army would walk. The order matters because
                // the area kinds are not compared the same way in both directions.
                passes = IsProbeStepPassable(near, far, false);
            }
            if (passes) {
                chosen = b;
                break;
            }
        }
        army.ForceFacing(chosen);
        // KeepSteering reads the bearing back from here on later calls.
        army.m_spareAngleB = Wrap(chosen);
    }
    army.m_requests[4] = 1;
}

// The point on the circle of AI word 2 round the centre along the bearing from S that
// turns least from it (the second of a tie).
bool FindCirclePointOnBearing(const Vector4& s, const Vector4& centre, float angle, Vector4* out) {
    SFieldLine line;
    MakeLineThroughPoint(&line, s, angle);
    Vector4 a, b;
    const std::int32_t n = IntersectLineCircle(line, centre, static_cast<float>(AlgParam(2)), &a, &b);
    // No crossing leaves the output untouched, so callers must look at the result before reading
    // the point.
    if (n <= 0) return false;
    if (n == 1) {
        *out = a;
        return true;
    }
    // From inside the circle one crossing lies ahead at a difference of 0 and the other behind at
    // half a turn, so the one ahead is taken.
    const float da = alg::AbsAngleDifference(alg::GetYawTo(s, a), angle);
    const float db = alg::AbsAngleDifference(alg::GetYawTo(s, b), angle);
    *out = da < db ? a : b;
    return true;
}

} // namespace

// Tells whether one step from a to b can be walked, looking in turn at the grid, the height, the
// area link and the area kinds. The answer can differ when a and b are swapped.
bool IsProbeStepPassable(const Vector4& a, const Vector4& b, bool secondPassage) {
    const std::uint32_t ax = ProbeCell(a.x), az = ProbeCell(a.z), bx = ProbeCell(b.x), bz = ProbeCell(b.z);
    const std::uint32_t dx = ax > bx ? ax - bx : bx - ax, dz = az > bz ? az - bz : bz - az;
    // The same cell or any of its eight neighbours is tested with the exact line between the
    // points; cells farther apart are tested cell by cell.
    const bool clear = dx + dz <= 1 || (dx == 1 && dz == 1) ? IsStageGridLineClear(a, b) : IsCellLineWalkable(ax, az, bx, bz);
    const std::uint16_t h = GetAreaCellValue(b);
    // A cell value of 30000 or more refuses the step outright. A line that is not clear is still
    // accepted when a is at least as high as the value at b, as when stepping down.
    if (h >= 30000 || (!clear && static_cast<std::int32_t>(a.y) < h)) return false;
    const CBattle* battle = CBattle::GetInstance();
    const std::uint32_t areaA = GetAreaIndexAtPosition(a), areaB = GetAreaIndexAtPosition(b);
    const S_BATTLE_AREA* recordA = battle != nullptr ? battle->GetArea(areaA) : nullptr;
    const S_BATTLE_AREA* recordB = battle != nullptr ? battle->GetArea(areaB) : nullptr;
    if (recordA == nullptr || recordB == nullptr) return false;
    if (areaA != areaB) {
        // Crossing into another area needs a direct link between the two. An index of kLinks or
        // more means there is none, and it must not be used on the link table.
        const std::uint32_t k = GetAreaLinkIndex(*recordA, areaB);
        if (k >= S_BATTLE_AREA::kLinks) return false;
        const std::uint8_t passage = secondPassage ? recordA->links[k].stateB[1] : recordA->links[k].stateA[1];
        if (passage != 2 && passage != 3) return false;
    }
    const std::uint8_t la = recordA->kind, lb = recordB->kind;
    if (lb == 0) return false;
    // From kinds 1 to 3 the step may only lead to an equal or lower kind: 3 to 2 passes, 2 to 3
    // does not. Kind 0 has already been refused as a destination.
    if (la >= 1 && la <= 3) return lb <= la;
    return true;
}

// Tries three bearings from the army, finds where each meets the circle round the order position,
// and walks toward the farthest of those points. It works only under command 1 and does nothing
// when no bearing meets the circle.
void CircleToFlankPoint(const SAlgCommandCall& call) {
    CAlgArmy& army = *call.army;
    if (army.GetGroupLeaderCommand() != 1) return;
    const Vector4 t = army.GetLeaderCommandPosition();
    const Vector4 s = army.m_position;
    const float h = alg::GetYawTo(t, s);
    const float a = static_cast<float>(Param(call, 1)) * kDegree;
    const float bearings[3] = {h, std::fabs(Wrap(-a - h)), std::fabs(Wrap(a - h))};
    Vector4 points[3];
    float d[3];
    bool any = false;
    for (std::uint32_t i = 0; i < 3; ++i) {
        const bool found = FindCirclePointOnBearing(s, army.m_orderPosition, bearings[i], &points[i]);
        // A bearing without a crossing counts as distance 0, so it loses to any crossing at a
        // greater distance.
        d[i] = found ? alg::HorizontalDistance(s, points[i]) : 0.0f;
        any = any || found;
    }
    if (!any) return;
    // The greatest distance wins, and a tie goes to the lower index.
    const std::uint32_t pick = d[0] >= d[1] && d[0] >= d[2] ? 0 : (d[1] >= d[0] && d[1] >= d[2] ? 1 : 2);
    const Vector4 p = FindReachablePointToward(s, points[pick]);
    RequestMoveFor(army, p, GetCellAreaAt(p), 100.0f, false, 0);
}

// Raises flag 21 when the army has no more to do at its order place. Close to that place the
// area's kind or an unreachable player can raise it early; otherwise it is raised when no running
// enemy is inside the radius.
void LeaveWhenClear(const SAlgCommandCall& call) {
    CAlgArmy& army = *call.army;
    const CBattle* battle = CBattle::GetInstance();
    const CArmy* unit = alg::UnitAt(army.m_unitSlot);
    const Vector4& s = army.m_position;
    const std::uint32_t area = army.m_orderArea;
    // 250000 is 500 squared, so this part applies within 500 units of the order position.
    if (area < kNoArea && SquaredXZ(s, army.m_orderPosition) <= 250000.0f && battle != nullptr) {
        const S_BATTLE_AREA* record = battle->GetArea(area);
        if (record != nullptr && record->kind != 1) {
            army.MarkFlag(21);
            return;
        }
        const CAlgArmy* player = alg::ArmyAt(GetPlayer0UnitSlot());
        const S_BATTLE_AREA* from = player != nullptr ? battle->GetArea(player->m_areaIndex) : nullptr;
        // The player's army must be running, and either its area has no record or no route leads
        // from there to the order area.
        if (player != nullptr && player->IsRunning() &&
            (from == nullptr || GetAreaRouteCost(*from, 1, area, false) >= S_BATTLE_AREA::kNoCost)) {
            army.MarkFlag(21);
            return;
        }
    }
    if (unit == nullptr) return;
    // Param 1 is in hundreds of units: 8 means 800.
    const float r = static_cast<float>(Param(call, 1)) * 100.0f;
    std::uint32_t slots[kNoSlot];
    const std::uint32_t n = CollectNear(OtherSideGroup(*unit), s, r, slots);
    for (std::uint32_t i = 0; i < n; ++i) {
        const CArmy* other = alg::UnitAt(slots[i]);
        const CAlgArmy* otherAi = alg::ArmyAt(slots[i]);
        if (other == nullptr || otherAi == nullptr || !other->IsActive() || other->GetSide() < 0 || other->GetSide() >= 2) continue;
        if ((other->GetFlags() & (0xC062ull | (1ull << 22))) != 0 || !otherAi->IsRunning()) continue;
        // One enemy inside the radius is enough to leave the flag alone.
        if (SquaredXZ(otherAi->m_position, s) <= r * r) return;
    }
    army.MarkFlag(21);
}

void SteerByMode(const SAlgCommandCall& call) {
    SteerAlongClearBearing(*call.army, static_cast<float>(Param(call, 1)), Param(call, 2));
}

// Chooses the steering mode from the distance to the group leader's target. With params 500 and
// 900, a target at 400 gives mode 0 and backs off, 700 gives mode 2 and stops, and 1000 gives mode
// 1 and closes in. Without a target the army stops.
void KeepDistanceBand(const SAlgCommandCall& call) {
    CAlgArmy& army = *call.army;
    const CAlgArmy* target = alg::ArmyAt(army.GetGroupLeaderTarget());
    std::int32_t mode = 2;
    if (target != nullptr) {
        const float d2 = SquaredXZ(target->m_position, army.m_position);
        // Held as floats so that the squares below are not worked out in integers.
        const float p2 = Param(call, 2), p3 = Param(call, 3);
        mode = d2 <= p2 * p2 ? 0 : (d2 <= p3 * p3 ? 2 : 1);
    }
    SteerAlongClearBearing(army, static_cast<float>(Param(call, 1)), mode);
}

// Follows SteerAlongClearBearing, which raises request 4 and stores the bearing. While the request
// stands the bearing is forced again at each call; afterwards the facing is released.
void KeepSteering(const SAlgCommandCall& call) {
    CAlgArmy& army = *call.army;
    if (!army.TestCheck(4) && army.m_requests[4] == 0) {
        army.ClearFacing();
        return;
    }
    army.ForceFacing(army.m_spareAngleB);
}

} // namespace algact

// The commands that choose where the unit should stand: round its leader target, by
// its AI kind behind a weakened party member, near the player's unit or at a fixed
// point; the turn toward the target's approach bearing; the unit's counters reset.
#include "game/battle/AiUnitQueries.h"
#include "game/battle/Battle.h"
#include "game/battle/FieldQueries.h"
#include "game/battle/ai/actions/AlgActionHandlers.h"
#include "game/battle/ai/actions/AlgActionSteering.h"
#include "game/battle/ai/actions/AlgActionSupport.h"
#include "game/battle/ai/army/AlgArmy.h"
#include "game/battle/ai/army/AlgArmyHelpers.h"
#include "game/battle/ai/manager/AlgManager.h"
#include "game/battle/ai/navigation/AreaRouting.h"
#include "game/battle/ai/navigation/StageAreaGrids.h"
#include "game/data/AlgoFixData.h"

namespace algact {

namespace {

// The eight tries turn out from the base bearing: 0, -45, +45, -90, +90, -135, +135, -180.
float PlacementBearing(float base, std::uint32_t i) {
    // Whole-number halving pairs the tries: i = 3 and i = 4 both give k = 2, and the odd one turns
    // by -90 degrees, the even one by +90.
    const float k = static_cast<float>((i + 1) / 2);
    const float s = (i & 1u) != 0 ? -1.0f : 1.0f;
    return Wrap(base + s * k * 0.7853982f);
}

bool IsAcceptedPlacement(const Vector4& centre, const Vector4& p, bool secondPassage) {
    // The way from the centre to the point must be passable, and the point must keep 100 units
    // from an area edge.
    return IsProbeStepPassable(centre, p, secondPassage) && !IsNearAreaEdge(p, 100.0f);
}

// The point is taken by value, so the caller's copy keeps its height. Ground height replaces y,
// and only movement class 2 adds the unit's height offset.
void PlaceAt(CArmy& unit, const CAlgArmy& army, Vector4 p) {
    p.y = GetTopSurfaceHeight(p);
    if (army.GetMoveClass() == 2) p.y += static_cast<float>(unit.GetHeightOffset());
    p.w = 1.0f;
    unit.SetPlacementPoint(p);
}

void PlacementSearch(CArmy& unit, const CAlgArmy& army, const Vector4& centre, float base, float radius, bool secondPassage) {
    for (std::uint32_t i = 0; i < 8; ++i) {
        Vector4 p = PointOnCircleXZ(centre, PlacementBearing(base, i), radius);
        // Clamping comes before the test, so the point that is checked is the one that gets
        // stored.
        ClampToBattleField(&p);
        if (IsAcceptedPlacement(centre, p, secondPassage)) {
            PlaceAt(unit, army, p);
            return;
        }
    }
    // If all eight tries fail, the army's present position is stored as it is, without the ground
    // height lookup in PlaceAt.
    unit.SetPlacementPoint(army.m_position);
}

void EscortWeakPartyMember(CArmy& unit, const CAlgArmy& army, const CAlgoFixData& record) {
    const CBattle* battle = CBattle::GetInstance();
    const S_BATTLE_SIDE* side = battle->GetSide(1);
    // The record holds a percentage: 30 becomes a ratio of 0.3, to compare with GetHpRatio.
    const float threshold = static_cast<float>(record.thresholdB) * 0.01f; // byte 26
    const float far = static_cast<float>(AlgParam(212));
    for (std::int32_t i = 0; i < 6; ++i) {
        // Places past the end of a shorter list become kNoSlot and are skipped by the checks
        // below.
        const std::uint32_t s = i < side->units.GetCount() ? side->units.Get(i) : kNoSlot;
        const CArmy* member = alg::UnitAt(s);
        const CAlgArmy* memberAi = alg::ArmyAt(s);
        if (!IsUnitAvailableForAI(s) || s == army.m_unitSlot || member == nullptr || memberAi == nullptr) continue;
        // A member qualifies only if it is at or below the threshold and farther away than
        // AlgParam(212). The first such member in list order is taken, not the weakest.
        if (member->GetHpRatio() > threshold || SquaredXZ(memberAi->m_position, army.m_position) <= far * far) continue;
        // The half turn makes the point behind the member the first try.
        PlacementSearch(unit, army, memberAi->m_position, Wrap(memberAi->m_direction + kPi),
                        static_cast<float>(AlgParam(213)), true);
        return;
    }
    // Nobody qualified, so the place is sought round the player's unit, beginning on the side
    // where the army already stands.
    const CAlgArmy* player = alg::ArmyAt(GetPlayer0UnitSlot());
    if (player == nullptr) return;
    PlacementSearch(unit, army, player->m_position, alg::GetYawTo(player->m_position, army.m_position),
                    static_cast<float>(AlgParam(214)), true);
}

// Only points in the army's own area count: standing in no area finds none.
void KeepNearPlayer(CArmy& unit, const CAlgArmy& army) {
    const CBattle* battle = CBattle::GetInstance();
    const CAlgArmy* player = alg::ArmyAt(GetPlayer0UnitSlot());
    if (player == nullptr) return;
    const Vector4 centre = player->m_position;
    const float base = alg::GetYawTo(centre, army.m_position);
    const float d = static_cast<float>(AlgParam(215));
    const std::uint32_t area = army.GetAreaIndex();
    for (std::uint32_t ring = 0; ring < 4; ++ring) {
        // All eight bearings are tried before the ring shrinks by a quarter of d: for d = 400 the
        // radii are 400, 300, 200 and 100.
        const float radius = d * (1.0f - 0.25f * static_cast<float>(ring));
        for (std::uint32_t i = 0; i < 8; ++i) {
            Vector4 p = PointOnCircleXZ(centre, PlacementBearing(base, i), radius);
            ClampToBattleField(&p);
            if (battle->GetAreaIndexAt(p, true) != area || area >= kNoArea) continue;
            if (IsAcceptedPlacement(centre, p, true)) {
                PlaceAt(unit, army, p);
                return;
            }
        }
    }
    unit.SetPlacementPoint(army.m_position);
}

} // namespace

bool IsNearAreaEdge(const Vector4& point, float distance) {
    // The diagonal probes step the full distance on both axes, so they reach about 1.41 times as
    // far as the straight ones.
    static constexpr float kSteps[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    const CBattle* battle = CBattle::GetInstance();
    for (const auto& step : kSteps) {
        const Vector4 p = {point.x + step[0] * distance, point.y, point.z + step[1] * distance, point.w};
        const S_BATTLE_AREA* area = battle != nullptr ? battle->GetArea(GetAreaIndexAtPosition(p)) : nullptr;
        // One bad probe is enough: no area, a kind other than 1, or a cell value from 30000 up.
        // Without a battle the answer is therefore true, and placements are refused.
        if (area == nullptr || area->kind != 1 || GetAreaCellValue(p) >= 30000) return true;
    }
    return false;
}

void TurnRelativeToTarget(const SAlgCommandCall& call) {
    CAlgArmy& army = *call.army;
    const std::uint32_t target = army.GetGroupLeaderTarget();
    const CAlgManager* ai = GetAlgManager();
    if (target >= kNoSlot || ai == nullptr) return;
    // Parameter 1 is an offset in degrees added to the director's approach angle for this pair; 0
    // faces along that angle itself.
    const float b = Wrap(ai->m_director.GetApproachAngle(army.m_unitSlot, target) + static_cast<float>(Param(call, 1)) * kDegree);
    RequestFacingFor(army, b, true, 0);
}

void PlaceNearTarget(const SAlgCommandCall& call) {
    CAlgArmy& army = *call.army;
    CBattle* battle = CBattle::GetInstance();
    CArmy* unit = battle != nullptr ? battle->GetArmyOrNull(army.m_unitSlot) : nullptr;
    if (unit == nullptr) return;
    const CAlgArmy* target = alg::ArmyAt(army.GetGroupLeaderTarget());
    if (target == nullptr) {
        // Without a target the present position is stored, which replaces a placement point left
        // from earlier.
        unit->SetPlacementPoint(army.m_position);
        return;
    }
    // The search starts on the side of the target where the army stands, so the first try is the
    // nearest point of the circle.
    PlacementSearch(*unit, army, target->m_position, alg::GetYawTo(target->m_position, army.m_position),
                    static_cast<float>(Param(call, 1)), false);
}

void PlaceByAIKind(const SAlgCommandCall& call) {
    CAlgArmy& army = *call.army;
    CBattle* battle = CBattle::GetInstance();
    CArmy* unit = battle != nullptr ? battle->GetArmyOrNull(army.m_unitSlot) : nullptr;
    if (army.m_algoRecord == nullptr || unit == nullptr) return;
    // Ids not listed leave the unit's placement point unchanged. The helpers rely on the battle
    // and unit checks made just above.
    switch (army.m_algoRecord->GetAiId()) {
    case 211: EscortWeakPartyMember(*unit, army, *army.m_algoRecord); break;
    case 111:
        // Flag 30 chooses between two fixed points. Their heights are stored as written, with no
        // ground lookup and no passability test.
        unit->SetPlacementPoint(army.HasFlag(30) ? Vector4{42000.0f, 500.0f, 12000.0f, 1.0f} : Vector4{44750.0f, 830.0f, 12000.0f, 1.0f});
        break;
    case 210:
    case 212: KeepNearPlayer(*unit, army); break;
    default: break;
    }
}

// The unit's combo run starts over, as the battle world restarts it after a pause.
void ResetUnitCounters(const SAlgCommandCall& call) {
    CBattle* battle = CBattle::GetInstance();
    CArmy* unit = battle != nullptr ? battle->GetArmyOrNull(call.army->m_unitSlot) : nullptr;
    if (unit != nullptr) unit->ResetCombo();
}

} // namespace algact

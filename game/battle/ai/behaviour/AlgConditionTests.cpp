/*
 * Answers yes/no and distance questions that AI decisions ask about a unit: can it attack its
 * target from here, is it near its approach point, does it or a mate need support, is it
 * outmatched. Target reach and the cone test take their target from GetReachTargetSlot, while the
 * approach, level and support tests ask the army for its group leader's target or command.
 * Distances are horizontal and mostly compared squared, with height tested separately for move
 * class 2. Most tests only read state, but the crowding rule can raise a flag on the army and the
 * strength test keeps its last total in file-level variables.
 */
#include "game/battle/ai/behaviour/AlgConditionTests.h"

#include "game/battle/AiUnitQueries.h"
#include "game/battle/Battle.h"
#include "game/battle/FieldQueries.h"
#include "game/battle/UnitTypes.h"
#include "game/battle/ai/army/AlgArmyHelpers.h"
#include "game/battle/ai/manager/AlgManager.h"
#include "game/battle/ai/navigation/StageAreaGrids.h"
#include "game/data/AlgoFixData.h"
#include "game/data/GameParameterBlocks.h"

#include <cmath>

namespace {

float ReachWord(std::uint32_t n) { return static_cast<float>(AlgParam(n)); }

float HorizontalSquaredBetween(const Vector4& a, const Vector4& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// Casting a float outside the integer range is undefined, so NaN, infinities and magnitudes from
// 2.0e9 up become 0. Truncation goes toward zero: -3.7 gives -3.
std::int32_t TruncatedHeight(float y) {
    return std::isfinite(y) && std::fabs(y) < 2.0e9f ? static_cast<std::int32_t>(y) : 0;
}

// a is the unsigned angle to the target in radians and s the signed one. The cuts lie at 45 and
// 135 degrees, and each boundary belongs to the sector nearer the front. With a = 1.0 and s =
// -1.0, sectors 2, 3, 5 and the default half circle hold, while 0, 1 and 4 fail.
bool SectorHolds(std::int32_t sector, float a, float s) {
    const bool flank = a > 0.7853982f && a <= 2.3561945f;
    switch (sector) {
    case 0: return a <= 0.7853982f;
    case 1: return a > 2.3561945f;
    case 2: return flank;
    case 3: return true;
    case 4: return flank && s >= 0.0f;
    case 5: return flank && s <= 0.0f;
    default: return a <= 1.5707964f;
    }
}

// Whether the player side may press one more attack on the target now.
bool PassesCrowdingRule(CAlgArmy& army, const CAlgArmy& target, std::uint32_t targetSlot) {
    const CAlgManager* ai = GetAlgManager();
    if (ai == nullptr || ai->GetCooldownA() > 0.0f || ai->GetCooldownB() > 0.0f) return true;
    if (IsLowHpSpecialUnit(targetSlot)) return true;
    const std::uint8_t exempt = target.m_algoRecord != nullptr ? target.m_algoRecord->byte19 : 0;
    // A nonzero byte19 lifts the attack timer and provoked-centre refusals, but not the busy rule.
    // Parameter 107 is in tenths of the unit of m_busyTime, so 15 refuses while the busy time is
    // below 1.5.
    bool refused = false;
    if (exempt == 0 && target.m_playerAttackTimer > 0.0f) {
        refused = true;
    } else if (ai->GetProvokedCount() == 0) {
        // The target is taken to stand in the player's view: the busy rule decides.
        refused = target.GetMoveClass() != 3 && ReachWord(107) / 10.0f > target.m_busyTime;
    } else {
        refused = exempt == 0 && HorizontalSquaredBetween(*target.GetPosition(), ai->m_provokedCentre) <= ReachWord(17) * ReachWord(17);
    }
    // Only a refusal writes the flag; passing leaves an earlier value in place.
    if (refused) army.m_dangerFlag = 1;
    return !refused;
}

// One-entry cache for IsWeakerThanFoes, keyed by unit slot and update stamp. Asking about another
// unit replaces it.
std::int32_t StrengthCacheSlot = -1;
std::uint32_t StrengthCacheStamp = 0xFFFFFFFFu;
std::int64_t StrengthCacheTotal = -1;

} // namespace

// Member 0 leads the group, and its target replaces the unit's own unless flag 25 or command mode
// 2 detaches the unit. The result may be no valid slot, so callers compare it with kNoSlot before
// indexing.
std::uint32_t GetReachTargetSlot(const CAlgArmy& army) {
    const CAlgManager* ai = GetAlgManager();
    if (army.m_groupIndex != CAlgArmy::kNoGroup && !army.HasFlag(25) && army.m_commandMode != 2 && ai != nullptr) {
        const CAlgGroup* group = ai->GetGroup(army.m_groupIndex);
        const CAlgArmy* leader = group != nullptr ? ai->GetArmy(group->GetMember(0)) : nullptr;
        if (leader != nullptr) return leader->GetGroupLeaderTarget();
    }
    return army.m_targetSlot;
}

// All conditions must hold. The crowding rule stays last because it can set m_dangerFlag, which
// should happen only when everything else already allows the attack.
bool TestTargetReach(CAlgArmy& army, float minDistance, float maxDistance, std::int32_t sector, float heightLimit,
                     bool groundHeight, bool skipPermission) {
    const std::uint32_t t = GetReachTargetSlot(army);
    CAlgArmy* target = t < CAlgArmy::kNoSlot ? alg::ArmyAt(t) : nullptr;
    if (target == nullptr || !target->IsRunning()) return false;
    const std::uint32_t own = army.GetUnitSlot();
    // A full engager list turns away newcomers only. With a maximum of 3 and three engagers, a
    // fourth unit fails, while one of the three carries on.
    if (!army.HasFlag(17) && !target->m_engagers.Contains(own) && target->m_engagers.Count() >= static_cast<std::int32_t>(target->m_maxEngagers))
        return false;
    if (!army.TestCheck(2)) return false;
    if (!skipPermission && !army.HasFlag(19)) {
        const CAlgManager* ai = GetAlgManager();
        if (ai == nullptr || !ai->m_director.MayAttack(own, t)) return false;
    }
    const Vector4& here = *army.GetPosition();
    const float h = alg::GetYawTo(here, *target->GetPosition());
    const float f = army.GetDirection();
    if (!SectorHolds(sector, alg::AbsAngleDifference(f, h), WrapAngleDifference(h, f))) return false;
    // Facing was measured to the target itself, but distance and height are measured to the goal
    // position, which is a separate point.
    const Vector4& reference = army.GetGoalPosition();
    const float d = std::sqrt(HorizontalSquaredBetween(here, reference));
    if (d < minDistance || d > maxDistance) return false;
    if (alg::UnitAt(own) != nullptr && army.GetMoveClass() == 2) {
        // Either the unit's gap to the top surface at its position, or its gap to the goal raised
        // by parameter 75.
        const float v = groundHeight ? std::fabs(GetTopSurfaceHeight(here) - here.y) : std::fabs(ReachWord(75) + reference.y - here.y);
        if (v > heightLimit) return false;
    }
    if (army.HasFlag(2) && !army.HasFlag(41) && target->HasFlag(37)) return false;
    if (!army.HasFlag(2)) return true;
    return PassesCrowdingRule(army, *target, t);
}

// The halfWidth applies to each side and its edge counts as inside, so 0.5 covers a full radian.
// Distance plays no part.
bool IsTargetInCone(const CAlgArmy& army, float offset, float halfWidth) {
    const std::uint32_t t = GetReachTargetSlot(army);
    const CAlgArmy* target = t < CAlgArmy::kNoSlot ? alg::ArmyAt(t) : nullptr;
    if (target == nullptr) return false;
    const float h = alg::GetYawTo(*army.GetPosition(), *target->GetPosition());
    const float c = WrapAngleDifference(0.0f, army.GetDirection() + offset);
    return AbsAngleDifference(c, h) <= halfWidth;
}

// Zero also means that there is no leader target, so it does not prove arrival.
float GetApproachPointDistance(const CAlgArmy& army) {
    if (army.GetGroupLeaderTarget() >= CAlgArmy::kNoSlot) return 0.0f;
    return std::sqrt(HorizontalSquaredBetween(army.GetLeaderCommandPosition(), *army.GetPosition()));
}

bool IsWithinApproachTolerance(const CAlgArmy& army, float fraction) {
    if (army.GetGroupLeaderCommand() == 0) return true;
    // The fraction widens the radius: 0.25 on an engage radius of 200 allows 250. The height
    // tolerance below is not scaled by it.
    const float r = (1.0f + fraction) * army.GetEngageRadius();
    const Vector4& point = army.GetLeaderCommandPosition();
    const Vector4& here = *army.GetPosition();
    if (HorizontalSquaredBetween(point, here) > r * r) return false;
    if (alg::UnitAt(army.GetUnitSlot()) != nullptr && army.GetMoveClass() == 2 &&
        std::fabs(point.y - here.y) > static_cast<float>(army.GetApproachRadius()))
        return false;
    return true;
}

// Both outputs stay untouched on false. Move class 2 uses real height and others the area cell
// value; check 4 gives the asking unit real height too, but not its target.
bool GetStandingLevels(CAlgArmy& army, std::int32_t* own, std::int32_t* target) {
    const std::uint32_t t = army.GetGroupLeaderTarget();
    const CAlgArmy* other = t < CAlgArmy::kNoSlot ? alg::ArmyAt(t) : nullptr;
    if (other == nullptr) return false;
    const bool check4 = army.TestCheck(4);
    *own = army.GetMoveClass() == 2 || check4 ? TruncatedHeight(army.GetPosition()->y) : GetAreaCellValue(*army.GetPosition());
    *target = other->GetMoveClass() == 2 ? TruncatedHeight(other->GetPosition()->y) : GetAreaCellValue(*other->GetPosition());
    return true;
}

// In target mode only the leader target's health decides. Otherwise the unit's own health is
// tested first, then that of mates around it.
bool NeedsSupport(CAlgArmy& army, bool requireCheck2, bool targetMode) {
    const CArmy* unit = alg::UnitAt(army.GetUnitSlot());
    const CAlgoFixData* record = army.m_algoRecord;
    if (unit == nullptr || record == nullptr) return false;
    const bool wide = army.HasFlag(19) && !army.HasFlag(2);
    if (army.m_actionTimerA > 0.0f) return false;
    if (requireCheck2 && !army.TestCheck(2)) return false;
    const auto* type = dynamic_cast<const CBattleUnitType*>(unit->GetUnitType());
    if (type == nullptr || type->GetValueH() > 199) return false;
    if (targetMode) {
        const std::uint32_t t = army.GetGroupLeaderTarget();
        const CAlgArmy* other = t < CAlgArmy::kNoSlot ? alg::ArmyAt(t) : nullptr;
        if (other == nullptr || other->HasFlag(2) != army.HasFlag(2)) return false;
        const bool leader = (other->m_algoRecord != nullptr && other->m_algoRecord->byte24 != 0) || t == army.GetUnitSlot();
        // Thresholds are percentages while GetHpRatio is a fraction, so 30 becomes 0.3.
        const double threshold = (leader ? record->thresholdA : record->thresholdB) * 0.01;
        const CArmy* targetUnit = alg::UnitAt(t);
        return targetUnit != nullptr && targetUnit->GetHpRatio() <= threshold;
    }
    const CAlgManager* ai = GetAlgManager();
    const CBattle* battle = CBattle::GetInstance();
    if (ai == nullptr || battle == nullptr || !ai->m_director.IsSideTimerDone(army.GetUnitSlot())) return false;
    if (unit->GetHpRatio() <= record->thresholdA * 0.01) return true;
    // In the normal case the search radius (136) and the distance limit for a weak mate (135) are
    // separate values; the wide case uses 137 for both.
    const float limit = ReachWord(wide ? 137 : 135), radius = ReachWord(wide ? 137 : 136);
    std::uint32_t slots[CUnitGrid::kSlots];
    const std::uint32_t group = army.GetSide() != 0 ? 1u : 0u;
    const std::uint32_t found = battle->GetUnitGrid().CollectUnits(group, *army.GetPosition(), radius, slots, CUnitGrid::kSlots);
    bool any = false;
    for (std::uint32_t i = 0; i < found; ++i) {
        const std::uint32_t s = slots[i];
        if (s == army.GetUnitSlot() || !IsUnitAvailableForAI(s)) continue;
        const CArmy* other = alg::UnitAt(s);
        const CAlgArmy* mate = alg::ArmyAt(s);
        if (other == nullptr || mate == nullptr || (other->GetFlags2() & 8u) != 0 || !mate->IsRunning()) continue;
        if (wide && !mate->HasFlag(19)) continue;
        // A mate under command 2 vetoes the answer even after a weak one was found, which is why
        // the loop keeps running instead of returning at the first match.
        if (mate->GetGroupLeaderCommand() == 2) return false;
        if (any) continue;
        const bool leader = mate->m_algoRecord != nullptr && mate->m_algoRecord->byte24 != 0;
        const double threshold = (leader ? record->thresholdA : record->thresholdB) * 0.01;
        any = other->GetHpRatio() <= threshold && HorizontalSquaredBetween(other->GetPosition(), *army.GetPosition()) <= limit * limit;
    }
    return any;
}

// Compares own strength with the foes' total scaled by 100 / percent. Own 500 against 900 at 150
// percent gives 500 < 600, true; at 200 percent the bound is 450, false. Zero percent returns
// early, which also guards the division.
bool IsWeakerThanFoes(CAlgArmy& army, std::uint16_t percent) {
    if (percent == 0) return false;
    const std::uint32_t slot = army.GetUnitSlot();
    const std::int64_t own = GetUnitStrength(slot);
    const CAlgManager* ai = GetAlgManager();
    const std::uint32_t stamp = ai != nullptr ? ai->GetUpdateStamp() : 0;
    std::int64_t total = 0;
    // The cached total is stored before percent is applied, so calls with different percentages
    // can share it.
    if (StrengthCacheSlot == static_cast<std::int32_t>(slot) && StrengthCacheStamp == stamp) {
        total = StrengthCacheTotal;
    } else {
        if (!army.HasFlag(18)) {
            for (std::int32_t i = 0; i < army.m_attackers.Count(); ++i) total += GetUnitStrength(army.m_attackers.SlotAt(i));
        } else if (const CBattle* battle = CBattle::GetInstance()) {
            const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
            const float radius = blocks != nullptr ? static_cast<float>(blocks->Get(61, 37)) : 0.0f;
            const float near = ReachWord(7);
            std::uint32_t slots[CUnitGrid::kSlots];
            // Picks the opposite side's group, the reverse of the choice in NeedsSupport.
            const std::uint32_t group = army.GetSide() == 0 ? 1u : 0u;
            const std::uint32_t found = battle->GetUnitGrid().CollectUnits(group, *army.GetPosition(), radius, slots, CUnitGrid::kSlots);
            for (std::uint32_t i = 0; i < found; ++i) {
                const CAlgArmy* foe = alg::ArmyAt(slots[i]);
                if (foe == nullptr || !IsUnitAvailableForAI(slots[i]) || !army.CanTarget(slots[i], false) || !foe->IsRunning()) continue;
                // A foe aiming at this unit counts anywhere in the search radius; others count
                // only within parameter 7.
                if (foe->GetGroupLeaderTarget() == slot || HorizontalSquaredBetween(*foe->GetPosition(), *army.GetPosition()) <= near * near)
                    total += GetUnitStrength(slots[i]);
            }
        }
        StrengthCacheSlot = static_cast<std::int32_t>(slot);
        StrengthCacheStamp = stamp;
        StrengthCacheTotal = total;
    }
    return own < total * 100 / percent;
}

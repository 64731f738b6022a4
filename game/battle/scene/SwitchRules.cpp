/*
 * Answers whether a record's rule holds for a unit. EvaluateSwitchRule walks the two condition
 * slots, sends each code with its own pair of operands to TestSwitchPredicate and joins the
 * answers by byte24. The predicates read live state from the unit, its actor, the condition
 * manager, the battle environment and the paragraph manager, and keep nothing between calls. Where
 * one of those sources is absent the helpers answer false or zero, which a comparison with a flag
 * operand can still turn into a match.
 */
#include "game/battle/scene/SwitchRules.h"

#include "game/action/core/ActorQueries.h"
#include "game/action/core/UnitQueries.h"
#include "game/battle/ArmyConditionMgr.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/scene/ParagraphConditions.h"
#include "game/battle/scene/ParagraphManager.h"
#include "game/data/PersonalData.h"

#include <cmath>

namespace {

constexpr std::uint8_t kEmptySlot = 255;
constexpr std::uint32_t kPredicates = 26;

bool AsFlag(std::int32_t a) { return a != 0; }

// Motion attribute tests fail for a unit without an actor of the pool.
bool MotionAttr(const CArmy& unit, std::int32_t code) {
    return unit.IsActorBacked() && TestActorActionAttr(unit.GetActorId(), code);
}

// Float division as the rule's percent asks; a unit without maximum hit points is
// neither below nor above any share.
bool HpAtMost(const CArmy& unit, std::int32_t percent) {
    if (unit.GetMaxHp() == 0) return false;
    return static_cast<float>(unit.GetHp()) / static_cast<float>(unit.GetMaxHp()) <= static_cast<float>(percent) / 100.0f;
}
// Exact complement of HpAtMost while maximum hit points are not zero: at 50 of 200 and 25 percent,
// HpAtMost holds and this fails.
bool HpAbove(const CArmy& unit, std::int32_t percent) {
    if (unit.GetMaxHp() == 0) return false;
    return static_cast<float>(unit.GetHp()) / static_cast<float>(unit.GetMaxHp()) > static_cast<float>(percent) / 100.0f;
}

bool HasConditionOf(const CArmy& unit, std::int32_t type) {
    const CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance();
    return conditions != nullptr && conditions->FindConditionData(&unit, type) != nullptr;
}

// All or nothing: a gauge that is not full counts as level 0, so predicate 2 then fails for an
// operand of 1 but holds for 0.
std::int32_t ReleasableGaugeLevel(const CArmy& unit) {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    if (env == nullptr || !unit.IsGaugeFullAt(unit.GetGauge())) return 0;
    return env->GetMaxGaugeLevel();
}

bool ActorModuleFlag39(const CArmy& unit) { return unit.IsActorBacked() && TestActorModuleFlag(unit.GetActorId(), 39); }

// The motion vector's x or z reaches the sine of a degrees: how far the unit's motion
// leans along an axis. No actor, no motion.
bool MotionVectorAtLeast(const CArmy& unit, std::int32_t degrees) {
    if (!unit.IsActorBacked()) return false;
    const Vector4 motion = GetActorMotionPosition(unit.GetActorId());
    // The factor turns degrees into radians. For 30 degrees the limit is about 0.5, so a motion x
    // of -0.6 passes through its absolute value.
    const float least = std::sin(static_cast<float>(degrees) * 0.017453292f);
    return std::fabs(motion.x) >= least || std::fabs(motion.z) >= least;
}

bool ModeBit(std::int32_t bit) {
    const CParagraphManager* manager = CParagraphManager::GetInstance();
    // The range test also keeps the shift below from taking a negative count.
    if (manager == nullptr || bit < 0 || bit > 6) return false;
    return (manager->GetState().modeBits >> bit & 1u) != 0;
}

} // namespace

bool TestSwitchPredicate(std::uint32_t code, const CArmy& unit, std::int32_t a, std::int32_t b) {
    switch (code) {
    case 0: return HpAtMost(unit, a);
    // Comparing with the flag lets one code ask both ways: b of 0 holds when the unit lacks
    // condition a, which includes having no condition manager.
    case 1: return HasConditionOf(unit, a) == AsFlag(b);
    case 2: return a <= ReleasableGaugeLevel(unit);
    case 3: return unit.IsAllyMonster();
    case 4: return MotionAttr(unit, 50);
    case 5: return MotionAttr(unit, 19);
    case 6: return MotionAttr(unit, 8) == AsFlag(a);
    case 7: return MotionAttr(unit, 52) == AsFlag(a);
    case 8: return ActorModuleFlag39(unit) == AsFlag(a);
    case 9: return MotionAttr(unit, 33);
    case 10: return true;
    case 11: return unit.IsActorBacked() && QueryUnitSpecialStatus(unit.GetActorId(), true);
    case 12: return ModeBit(a);
    case 13: return HpAbove(unit, a);
    case 14: return unit.GetCharges() <= a;
    case 15: return unit.IsPlayerControlled();
    case 16: return unit.GetCharges() >= a;
    case 17: return MotionAttr(unit, 31);
    case 18: return (unit.IsActorBacked() && HasActorLinkedActor(unit.GetActorId())) == AsFlag(a);
    case 19: return ((unit.GetSecondFlags() >> 1 & 1u) != 0) == AsFlag(a);
    case 20: return MotionAttr(unit, 18);
    // Both this and the next predicate need event state 1 first; the operand here is an angle in
    // degrees, in the next a plain motion value.
    case 21: return IsUnitInEventState(unit.GetSlot(), 1) && MotionVectorAtLeast(unit, a);
    case 22:
        return IsUnitInEventState(unit.GetSlot(), 1) && unit.IsActorBacked() && !MotionAttr(unit, 5) &&
               GetActorMotionValue(unit.GetActorId()) > static_cast<float>(a);
    case 23: return (MotionAttr(unit, 12) || MotionAttr(unit, 16) || MotionAttr(unit, 17)) == AsFlag(a);
    case 24: return HasConditionOf(unit, a) == AsFlag(b);
    case 25: return ((unit.GetFlags() >> 57 & 1u) != 0) == AsFlag(a);
    default: return false;
    }
}

std::int32_t EvaluateSwitchRule(const CSwitchData& rule, const CArmy* unit) {
    if (unit == nullptr) return -1;
    bool filled = false;
    bool result = false;
    for (std::uint32_t slot = 0; slot < 2; ++slot) {
        const std::uint8_t code = rule.bytes25to26[slot];
        if (code == kEmptySlot) continue;
        filled = true;
        // A filled slot past the table has no predicate: it answers nothing either way.
        if (code >= kPredicates) continue;
        // Slot 0 takes words 0 and 1, slot 1 takes words 2 and 3.
        const bool holds = TestSwitchPredicate(code, *unit, rule.words1to4[slot * 2], rule.words1to4[slot * 2 + 1]);
        // Mode 0 needs each tested slot to hold, mode 1 needs one, and in other modes the last
        // tested slot decides. With slot 0 true and slot 1 false the results are 0, 1 and 0.
        if (rule.byte24 == 0) {
            if (!holds) return 0;
            result = true;
        } else if (rule.byte24 == 1) {
            result = result || holds;
        } else {
            result = holds;
        }
    }
    // A rule whose filled slots are all past the table does not return -1 here: it counts as
    // filled and ends as 0.
    if (!filled) return -1;
    return result ? 1 : 0;
}

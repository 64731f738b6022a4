// The attacks of units without actors and of crowds: targets by facing, hit and
// guard rolls, the damage of one hit with its spread, gauge points and conditions.
#include "game/battle/AbstractAttacks.h"
#include "game/battle/AiUnitQueries.h"
#include "game/battle/AlgArmy.h"
#include "game/battle/ArmyConditionMgr.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleServices.h"
#include "game/battle/BattleUnitSimulation.h"
#include "game/battle/DamageCalc.h"
#include "game/battle/UnitTypes.h"
#include "game/data/AlgoFixData.h"
#include "game/data/GameParameterBlocks.h"
#include "source/system/Random.h"

#include <cmath>

namespace {

constexpr std::uint64_t kNoEffectFlag = 1ull << 18;
constexpr std::uint64_t kManyTargetsFlag = 1ull << 21;
constexpr std::uint64_t kGaugeAttackFlag = 1ull << 54;
// Also the size of the candidate array in ResolveAbstractAttack, so the number of targets asked
// for must be clamped to it.
constexpr std::uint32_t kMaxTargets = 16;
constexpr std::uint32_t kMaxPicks = 64;
constexpr std::uint32_t kSupportSkillFlag = 1u << 8;
// Radians to either side of the facing, about 60 degrees, so the whole cone spans about 120.
constexpr float kFacingCone = 1.0472f;
// A crowd's hits on one target stop here, so a hit that removes nothing cannot spin
// through millions of rolls when the table words are large.
constexpr std::int64_t kMaxCrowdHits = 9999;

// Without the parameter blocks a word reads as 0, which as a percentage scales an attack's power
// to nothing.
std::int32_t SimWord(std::uint32_t block, std::uint32_t word) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    return blocks != nullptr ? blocks->Get(block, word) : 0;
}

// Casting a double outside the integer range is undefined, so the ends are pinned first and NaN
// becomes 0.
std::int32_t SimClampToI32(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

// Brings an angle into the range from -pi to pi: 3.5 becomes about -2.78. Infinite and NaN values
// pass through unchanged.
float SimWrapAngle(float angle) {
    if (!std::isfinite(angle)) return angle;
    return static_cast<float>(std::remainder(static_cast<double>(angle), 2.0 * 3.14159265358979323846));
}

// Null when the unit's type is of another class, so callers must test the result before they use
// it.
const CBattleUnitType* SimType(const IDamageCalcObject& unit) {
    return dynamic_cast<const CBattleUnitType*>(unit.GetUnitType());
}

CAlgArmy* SimAi(std::uint32_t slot) {
    CAlgManager* ai = CAlgManager::GetInstance();
    return ai != nullptr ? ai->GetArmy(slot) : nullptr;
}

bool IsFamily49(const CArmy& unit) { return unit.GetKey().kind == CUnitKey::kFamilyMember && unit.GetKey().id == 49; }

// Who may be hit: on the field, on a side, not held back, standing, not a player's.
bool IsAbstractTarget(const CArmy& unit) {
    return unit.IsActive() && unit.IsOnSide() && (unit.GetFlags() & CArmy::kBlockingMask) == 0 && unit.GetHp() > 0 &&
           !unit.IsPlayerControlled();
}

// A record drawn at random among the first 64 of the pack's first 191 entries whose
// category bits, and the pack's, hold the category.
const SAttackRecordView* DrawAttackRecord(const CBattleUnitType& type) {
    const SAbstractAttackPack* pack = GetBattleAttackPacks().GetAttackPack(type);
    const std::int32_t category = type.GetAttackCategory();
    // The range test also guards the shift below, which is undefined for a negative count or one
    // above 31.
    if (pack == nullptr || category < 0 || category > 31) return nullptr;
    const std::uint32_t bit = 1u << category;
    if ((pack->packMask & bit) == 0) return nullptr;
    const SAttackRecordView* picks[kMaxPicks];
    std::uint32_t count = 0;
    const std::uint32_t entries = pack->count < SAbstractAttackPack::kEntries ? pack->count : SAbstractAttackPack::kEntries;
    for (std::uint32_t i = 0; i < entries && count < kMaxPicks; ++i) {
        // Matches are packed to the front, so the draw indexes filled places only; with three
        // matches the index runs from 0 to 2.
        if (pack->records[i] != nullptr && (pack->categoryMasks[i] & bit) != 0) picks[count++] = pack->records[i];
    }
    return count > 0 ? picks[RandomInt(static_cast<std::int32_t>(count))] : nullptr;
}

// ApplyAbstractHit calls this once for damage dealt and once for a condition that took hold, so
// one hit can pay twice. The attacker is null when it is not a CArmy, and then nothing is paid.
void GrantGauge(CArmy* attacker, const SAttackRecordView& record) {
    if (attacker == nullptr) return;
    (void)attacker->AddGaugePoints(record.damageValueC);
    attacker->CountGaugeActivation();
}

void AddSupportCondition(CArmy& unit, std::int32_t skill) {
    CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance();
    if (conditions == nullptr) return;
    ConditionRequest request;
    request.conditionId = skill;
    (void)conditions->AddCondition(&unit, request, nullptr, nullptr);
}

// A positive radius gives the skill's condition to the available units of the user's own side
// around it; otherwise a single unit receives it. The skill id doubles as the condition id and
// must lie from 0 to 199.
void UseSupportSkill(CArmy& unit, const CBattleUnitType& type) {
    const std::int32_t skill = type.GetSupportSkillId();
    CBattle* world = CBattle::GetInstance();
    if (!unit.IsFamily() || skill < 0 || skill >= 200 || world == nullptr) return;
    const float radius = type.GetSupportSkillRadius();
    if (radius > 0.0f) {
        std::uint32_t slots[CArmy::kNoSlot];
        const std::uint32_t count = unit.IsOnSide()
                                        ? world->GetUnitGrid().CollectUnits(static_cast<std::uint32_t>(unit.GetSide()),
                                                                            unit.GetPosition(), radius, slots, CArmy::kNoSlot)
                                        : 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            CArmy* other = world->GetArmyOrNull(slots[i]);
            if (other == nullptr || !IsUnitAvailableForAI(slots[i])) continue;
            const float dx = other->GetPosition().x - unit.GetPosition().x;
            const float dz = other->GetPosition().z - unit.GetPosition().z;
            // The grid's answer is narrowed to a true circle on the ground, height ignored.
            // Comparing squares avoids the root: with radius 500, offsets of 300 and 400 give
            // 250000 on both sides and still count.
            if (dx * dx + dz * dz <= radius * radius) AddSupportCondition(*other, skill);
        }
        return;
    }
    const CAlgArmy* ai = SimAi(unit.GetSlot());
    // The unit itself is the default. Only a group leader's command 2 with an available target
    // sends the skill elsewhere.
    CArmy* target = &unit;
    if (ai != nullptr && ai->GetGroupLeaderCommand() == 2 && IsUnitAvailableForAI(ai->GetGroupLeaderTarget()))
        target = world->GetArmyOrNull(ai->GetGroupLeaderTarget());
    if (target != nullptr) AddSupportCondition(*target, skill);
}

struct SAbstractCandidate {
    // Angle in radians between the attacker's facing and the target, without sign; smaller is
    // better.
    float key;
    std::uint32_t slot;
};

// The n candidates nearest the attacker's facing; a nearer one replaces the farthest.
std::uint32_t GatherAbstractTargets(const CArmy& attacker, const CAlgoFixData& ai, std::uint32_t n,
                                    SAbstractCandidate* kept) {
    CBattle* world = CBattle::GetInstance();
    // The table's distances are in hundreds of world units: 12 reaches 1200.
    const float range = static_cast<float>(ai.distance1) * 100.0f;
    const float window = static_cast<float>(ai.tableIndex) * 100.0f;
    std::uint32_t count = 0;
    for (std::uint32_t slot = 0; slot < CBattle::kArmyCount; ++slot) {
        const CArmy& target = world->GetArmy(slot);
        if (target.GetSide() == attacker.GetSide() || !IsAbstractTarget(target) || target.IsArms()) continue;
        if (!IsInAttackRange(attacker.GetPosition(), target.GetPosition(), attacker.GetDirection(), range, window, window, true))
            continue;
        const float dx = target.GetPosition().x - attacker.GetPosition().x;
        const float dz = target.GetPosition().z - attacker.GetPosition().z;
        // The difference is wrapped before its size is taken, or targets across the half-turn
        // would rank as far off: facing 3.0 and bearing -3.0 differ by -6.0, which wraps to about
        // 0.28.
        const float key = std::fabs(SimWrapAngle(std::atan2(dx, dz) - attacker.GetDirection()));
        if (count < n) {
            kept[count++] = {key, slot};
            continue;
        }
        // The kept list is unsorted, so the worst entry is searched for each time. With n of 2 and
        // keys 0.2 and 0.9 kept, a 0.5 replaces the 0.9. On a tie the earlier slot stays, and with
        // n of 0 the count test below keeps the empty array from being read.
        std::uint32_t farthest = 0;
        for (std::uint32_t i = 1; i < count; ++i)
            if (kept[i].key > kept[farthest].key) farthest = i;
        if (count > 0 && key < kept[farthest].key) kept[farthest] = {key, slot};
    }
    return count;
}

} // namespace

// Range and facing are judged on the ground plane, and height separately as a window around the
// attacker.
bool IsInAttackRange(const Vector4& from, const Vector4& to, float facing, float range, float heightDown,
                     float heightUp, bool checkFacing) {
    const float dx = to.x - from.x;
    const float dz = to.z - from.z;
    const float distance = std::sqrt(dx * dx + dz * dz);
    // Written as a negation so that a NaN distance also counts as out of range.
    if (!(distance <= range)) return false;
    // Within 200 units the facing does not matter, so a target right behind the attacker can still
    // be struck.
    if (checkFacing && std::fabs(SimWrapAngle(std::atan2(dx, dz) - facing)) > kFacingCone && distance > 200.0f) return false;
    const float dy = to.y - from.y;
    // The window reaches further up than down by the table word: with both heights 300 and a word
    // of 150, the target may stand from 300 below to 450 above.
    return dy >= -heightDown && dy <= static_cast<float>(SimWord(60, 65)) + heightUp;
}

// Runs one hit through power, defence, state rates and spread, deals it, then tries the record's
// condition. True means that damage was dealt or the condition took hold; for a unit bound to a
// gimmick it is the gimmick's own answer.
bool ApplyAbstractHit(IDamageCalcObject* attacker, CArmy* target, bool guarded, bool targetHasGimmick,
                      const SAttackRecordView* record, bool fromActorAttack) {
    if (attacker == nullptr || target == nullptr || record == nullptr) return false;
    // The actor-backed attacker's actor would take the hit over; it does not answer the
    // battle yet. A unit bound to a gimmick takes no damage: the gimmick takes the hit,
    // except from an actor-backed unit's pending attack.
    CArmy* attackerArmy = dynamic_cast<CArmy*>(attacker);
    if (targetHasGimmick) {
        if (fromActorAttack) return false;
        SLinkedGimmickHit hit;
        // An attacker that is not a CArmy has no position to read here, so the hit is placed at
        // the target itself.
        hit.from = attackerArmy != nullptr ? attackerArmy->GetPosition() : target->GetPosition();
        hit.at = target->GetPosition();
        hit.attackerSlot = attackerArmy != nullptr ? attackerArmy->GetSlot() : 536;
        hit.power = static_cast<float>(record->damageValueA);
        return GetBattleServices().HitLinkedGimmick(target->GetLinkedGimmickId(), hit);
    }
    const bool gauge = (record->flagsA & kGaugeAttackFlag) != 0;
    const std::int32_t kind = record->damageValueB;
    std::int32_t dealt = 0;
    // A record without power, or a target already at zero, skips the damage but still reaches the
    // condition below.
    if (record->damageValueA != 0 && target->GetHp() > 0) {
        // Held in 64 bits so that the product with the percent word cannot overflow before the
        // division.
        std::int64_t p = record->damageValueA;
        if (!gauge) {
            // The percent word depends on who strikes: 82 for family, 84 for allied monsters, 83
            // for the rest. A power of 200 with a word of 150 becomes 300.
            const std::uint32_t word = attacker->IsFamily() ? 82 : (attacker->IsAllyMonster() ? 84 : 83);
            p = p * SimWord(2, word) / 100;
        } else {
            const std::int32_t level = attackerArmy != nullptr ? attackerArmy->GetGaugeLevel() : 0;
            // Gauge level 0 reads word 0, while higher levels read from 139 on: level 3 takes word
            // 141.
            p = p * SimWord(2, level == 0 ? 0u : 138u + static_cast<std::uint32_t>(level)) / 100;
        }
        const std::int32_t power = SimClampToI32(static_cast<double>(p));
        // Stays 0 for a plain attack whose kind is neither 0 nor 1; such a hit deals no damage and
        // can only bring its condition.
        double w = 0.0;
        if (gauge)
            w = CalcSpecialDamage(attacker, target, power);
        else if (kind == 0)
            w = CalcPhysicalDamage(attacker, target, power, false);
        else if (kind == 1)
            w = CalcSpellDamage(attacker, power, 1);
        const std::int32_t r = kind == 0 || kind == 1 ? target->GetResistance(static_cast<std::uint32_t>(kind)) : 0;
        // Replaces the calculated damage with a table value, so it must come after the calculation
        // and before the reductions below.
        if (gauge && attacker->IsGaugeFullAndFlag30()) w = SimWord(2, 134);
        const CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance();
        // Condition 39 cancels plain attacks but not gauge attacks. A hit of kind 0 still deals 1
        // through the minimum further down.
        if (!gauge && conditions != nullptr && conditions->HasConditionId(target, 39)) w = 0.0;
        // Party members the player is not controlling take a reduced share: a word of 30 leaves 70
        // percent.
        if (target->IsPartyMember() && !target->IsPlayerControlled()) w = static_cast<double>(SimClampToI32(w * (100 - SimWord(2, 95)) / 100.0));
        // The target's damage percent scales the hit where it is taken.
        float m1 = 1.0f;
        float m2 = r > 100 ? 1.0f : static_cast<float>(100 - r) / 100.0f;
        // Takes both rates by address and may change them, so it has to stand between their setup
        // and the product. A resistance of 25 enters it as 0.75.
        ApplyTargetStateRates(&m1, &m2, target, kind);
        const std::int32_t impact = SimClampToI32(w * static_cast<double>(m1) * static_cast<double>(m2));
        std::int32_t damage = 0;
        if (impact >= 1) {
            // The spread is a sixteenth of the impact plus 1, to either side: an impact of 100
            // gives a spread of 7 and damage from 93 to 107. An impact of 1 can fall to 0.
            const std::int32_t spread = impact / 16 + 1;
            damage = SimClampToI32(static_cast<double>(impact) - spread + RandomInt(2 * spread + 1));
        }
        // A hit of kind 0 takes at least 1 point, whatever the reductions and the roll left of it.
        if (kind == 0 && damage < 1) damage = 1;
        if (damage > 0) (void)DealDamage(attacker, target, damage, guarded, false, false, false, false, &dealt);
        // The gauge follows what DealDamage reports as dealt, not the amount rolled.
        if (dealt > 0) GrantGauge(attackerArmy, *record);
    }
    bool effective = dealt > 0;
    CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance();
    // Ids of 200 and above mean that the record carries no condition. The attempt does not depend
    // on the damage, so a hit that dealt nothing can still be effective.
    if (record->conditionId < 200 && conditions != nullptr) {
        ConditionRequest request;
        request.conditionId = record->conditionId;
        request.source = attackerArmy;
        request.callerByte = target->IsActorBacked() ? 1 : 0;
        SConditionHitData data;
        data.bytes[1] = guarded ? 1 : 0;
        if (conditions->AddCondition(target, request, &data, nullptr)) {
            GrantGauge(attackerArmy, *record);
            effective = true;
        }
    }
    return effective;
}

// A given record is used alone and the motion is then ignored; without one, the motion's records
// are looked up, and a motion of 2000 or more yields none. True when at least one hit on one
// target was effective.
bool ResolveAbstractAttack(CArmy* attacker, std::uint32_t motion, const SAttackRecordView* record, bool skipActorTargets) {
    CBattle* world = CBattle::GetInstance();
    const CBattleUnitType* type = attacker != nullptr ? SimType(*attacker) : nullptr;
    const CAlgoFixData* ai = type != nullptr ? type->GetAlgoFixData() : nullptr;
    if (world == nullptr || ai == nullptr) return false;
    const SAttackRecordView* records[IBattleAttackPacks::kMaxMotionAttacks];
    std::uint32_t recordCount = 0;
    if (record != nullptr) {
        records[recordCount++] = record;
    } else if (motion < 2000) {
        recordCount = GetBattleAttackPacks().GetMotionAttacks(*type, motion, records, IBattleAttackPacks::kMaxMotionAttacks);
        if (recordCount > IBattleAttackPacks::kMaxMotionAttacks) recordCount = IBattleAttackPacks::kMaxMotionAttacks;
    }
    const CBattleUnitType* ownType = type;
    bool any = false;
    for (std::uint32_t r = 0; r < recordCount; ++r) {
        const SAttackRecordView* attack = records[r];
        if (attack == nullptr || (attack->flagsA & kNoEffectFlag) != 0) continue;
        // A negative maximum or the many-targets flag asks for the full 16: -1 gives 16, 3 gives
        // 3, and 40 is cut to 16 below.
        std::uint32_t n = attack->maxHits < 0 || (attack->flagsA & kManyTargetsFlag) != 0
                              ? kMaxTargets
                              : static_cast<std::uint32_t>(attack->maxHits);
        if (n > kMaxTargets) n = kMaxTargets;
        SAbstractCandidate kept[kMaxTargets];
        // Gathered anew for each record, so a target that an earlier record brought to zero is no
        // longer picked.
        const std::uint32_t count = GatherAbstractTargets(*attacker, *ai, n, kept);
        for (std::uint32_t i = 0; i < count; ++i) {
            CArmy& target = world->GetArmy(kept[i].slot);
            // Skipped only after gathering, so units with actors still use up places among the n
            // targets.
            if (skipActorTargets && target.IsActorBacked()) continue;
            // A unit bound to a gimmick is hit without an evade or guard roll.
            const bool gimmick = !target.HasNoLinkedGimmick();
            bool hit = true;
            bool guarded = false;
            if (!gimmick) {
                const CBattleUnitType* targetType = SimType(target);
                const std::int64_t evade = targetType != nullptr ? targetType->GetEvadeRate() : 0;
                // Evasion scales the hit rate: an evade rate of 20 against a hit rate of 90 leaves
                // 80 * 90 / 100, a 72 percent chance.
                hit = RandomChance(static_cast<std::int32_t>((100 - evade) * ownType->GetHitRate() / 100));
                guarded = RandomChance(targetType != nullptr ? targetType->GetGuardRate() : 0);
            }
            // The last argument marks a pending actor attack, for which a gimmick-bound target
            // yields false. Both units' AIs hear only of effective hits.
            if (hit && ApplyAbstractHit(attacker, &target, guarded, gimmick, attack, skipActorTargets)) {
                any = true;
                if (CAlgArmy* targetAi = SimAi(target.GetSlot())) targetAi->OnAttacked(attacker->GetSlot(), false);
                if (CAlgArmy* ownAi = SimAi(attacker->GetSlot())) ownAi->RaiseHitEvent(target.GetSlot());
            }
            if (target.GetHp() < 1) target.OnDefeated(attacker);
        }
    }
    return any;
}

// Counts down to the unit's next attack. A timer at zero is first armed and fires only when it
// runs out: with an interval of 2.0 and steps of 0.5, the first call arms it and the fifth
// attacks. The overshoot is not carried into the next interval.
void StepAbstractAttackTimer(CArmy& unit, float dt) {
    const CBattleUnitType* type = SimType(unit);
    if (type == nullptr) return;
    const float interval = type->GetAttackInterval();
    const std::int32_t skill = type->GetSupportSkillId();
    // With neither an interval nor a valid support skill the unit has nothing to time, and its
    // phase flags are dropped.
    if (!(interval > 0.0f) && (skill < 0 || skill >= 200)) {
        unit.SetAttackPhaseFlags(0);
        return;
    }
    float timer = unit.GetAttackTimer();
    if (timer > 0.0f) {
        timer -= dt;
        if (timer <= 0.0f) {
            // Read before the flags are cleared below, as it decides between the two kinds of
            // attack. The support phase strikes with motion 0's records and then uses the skill;
            // otherwise the group leader's command must be 1.
            const bool support = (unit.GetAttackPhaseFlags() & kSupportSkillFlag) != 0;
            const CAlgArmy* ai = SimAi(unit.GetSlot());
            if (support) {
                (void)ResolveAbstractAttack(&unit, 0, nullptr, false);
                UseSupportSkill(unit, *type);
            } else if (ai != nullptr && ai->GetGroupLeaderCommand() == 1) {
                if (const SAttackRecordView* record = DrawAttackRecord(*type)) (void)ResolveAbstractAttack(&unit, 0, record, false);
            }
            unit.SetAttackPhaseFlags(0);
            timer = interval;
        }
    } else {
        timer = interval;
    }
    unit.SetAttackTimer(timer);
}

// One attack of a whole crowd, rolled up into a number of hits on each target near it. Unlike a
// unit's timer, a crowd's timer at zero attacks at once.
void StepCrowdAttack(CMob& mob, float t) {
    CBattle* world = CBattle::GetInstance();
    const CBattleUnitType* type = SimType(mob);
    if (world == nullptr || type == nullptr) return;
    float timer = mob.GetAttackTimer();
    if (timer > 0.0f) {
        timer -= t;
        mob.SetAttackTimer(timer);
        if (timer > 0.0f) return;
    }
    // The table word is in tenths. The same scale lengthens the interval and raises the hits, so a
    // larger value means rarer but heavier attacks.
    const double scale = SimWord(61, 4) / 10.0;
    const SAttackRecordView* record = DrawAttackRecord(*type);
    // Set before the record is tested, so a crowd that drew none waits a full interval before it
    // draws again.
    mob.SetAttackTimer(static_cast<float>(scale * type->GetAttackInterval()));
    if (record == nullptr) return;
    // A hit rate of 80 with 50 members gives 40; a scale of 2 and a word 5 of 10 make that 80
    // hits.
    double k = std::floor(static_cast<double>(type->GetHitRate()) * mob.GetMemberCount() / 100.0 * scale * (SimWord(61, 5) / 10.0));
    // The negated test also turns NaN into 1, so the integer conversion below gets a value from 1
    // to 9999.
    if (!(k >= 1.0)) k = 1.0;
    if (k > kMaxCrowdHits) k = kMaxCrowdHits;
    const float r = static_cast<float>(SimWord(61, 6));
    // Crowds are enemy monsters: they strike the units of side 0 around them.
    std::uint32_t slots[CArmy::kNoSlot];
    const std::uint32_t count = world->GetUnitGrid().CollectUnits(0, mob.GetPosition(), r, slots, CArmy::kNoSlot);
    for (std::uint32_t i = 0; i < count; ++i) {
        CArmy* target = world->GetArmyOrNull(slots[i]);
        if (target == nullptr || !IsAbstractTarget(*target)) continue;
        // Each axis is tested on its own, so the reach allowed here is a square and not a circle.
        if (std::fabs(target->GetPosition().x - mob.GetPosition().x) > r || std::fabs(target->GetPosition().z - mob.GetPosition().z) > r)
            continue;
        const CBattleUnitType* targetType = SimType(*target);
        const std::int64_t evade = targetType != nullptr ? targetType->GetEvadeRate() : 0;
        // Evasion thins out the hits instead of being rolled for each: 80 hits against an evade
        // rate of 25 leave 60. Even full evasion leaves one.
        std::int64_t hits = (100 - evade) * static_cast<std::int64_t>(k) / 100;
        hits = hits < 1 ? 1 : (hits > kMaxCrowdHits ? kMaxCrowdHits : hits);
        const bool gimmick = !target->HasNoLinkedGimmick();
        // Rolled once per target, so either all the hits on it are guarded or none are.
        const bool guarded = !gimmick && RandomChance(targetType != nullptr ? targetType->GetGuardRate() : 0);
        for (std::int64_t h = 0; h < hits; ++h) {
            (void)ApplyAbstractHit(&mob, target, guarded, gimmick, record, false);
            // A hit may also cost the crowd its own health, so that is tested after each one; a
            // defeated crowd ends the attack on all remaining targets.
            if (mob.GetHp() < 1) {
                mob.MarkDefeated();
                return;
            }
            if (target->GetHp() < 1) {
                // The attacker passed is null, and the hits left for this target are dropped.
                target->OnDefeated(nullptr);
                break;
            }
        }
    }
}

// Units with an actor attack through it; what they aimed at units without one is
// resolved here, once.
void ResolvePendingActorAttack(CArmy& unit) {
    // A negative motion means that nothing is pending.
    const std::int32_t motion = unit.GetPendingAttackMotion();
    if (motion < 0) return;
    (void)ResolveAbstractAttack(&unit, static_cast<std::uint32_t>(motion), nullptr, true);
    // Cleared whatever the outcome, so the same motion is not resolved again on the next call.
    unit.SetPendingAttackMotion(-1);
}

// Leaves out units the player controls, arms, and the family member with id 49.
bool IsAbstractAttacker(const CArmy& unit) { return !unit.IsPlayerControlled() && !unit.IsArms() && !IsFamily49(unit); }

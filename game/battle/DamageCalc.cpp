/*
 * Works out what a hit does and carries it out. ApplyDamage scales the power, takes a base from
 * the physical, special or spell formula, gathers an additive rate a and a multiplying rate m from
 * both units, and adds a random spread. DealDamage then applies guard, immunity and the survival
 * rules and changes HP or MP; recovery and the chance bonuses follow it because they use its
 * outcome. Integer products are made in 64 bits and saturated back. Tuning numbers come from the
 * parameter blocks, and CArmy-only rules are skipped for units that are not a CArmy.
 */
#include "game/battle/DamageCalc.h"

#include "game/battle/ArmyConditionMgr.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/UnitTypes.h"
#include "game/data/BonusValues.h"
#include "game/data/CharacterFixData.h"
#include "game/data/ConditionFixData.h"
#include "game/data/GameParameterBlocks.h"
#include "source/system/Random.h"

#include <atomic>
#include <cmath>
#include <limits>

namespace {

constexpr std::int32_t kI32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kI32Min = std::numeric_limits<std::int32_t>::min();

// Missing blocks read as 0. Where the word is a percentage that scales power, this brings the
// power down to 0.
std::int32_t DamageWord(std::uint32_t block, std::uint32_t word) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    return blocks != nullptr ? blocks->Get(block, word) : 0;
}
std::int32_t P2(std::uint32_t word) { return DamageWord(2, word); }

// Table products reach past 32 bits: they are made in 64 and brought back into i32.
std::int32_t SaturateDamage(std::int64_t v) {
    return v > kI32Max ? kI32Max : (v < kI32Min ? kI32Min : static_cast<std::int32_t>(v));
}
// A float truncated towards zero into i32; not a number gives 0.
std::int32_t TruncateDamage(double v) {
    // The range is tested before the cast, since casting a NaN or an out-of-range double to an
    // integer is undefined in C++.
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return kI32Max;
    if (v <= -2147483648.0) return kI32Min;
    return static_cast<std::int32_t>(v);
}

const CArmy* DamageArmy(const IDamageCalcObject* unit) { return dynamic_cast<const CArmy*>(unit); }

// kNoSlot stands for a null unit or one that is not a CArmy; the condition helpers below take it
// as a unit that can hold no conditions.
std::uint32_t DamageSlot(const IDamageCalcObject* unit) {
    const CArmy* army = DamageArmy(unit);
    return army != nullptr ? army->GetSlot() : CArmy::kNoSlot;
}

bool DamageHasCondition(const IDamageCalcObject* unit, std::int32_t id) {
    const CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance();
    const std::uint32_t slot = DamageSlot(unit);
    return conditions != nullptr && slot < CArmy::kNoSlot && conditions->HasConditionId(DamageArmy(unit), id);
}

// The slot is turned back into the battle's own CArmy, because AddCondition needs more than the
// const facet. A unit without a slot is passed over silently.
void DamageAddCondition(const IDamageCalcObject* unit, std::int32_t id, const IDamageCalcObject* source) {
    CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance();
    const std::uint32_t slot = DamageSlot(unit);
    if (conditions == nullptr || slot >= CArmy::kNoSlot) return;
    ConditionRequest request;
    request.conditionId = id;
    // The battle's own record of each unit: the facets reach here read-only.
    CBattle* battle = CBattle::GetInstance();
    if (battle == nullptr) return;
    request.source = battle->GetArmyOrNull(DamageSlot(source));
    (void)conditions->AddCondition(battle->GetArmyOrNull(slot), request, nullptr, nullptr);
}

const CBonusValues* BonusesOf(const IDamageCalcObject* unit) { return unit != nullptr ? unit->GetBonusValues() : nullptr; }

// HP or MP the unit regains, shown as a change.
void DamageRegain(IDamageCalcObject* unit, std::int32_t amount, bool mp) {
    // A CArmy goes through ShowHpChange. Other units are changed directly, and HP is given only to
    // those that still have at least 1, so a regain does not revive them; MP has no such test.
    if (CArmy* army = dynamic_cast<CArmy*>(unit)) {
        (void)army->ShowHpChange(amount, mp, true, true);
    } else if (mp) {
        (void)unit->AddMp(amount);
    } else if (unit->GetHp() >= 1) {
        (void)unit->AddHp(amount);
    }
}

// Rounds up, so a small share still counts: 10 percent of 15 is 1.5 and gives 2.
std::int32_t CeilPercent(std::int32_t percent, std::int32_t dealt) {
    return SaturateDamage(static_cast<std::int64_t>(std::ceil(static_cast<double>(percent) * dealt / 100.0)));
}

} // namespace

// A percentage outside 0..100 is ignored rather than clamped. A rate of 1.0 with 25 gives 0.75.
float ApplyPercentReduction(float rate, std::int32_t percent) {
    if (percent < 0 || percent > 100) return rate;
    return rate * static_cast<float>(100 - percent) / 100.0f;
}

// Attack 200 against defence 120 at power 150 gives 100 - 30 = 70, then 105; a critical hit skips
// both the halving and the defence and gives 300. The result can be negative: attack 20 against
// defence 100 makes -15 at power 100. ApplyDamage raises such a hit to 1.
std::int32_t CalcPhysicalDamage(const IDamageCalcObject* attacker, const IDamageCalcObject* target,
                                std::int32_t power, bool critical) {
    const std::int64_t atk = attacker->GetStatA();
    const std::int64_t def = target->GetStatB();
    const std::int64_t base = critical ? atk : atk / 2 - def / 4;
    return SaturateDamage(base * power / 100);
}

// Built on the attacker's level instead of its attack stat, and 0 for attackers that are not
// family units with a CArmy. The factor k is word 107 raised to level / 100: it is 1 at level 0
// and reaches the word itself at level 100.
std::int32_t CalcSpecialDamage(const IDamageCalcObject* attacker, const IDamageCalcObject* target, std::int32_t power) {
    const CArmy* army = DamageArmy(attacker);
    if (!attacker->IsFamily() || attacker->IsMob() || army == nullptr) return 0;
    const std::int64_t level = army->GetLevel();
    const std::int64_t def = target->GetStatB();
    // A negative base word gives no real power: NaN, then 0 below.
    const double k = std::pow(static_cast<double>(static_cast<float>(P2(107))), static_cast<double>(static_cast<float>(level / 100.0)));
    // At level 50 with word 106 = 400, word 105 = 100, defence 80 and power 100 this is (200 +
    // 100) / 2 - 20 = 130, before k is applied.
    const std::int64_t base = ((level * P2(106) / 100 + P2(105)) / 2 - def / 4) * power / 100;
    return TruncateDamage(static_cast<double>(static_cast<float>(k)) * static_cast<double>(base));
}

// Attackers outside the family scale straight with stat C. For the family, the damage climbs in
// three joined stretches: p below the lower tier, p to 2p between the tiers, and from 2p up to 3p
// where stat C equals the level 99 value.
std::int32_t CalcSpellDamage(const IDamageCalcObject* attacker, std::int32_t power, std::int32_t rank) {
    const std::int64_t p = static_cast<std::int64_t>(power) * P2(96) / 100;
    const std::int64_t c = attacker->GetStatC();
    if (!attacker->IsFamily() || attacker->IsMob()) return SaturateDamage(c * P2(104) * p / 1000);
    // A rank outside 0..2 uses the words of rank 2, which keeps the reads within words 97..102.
    const std::uint32_t r = rank < 0 || rank > 2 ? 2u : static_cast<std::uint32_t>(rank);
    const std::int64_t lower = P2(97 + r);
    const std::int64_t upper = P2(100 + r);
    const CUnitType* type = attacker->GetUnitType();
    const CAllGrowFixData* grow = CAllGrowFixData::GetInstance();
    const CGrowFixData* rows = grow != nullptr && type != nullptr ? grow->GetById(type->GetKey().id) : nullptr;
    const CGrowRow* row = rows != nullptr ? rows->GetLevelRow(99) : nullptr;
    // Without a level 99 row there is no scale to place stat C on, so the spell does 0.
    if (row == nullptr) return 0;
    const std::int64_t s99 = row->stats[2];
    // Tiers are counted in steps of the level 99 stat. With s99 = 1000, word 103 = 10, tiers 2 and
    // 6 and p = 50, the step is 100: stat C 150 gives 50, 400 gives 75 and 800 gives 25 + 100 =
    // 125. A word of 1 or less counts as 1, so there is no division by zero.
    const std::int64_t unitStep = s99 / (P2(103) > 1 ? P2(103) : 1);
    if (c < unitStep * lower) return SaturateDamage(p);
    if (c <= unitStep * upper) {
        // Equal tiers or a step of 0 make the divisor 0; the rise is then left out and p stands.
        const std::int64_t divisor = (upper - lower) * unitStep;
        return SaturateDamage(p + (divisor != 0 ? (c - unitStep * lower) * p / divisor : 0));
    }
    // Table words of zero leave the divisor empty: the term above the upper tier is 0.
    const std::int64_t divisor = s99 - unitStep * upper;
    return SaturateDamage((divisor != 0 ? (c - unitStep * upper) * p / divisor : 0) + 2 * p);
}

// Additive bonuses gather in a as fractions (a value of 20 adds 0.2), and only bonus 77 touches m.
// An attacker without bonus values returns at once, so the party bonus further down is not counted
// for it either.
void AddAttackerBonusRates(float* a, float* m, const IDamageCalcObject* attacker, const IDamageCalcObject* target,
                           std::int32_t bodyRate, bool special, bool bonus90Allowed) {
    const CBonusValues* b = BonusesOf(attacker);
    if (b == nullptr) return;
    if (special) *a += b->GetFloat(64) / 100.0f;
    if (bodyRate > 100) *a += b->GetFloat(65) / 100.0f;
    *a += b->GetFloat(76) / 100.0f;
    if (target->GetNavMode() == 2) *a += b->GetFloat(62) / 100.0f;
    const CArmy* army = DamageArmy(attacker);
    const bool bit53 = army != nullptr && (army->GetFlags() & (1ull << 53)) != 0;
    if (bonus90Allowed && !target->IsMob() && !bit53) *a += b->GetFloat(90) / 100.0f;
    const CUnitTypeManager* types = CUnitTypeManager::GetInstance();
    const CBattle* world = CBattle::GetInstance();
    if (types != nullptr && world != nullptr) {
        // n counts party members carrying bonus 78, while members counts the party slots that have
        // a unit in the battle. The second picks the word: 3 members read word 21 of block 64, and
        // with n = 2 and a word of 5 this adds 0.1. The words start at 19, hence the test for at
        // least one member.
        std::int32_t n = 0;
        std::int32_t members = 0;
        for (std::uint32_t slot = 0; slot < CUnitTypeManager::kPartySize; ++slot) {
            const CUnitType* member = types->GetPartyUnitType(slot);
            const CBonusValues* own = member != nullptr ? member->GetBonusValues(slot) : nullptr;
            if (own != nullptr && own->Has(78)) ++n;
            if (world->GetPartyUnitSlot(slot) < CBattle::kArmyCount) ++members;
        }
        if (n > 0 && members >= 1) *a += static_cast<float>(n * DamageWord(64, 18 + static_cast<std::uint32_t>(members))) / 100.0f;
    }
    if (b->Has(77)) *m = *m * static_cast<float>(100 - GetBonusTypeParam(77)) / 100.0f;
}

// Works for types 0 and 1 only and leaves a untouched. The army's per-frame word raises the
// resistance by that percentage: 40 with a boost of 50 becomes 60, so m is multiplied by 0.4. The
// cap at 100 keeps m from turning negative.
void ApplyTargetResistRates(float* /*a*/, float* m, const IDamageCalcObject* target, std::int32_t type) {
    const CBonusValues* b = BonusesOf(target);
    if (b == nullptr || (type != 0 && type != 1)) return;
    float v = type == 0 ? b->GetFloat(11) : b->GetFloat(12) + b->GetFloat(19);
    const CArmy* army = DamageArmy(target);
    const float boost = army != nullptr ? static_cast<float>(army->GetPerFrameWord()) : 0.0f;
    v = v + boost * v / 100.0f;
    *m = *m * (100.0f - (v < 100.0f ? v : 100.0f)) / 100.0f;
}

void ApplyTargetStateRates(float* a, float* m, const IDamageCalcObject* target, std::int32_t type) {
    if (target == nullptr || target->IsMob()) return;
    const CArmy* army = DamageArmy(target);
    if (army != nullptr && army->GetExposure() < 0) *a += static_cast<float>(P2(94)) / 100.0f;
    if (type != 0) return;
    // The sign chooses the path: -0.25 adds 0.25 to a, while 0.25 multiplies m by 0.75.
    const float g = target->GetDamageRate();
    if (g < 0.0f)
        *a += -g;
    else if (g > 0.0f)
        *m = *m * (1.0f - g);
}

namespace {
// Atomic, so it may be set and read on different threads; relaxed order suffices for the flag
// alone, but it does not publish other data written beside it.
std::atomic<bool> g_playerNodeShieldsUnits{false};
} // namespace

void SetPlayerNodeShieldsUnits(bool shields) { g_playerNodeShieldsUnits.store(shields, std::memory_order_relaxed); }
bool DoesPlayerNodeShieldUnits() { return g_playerNodeShieldsUnits.load(std::memory_order_relaxed); }

// The attacker plays no part. A special hit passes the node shield but is stopped by the other
// tests like any hit. Battle flag 35 covers player-controlled units and armies with bit 0 of their
// second flags.
bool IsDamageImmune(const IDamageCalcObject* /*attacker*/, const IDamageCalcObject* target, bool special) {
    if (target->TestFlag18() || target->IsArms() || target->IsGaugeFullAndFlag30()) return true;
    if (!special && DoesPlayerNodeShieldUnits()) return true;
    const auto* type = dynamic_cast<const CBattleUnitType*>(target->GetUnitType());
    if (type != nullptr && (type->GetTypeFlags() & 1u) != 0) return true;
    const CBattleEnv* env = CBattleEnv::GetInstance();
    if (!target->IsMob() && env != nullptr && env->IsBattleFlagSet(35)) {
        const CArmy* army = DamageArmy(target);
        if (target->IsPlayerControlled() || (army != nullptr && (army->GetSecondFlags() & 1u) != 0)) return true;
    }
    return false;
}

// True means that DealDamage leaves the target at 1 HP, not that the hit is refused. The fixed
// conditions come first and the random one last, so a roll is made only if nothing else has
// decided. The damage amount has no influence.
bool IsTargetUnkillable(const IDamageCalcObject* attacker, const IDamageCalcObject* target, bool special,
                        std::int32_t damage) {
    if (target->TestFlagB5() && (attacker == nullptr || !attacker->IsPlayerOrPlayerOwned())) return true;
    const auto* type = dynamic_cast<const CBattleUnitType*>(target->GetUnitType());
    if (type != nullptr && (type->GetTypeFlags() & 2u) != 0) return true;
    const CBattleEnv* env = CBattleEnv::GetInstance();
    if (!special && env != nullptr) {
        static constexpr std::uint32_t kBits[] = {19, 20, 22, 23, 35, 36, 37, 38, 40, 51, 52};
        for (const std::uint32_t bit : kBits) {
            if (env->IsBattleFlagSet(bit)) return true;
        }
    }
    if (!target->IsMob()) {
        if (DamageHasCondition(target, 32)) return true;
        const CArmy* army = DamageArmy(target);
        if (army != nullptr && (army->GetFlags() & (1ull << 46)) != 0 && !target->IsGaugeFullAndFlag30()) return true;
    }
    const CBonusValues* b = BonusesOf(target);
    // The HP share must be strictly above the parameter: with 50, a target at exactly 50 percent
    // gets no roll.
    if (b != nullptr && 100.0f * target->GetHpRatio() > static_cast<float>(GetBonusTypeParam(83)) &&
        RandomChance(b->GetInt(83)))
        return true;
    (void)damage;
    return false;
}

// Returns the HP or MP that really left the target, while *dealt receives the amount sent at it.
// The order matters: guard and the army's percentage shape the hit, immunity can end it, and only
// then may bonus 95 replace it.
std::int32_t DealDamage(IDamageCalcObject* attacker, IDamageCalcObject* target, std::int32_t d, bool guarded,
                        bool guardFailed, bool hitsMp, bool cannotKill, bool special, std::int32_t* dealt) {
    if (guarded || guardFailed) {
        std::int32_t h = d / 2;
        // A held guard takes off half and then value A: 100 against 30 leaves 20. A failed guard
        // only halves and leaves 50.
        if (guarded && !guardFailed) {
            h -= target->GetUnitTypeValueA();
            if (h < 1) h = 0;
        }
        const CBonusValues* b = BonusesOf(attacker);
        if (b != nullptr && b->Has(63)) {
            // Bonus 63 sets a least share of the unguarded hit: with a parameter of 30, the 20
            // left of 100 goes up to 30. The result is never below 1 with this bonus.
            const std::int32_t floor = SaturateDamage(static_cast<std::int64_t>(GetBonusTypeParam(63)) * d / 100);
            if (h < floor) h = floor;
            if (h < 1) h = 1;
        }
        // Halving 1 gives 0, so a failed guard still lets 1 through when there was damage at all.
        if (guardFailed && d > 0 && h < 1) h = 1;
        d = h;
    }
    const CArmy* army = DamageArmy(target);
    if (army != nullptr) d = SaturateDamage(static_cast<std::int64_t>(d) * army->GetCounterBase() / 100);
    // *dealt is set to 0 here, so recovery based on it comes to nothing.
    if (IsDamageImmune(attacker, target, special)) {
        if (dealt != nullptr) *dealt = 0;
        return 0;
    }
    // An HP loss alone needs this rule. The short circuit also spares IsTargetUnkillable, and its
    // possible random roll, when the caller has already forbidden the kill.
    if (!hitsMp) cannotKill = cannotKill || IsTargetUnkillable(attacker, target, special, d);
    bool instant = false;
    const CBonusValues* b = BonusesOf(attacker);
    // An instant kill replaces the hit with the target's maximum HP. Both rolls must succeed, the
    // second weighed against resistance 9, and it is ruled out wherever the target has to survive.
    if (!hitsMp && !cannotKill && b != nullptr && RandomChance(b->GetInt(95)) &&
        RandomChance(100 - target->GetResistance(9))) {
        d = target->GetMaxHp();
        instant = true;
    }
    // Written before the change is applied, so it is not cut down to what the target had left.
    if (dealt != nullptr) *dealt = d;
    std::int32_t before = 0;
    std::int32_t after = 0;
    if (!hitsMp) {
        // The hit is applied negated; kI32Min has no positive counterpart in 32 bits, so kI32Max
        // takes its place.
        before = target->GetHp();
        (void)target->AddHp(d == kI32Min ? kI32Max : -d);
        // A target with 50 HP hit for 80 ends at 1 and counts 49 as removed. One already below 1
        // gets its old value back, so the rule never heals.
        if (cannotKill && target->GetHp() < 1) (void)target->SetHp(before < 1 ? before : 1);
        after = target->GetHp();
    } else {
        before = target->GetMp();
        (void)target->AddMp(d == kI32Min ? kI32Max : -d);
        after = target->GetMp();
    }
    // Subtracted in 64 bits, as HP may be negative and the difference wider than 32 bits. The
    // target is told of its attacker only if something was lost, be it HP or MP.
    const std::int64_t removed = static_cast<std::int64_t>(before) - after;
    if (removed > 0) target->OnDamagedBy(attacker);
    // An instant kill reports 0 although the HP is gone; callers find the amount in *dealt.
    return instant ? 0 : SaturateDamage(removed);
}

// For amounts worked out beforehand: no formula, rates or spread, only resistance 1 if asked (200
// against 25 gives 150) and then the common path as a hit that is not special. The early returns
// leave *dealt unwritten, so the caller must set it first.
std::int32_t ApplyPercentDamage(IDamageCalcObject* attacker, IDamageCalcObject* target, std::int32_t d, bool guarded,
                                bool guardFailed, bool hitsMp, bool cannotKill, bool resist, std::int32_t* dealt) {
    if (target == nullptr) return 0;
    if (resist) d = SaturateDamage((100 - static_cast<std::int64_t>(target->GetResistance(1))) * d / 100);
    if (d < 1) return 0;
    return DealDamage(attacker, target, d, guarded, guardFailed, hitsMp, cannotKill, false, dealt);
}

// Recovery is a share of the dealt amount, not of what the target really lost, and goes to the
// same pool the hit drained.
void ApplyDamageRecovery(IDamageCalcObject* attacker, IDamageCalcObject* target, std::int32_t q, bool hitsMp,
                         std::int32_t dealt) {
    if (attacker == nullptr || target == nullptr || attacker->IsMob() || target->IsMob()) return;
    if (q > 0) DamageRegain(attacker, CeilPercent(q, dealt), hitsMp);
}

// The type parameter is the chance here and the unit's own bonus value the amount regained;
// RunHitBonuses uses the two the other way round.
void RunCriticalBonuses(IDamageCalcObject* attacker, IDamageCalcObject* target) {
    if (attacker == nullptr || target == nullptr || attacker->IsMob() || target->IsMob()) return;
    const CBonusValues* b = BonusesOf(attacker);
    if (b == nullptr) return;
    if (b->Has(37) && RandomChance(GetBonusTypeParam(37))) DamageAddCondition(attacker, 62, nullptr);
    if (b->Has(36) && RandomChance(GetBonusTypeParam(36))) DamageAddCondition(attacker, 61, nullptr);
    if (b->Has(34) && RandomChance(GetBonusTypeParam(34))) DamageRegain(attacker, b->GetInt(34), false);
    if (b->Has(35) && RandomChance(GetBonusTypeParam(35))) DamageRegain(attacker, b->GetInt(35), true);
}

void RunHitBonuses(IDamageCalcObject* attacker, IDamageCalcObject* target, bool guarded) {
    if (attacker == nullptr || target == nullptr || attacker->IsMob() || target->IsMob()) return;
    const CBonusValues* b = BonusesOf(attacker);
    if (b != nullptr && b->Has(32) && RandomChance(b->GetInt(32))) DamageRegain(attacker, GetBonusTypeParam(32), false);
    if (b != nullptr && b->Has(33) && RandomChance(b->GetInt(33))) DamageRegain(attacker, GetBonusTypeParam(33), true);
    const CBonusValues* t = BonusesOf(target);
    // HP is read after the damage, so a target brought below 1 by this hit gets nothing. With 500
    // maximum HP and a parameter of 10, a guarding target regains 50.
    if (target->GetHp() >= 1 && guarded && t != nullptr && t->Has(82) && RandomChance(t->GetInt(82))) {
        const std::int64_t heal = static_cast<std::int64_t>(target->GetMaxHp()) * GetBonusTypeParam(82) / 100;
        DamageRegain(target, SaturateDamage(heal), false);
    }
}

void RunBonus96(IDamageCalcObject* attacker) {
    if (attacker == nullptr || attacker->IsMob()) return;
    const CBonusValues* b = BonusesOf(attacker);
    if (b != nullptr && b->Has(96) && RandomChance(b->GetInt(96))) DamageAddCondition(attacker, 138, nullptr);
}

// Unlike the other bonus steps this one does not turn away a crowd as attacker; it is just not
// named as the condition's source.
void RunConditionBonuses(IDamageCalcObject* attacker, IDamageCalcObject* target) {
    if (attacker == nullptr || target == nullptr || target->IsMob()) return;
    const CBonusValues* b = BonusesOf(attacker);
    if (b == nullptr) return;
    struct SRow {
        std::uint32_t bonus;
        std::int32_t condition;
        std::uint32_t resistance;
    };
    // Each row ties a bonus to the condition it inflicts and the resistance that may stop it:
    // bonus 94 brings condition 139, weighed against resistance 5.
    static constexpr SRow kRows[] = {{94, 139, 5}, {93, 140, 2}, {98, 35, 6}};
    const CAllConditionData* table = CAllConditionData::GetInstance();
    for (const SRow& row : kRows) {
        if (!RandomChance(b->GetInt(row.bonus))) continue;
        const CConditionData* record = table != nullptr ? table->GetById(row.condition) : nullptr;
        if (record == nullptr) continue;
        // Resistance gets a roll only for conditions in resist mode 2; the others land once the
        // bonus chance has succeeded.
        if (record->GetResistMode() == 2 && !RandomChance(100 - target->GetResistance(row.resistance))) continue;
        DamageAddCondition(target, row.condition, attacker->IsMob() ? nullptr : attacker);
    }
}

// The roll counts hundredths of a percent. Stat D 250 with word 93 = 500 and word 92 = 20 gives
// 10; extra 1 over divisor 20 adds 5. A roll of 1499 is then critical and 1500 is not. An extra of
// nearly 0 rules a critical out altogether, whatever the stat and bonuses.
bool IsCriticalHit(const CArmy* attacker, const IDamageCalcObject* target, std::int32_t roll, std::int32_t divisor,
                   float extra, bool skill) {
    if (attacker == nullptr || divisor == 0 || std::fabs(extra) < 1.1920929e-5f || P2(93) <= 0) return false;
    const auto* type = dynamic_cast<const CBattleUnitType*>(attacker->GetUnitType());
    std::int32_t s = type != nullptr ? type->GetStatD() : 0;
    s = s < 0 ? 0 : (s > 9999 ? 9999 : s);
    const std::int64_t limit = P2(93);
    // Stat D counts only up to word 93, so this part of the rate tops out at word 92. The early
    // return has excluded a limit of 0.
    float rate = static_cast<float>((s < limit ? s : limit) * P2(92) / limit);
    if (const CBonusValues* b = attacker->GetBonusValues()) {
        rate += b->GetFloat(7);
        rate += b->GetFloat(77);
        if (skill) rate += b->GetFloat(66);
    }
    rate += extra * 100.0f / static_cast<float>(divisor);
    if (target != nullptr && target->IsMonster()) {
        // A monster without a type gets -1, which matches neither of the special ids.
        const std::int16_t id = static_cast<std::int16_t>(target->GetUnitType() != nullptr ? target->GetUnitType()->GetKey().id : -1);
        if (id == 24) rate *= 0.5f;
        if (id == 44) rate *= 0.25f;
    }
    if (DamageHasCondition(target, 48)) rate /= 3.0f;
    return rate > static_cast<float>(roll) / 100.0f;
}

// The first test returns without writing *dealt. A target below 1 HP can still be hit for MP.
std::int32_t ApplyDamage(IDamageCalcObject* attacker, IDamageCalcObject* target, const SDamageHit& hit,
                         std::int32_t* dealt) {
    if (attacker == nullptr || target == nullptr || hit.power == 0 || (!hit.hitsMp && target->GetHp() < 1)) return 0;
    std::int64_t power = hit.power;
    if (!hit.special) {
        // Ordinary power is scaled by a percentage chosen by the attacker's side: 120 at 90
        // percent becomes 108.
        const std::int32_t s = attacker->IsFamily() ? P2(82) : (attacker->IsAllyMonster() ? P2(84) : P2(83));
        power = power * s / 100;
    } else if (const CBattleEnv* env = CBattleEnv::GetInstance()) {
        static constexpr std::uint32_t kLevelWords[5] = {0, 139, 140, 141, 142};
        const std::int32_t level = env->GetMaxGaugeLevel();
        // A gauge level outside 0..4 leaves the power of a special hit unscaled, which also guards
        // the array index.
        if (level >= 0 && level <= 4) power = power * P2(kLevelWords[level]) / 100;
    }
    const std::int32_t p = SaturateDamage(power);
    std::int32_t base = 0;
    // A hit that is not special and of a type other than 0 or 1 keeps a base of 0.
    if (hit.special)
        base = CalcSpecialDamage(attacker, target, p);
    else if (hit.type == 0)
        base = CalcPhysicalDamage(attacker, target, p, hit.critical);
    else if (hit.type == 1)
        base = CalcSpellDamage(attacker, p, hit.spellRank);
    const std::int32_t r = hit.type == 0 ? target->GetResistance(0) : (hit.type == 1 ? target->GetResistance(1) : 0);
    // Condition 39 wipes out the base, yet a type 0 hit still ends at 1 through the minimum
    // further down.
    if (!hit.special && !target->IsMob() && DamageHasCondition(target, 39)) base = 0;
    if (hit.special && attacker->TestFlag37()) base = P2(134);
    // Party members not under the player's control take less: word 95 at 30 turns 200 into 140.
    if (target->IsPartyMember() && !target->IsPlayerControlled())
        base = SaturateDamage((100 - static_cast<std::int64_t>(P2(95))) * base / 100);
    if (!hit.special) base = SaturateDamage(static_cast<std::int64_t>(base) * hit.bodyRate / 100);

    float a = 1.0f;
    float m = 1.0f;
    // The unsigned comparison lets only 0..100 through; a negative resistance wraps to a large
    // number and, like one above 100, leaves m at 1.
    if (static_cast<std::uint32_t>(r) <= 100) m = static_cast<float>(100 - r) / 100.0f;
    AddAttackerBonusRates(&a, &m, attacker, target, hit.bodyRate, hit.special, hit.bonus90Allowed);
    ApplyTargetResistRates(&a, &m, target, hit.type);
    ApplyTargetStateRates(&a, &m, target, hit.type);
    // The additive rates are summed before the multiplying ones act: base 100 with a = 1.2 and m =
    // 0.5 gives 60.
    std::int32_t d = TruncateDamage(static_cast<double>(static_cast<float>(static_cast<float>(base) * a * m)));
    if (d > 0) {
        // The spread is about a sixteenth to either side: 160 gives v = 11, so the result starts
        // from 149 and adds RandomInt(23). The + 1 keeps some variation in small hits.
        const std::int32_t v = d / 16 + 1;
        d = SaturateDamage(static_cast<std::int64_t>(d) - v + RandomInt(2 * v + 1));
    } else {
        d = 0;
    }
    // Comes after the spread, which could bring a small hit down to 0.
    if (hit.type == 0 && d < 1) d = 1;
    std::int32_t out = 0;
    const std::int32_t result =
        DealDamage(attacker, target, d, hit.guarded, hit.guardFailed, hit.hitsMp, hit.cannotKill, hit.special, &out);
    if (dealt != nullptr) *dealt = out;
    // These steps run even if the target was immune; recovery then works on 0. They come after
    // DealDamage because RunHitBonuses reads the HP it left.
    ApplyDamageRecovery(attacker, target, hit.recovery, hit.hitsMp, out);
    if (hit.critical && hit.firstCritical) RunCriticalBonuses(attacker, target);
    RunHitBonuses(attacker, target, hit.guarded);
    RunBonus96(attacker);
    RunConditionBonuses(attacker, target);
    return result;
}

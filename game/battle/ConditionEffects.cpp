// What each condition's effect kind does: the id resolution with its remaps, chance
// chains and resistances, the immediate effect when a condition is applied, the
// periodic ticks, the one-shot transfer to the source and the stat modifiers.
// Amounts are worked in 64 bits and clamped to 32: a percent of 999,999 HP or a boost
// factor would overflow a 32-bit product.
#include "game/battle/ArmyConditionMgr.h"
#include "game/battle/ArmyPicks.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattleServices.h"
#include "game/battle/DamageCalc.h"
#include "game/battle/PlayerManager.h"
#include "game/data/UnitType.h"
#include "game/data/BonusValues.h"
#include "game/data/ConditionFixData.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/PersonalData.h"
#include "source/system/Random.h"

#include <cmath>

namespace {

// Narrows the 64-bit results to 32 bits by pinning them to the nearest end, so 3,000,000,000
// becomes 2,147,483,647 instead of wrapping to a negative amount.
std::int32_t ClampToI32(std::int64_t value) {
    return static_cast<std::int32_t>(value > 2147483647 ? 2147483647 : (value < -2147483647 - 1 ? -2147483647 - 1 : value));
}

// Reads 0 while the parameter blocks do not exist, so a reduction taken from a word then reduces
// nothing.
std::int32_t EffectWord(std::uint32_t block, std::uint32_t word) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    return blocks != nullptr ? blocks->Get(block, word) : 0;
}

// Values A-E are parameters 0-4; F, G, H are parameters 7-9.
std::int32_t ValueOf(const CConditionData* record, std::uint32_t letter) {
    // Parameters 5 and 6 are no letter values: letter 5 (F) reads parameter 7. A letter past H
    // yields 0.
    static constexpr std::uint32_t kParam[8] = {0, 1, 2, 3, 4, 7, 8, 9};
    return letter < 8 ? record->params[kParam[letter]] : 0;
}
constexpr std::uint32_t kA = 0, kB = 1, kC = 2, kD = 3;

// Kinds 13, 15 and 23 are listed here too, but AddStatModifiers and the gauge case work out their
// percentages themselves.
bool IsPercentKind(std::int32_t kind) {
    switch (kind) {
    case 2: case 6: case 10: case 13: case 15: case 20: case 23: case 26: case 27: return true;
    default: return false;
    }
}

// Value B is the spread in percent. An amount of 200 with B 10 has a spread of 20 and becomes 180
// plus RandomInt(41). An amount of 5 with B 10 has a spread of 0 after the integer division, so it
// stays 5 and draws no random number. A positive amount never drops below 1.
std::int32_t RandomiseAmount(const CConditionData* record, std::int32_t amount) {
    const std::int64_t spread = static_cast<std::int64_t>(amount) * ValueOf(record, kB) / 100;
    const std::int64_t width = 2 * spread + 1;
    std::int64_t result = amount - spread;
    if (width > 1) result += RandomInt(ClampToI32(width));
    if (amount > 0 && result < 1) result = 1;
    return ClampToI32(result);
}

// The factor scales only the amount; the base amount is added afterwards unscaled. An amount of
// 100 with factor 1.5 and base 20 gives 170.
std::int32_t ScaleByRequest(std::int32_t amount, float factor, std::int32_t baseAmount) {
    double scaled = static_cast<double>(amount) * static_cast<double>(factor);
    if (std::isnan(scaled)) scaled = 0.0; // a factor that is no number scales to nothing
    // Must come before the cast: converting a double beyond the integer's range is undefined
    // behaviour.
    const double clamped = scaled > 2147483647.0 ? 2147483647.0 : (scaled < -2147483648.0 ? -2147483648.0 : scaled);
    return ClampToI32(static_cast<std::int64_t>(clamped) + baseAmount);
}

// Raises the total by the party's sum of bonus 89, only when the source is an ally monster. A
// total of 200 with a sum of 25 becomes 200 * 125 / 100 = 250.
std::int32_t AllyMonsterBoost(std::int32_t total, const CArmy* source) {
    if (source == nullptr || !source->IsAllyMonster()) return total;
    return ClampToI32(static_cast<std::int64_t>(total) * (SumPartyBonus(89) + 100) / 100);
}

// The fraction is cut off: 15 percent of 999 is 149.
std::int32_t PercentOf(std::int32_t percent, std::int64_t of) { return ClampToI32(of * percent / 100); }

std::int32_t BonusOf(const CArmy* unit, std::uint32_t type) {
    const CBonusValues* bonuses = unit != nullptr ? unit->GetBonusValues() : nullptr;
    return bonuses != nullptr ? bonuses->GetInt(type) : 0;
}

// The gauge points at which level L ends; a level starts one past the previous end.
std::int32_t GaugeLevelEnd(std::int32_t level) { return CArmy::GetGaugePointsForLevel(level + 1) - 1; }

// Option 25 switches these numbers off, and an amount of zero or less shows nothing.
void PostNumber(const CArmy* unit, std::int32_t amount) {
    IBattleServices& services = GetBattleServices();
    if (unit != nullptr && amount > 0 && !services.IsOptionOn(25)) services.AddDamagePopup(unit->GetPosition(), amount);
}

} // namespace

// Returns the id to apply, or -1 when the unit refuses the condition. The steps run in order: the
// unit type's own remap, the chance chain of kind 17, the record's resistance, the guard bonuses,
// then the gauge check. The rolls share one random source, so moving or skipping one shifts the
// results of those after it.
std::int32_t CArmyConditionMgr::ResolveConditionId(CArmy* unit, std::int32_t id) {
    const CAllConditionData* table = CAllConditionData::GetInstance();
    const CConditionData* record = table != nullptr && id >= 0 && id <= kLastConditionId ? table->GetById(id) : nullptr;
    const CUnitType* unitType = unit != nullptr ? unit->GetUnitType() : nullptr;
    const CAllPersonalData* personals = CAllPersonalData::GetInstance();
    const CPersonalData* personal =
        unitType != nullptr && personals != nullptr ? personals->GetById(static_cast<std::int32_t>(unitType->GetPersonalId()))
                                                     : nullptr;
    // Also catches a null unit, which has no personal record; everything below uses the unit
    // without asking again.
    if (record == nullptr || personal == nullptr) return -1;
    std::int32_t resolved = id;
    // The first entry that both passes its roll and names this id ends the search, even if its
    // value is out of range, in which case the id stays as it was.
    for (std::int32_t i = 0; i < personal->conditionChange.GetCount(); ++i) {
        const CConditionChangeData* change = personal->conditionChange.GetByIndex(i);
        if (change == nullptr) continue;
        // The roll comes before the compare: every entry tried draws once.
        if (!RandomChance(change->chance) || change->conditionId != static_cast<std::uint32_t>(id)) continue;
        if (change->value >= 0 && change->value <= kLastConditionId) resolved = change->value;
        break;
    }
    // Kind 17 is a gate to another condition: with A 30 and B 72 it goes on as condition 72 in 30
    // percent of cases and is refused otherwise. The checks below then use the chained record,
    // while an id already remapped above is kept as the result. Only one link is followed.
    if (record->kind == 17) {
        if (!RandomChance(ValueOf(record, kA))) return -1;
        const std::int32_t chained = ValueOf(record, kB);
        if (resolved == id) resolved = chained;
        record = table->GetById(chained);
        if (record == nullptr) return -1;
    }
    // Mode 2 rolls the chance resistance once. Mode 1 refuses only at 100 or more; a lower full
    // resistance lets the condition in, and CConditionNode::GetRemaining shortens its duration by
    // it.
    const std::int32_t mode = record->GetResistMode();
    if (mode == 2 && RandomChance(record->GetChanceResistance(unit))) return -1;
    if (mode == 1 && record->GetFullResistance(unit) >= 100) return -1;
    if (unit->GetBonusValues() != nullptr) {
        // The two tables run in parallel: a condition of type kTypes[i] is guarded by bonus
        // kGuards[i].
        static constexpr std::int32_t kTypes[6] = {4, 5, 6, 7, 37, 13};
        static constexpr std::uint32_t kGuards[6] = {13, 14, 15, 16, 18, 54};
        // Total 8 is what a kind 33 condition lowers in AddStatModifiers. With A 40 the scale is
        // 60, so a guard bonus of 50 refuses in only 30 percent of cases.
        const std::int64_t scale = 100 + unit->GetConditionTotal(8);
        auto roll = [&](std::uint32_t bonus) {
            return RandomChance(ClampToI32(static_cast<std::int64_t>(BonusOf(unit, bonus)) * scale / 100));
        };
        bool refused = false;
        for (std::uint32_t row = 0; row < 6; ++row) {
            if (record->typeId != kTypes[row]) continue;
            // The roll stands left of the || so that it is drawn even when an earlier one has
            // already refused; swapped, the short circuit would skip the draw.
            refused = roll(kGuards[row]) || refused;
            // Type 37 has only its own guard; the other five types also roll the shared bonuses 85
            // and 17.
            if (kTypes[row] != 37) {
                refused = roll(85) || refused;
                refused = roll(17) || refused;
            }
        }
        if (record->typeId == 16) refused = roll(17) || refused;
        if (refused) return -1;
    }
    const CAllConditionTypeData* types = CAllConditionTypeData::GetInstance();
    const CConditionTypeData* type = types != nullptr ? types->GetById(record->typeId) : nullptr;
    if (unit->IsGaugeFullAndFlag30() && type != nullptr && (type->targetFlags & 1u) != 0) return -1;
    return resolved;
}

// Applies the record's effect at once and returns whether the condition is instant, meaning its
// type id is 0. The return value does not tell whether the effect did anything: an immune target
// or a missing source gives the same answer. Only a missing record forces false.
bool CArmyConditionMgr::ApplyImmediateEffect(CArmy* unit, std::int32_t id, CArmy* source, float factor,
                                             std::int32_t baseAmount, const SConditionHitData* data,
                                             SConditionResult* result) {
    const CAllConditionData* table = CAllConditionData::GetInstance();
    const CConditionData* record = table != nullptr ? table->GetById(id) : nullptr;
    if (record == nullptr) return false;
    const bool instant = record->typeId == 0;
    const std::int32_t kind = record->kind;
    CArmy* target = unit;
    // These kinds turn back on the unit that caused the condition, so without a source there is
    // nobody to act on.
    if (kind == 9 || kind == 10 || kind == 11) {
        if (source == nullptr) return instant;
        target = source;
    }
    const bool onMp = (record->flags & 1u) != 0;
    const bool flagA = (record->flags & 2u) != 0;
    const bool flagB = (record->flags & 4u) != 0;
    switch (kind) {
    // Damage. Kinds 2 and 20 take a percent of the current HP or MP, kinds 3 and 19 a flat amount.
    // The spread comes first, then the request's factor and base, then the boost and the
    // reductions. 30 percent of 2,000 HP is 600; with no spread, factor 1.5 and base 50 it makes
    // 950.
    case 2: case 3: case 19: case 20: {
        std::int32_t amount = ValueOf(record, kA);
        if (IsPercentKind(kind)) amount = PercentOf(amount, onMp ? target->GetMp() : target->GetHp());
        std::int32_t total = ScaleByRequest(RandomiseAmount(record, amount), factor, baseAmount);
        total = AllyMonsterBoost(total, source);
        // Bonus 55 softens only MP damage of kinds 19 and 20 whose record has bit 5 set: a bonus
        // of 25 leaves 75 percent.
        if ((kind == 19 || kind == 20) && onMp && target->GetBonusValues() != nullptr && (record->byte29 & (1u << 5)) != 0)
            total = ClampToI32(static_cast<std::int64_t>(total) * (100 - BonusOf(target, 55)) / 100);
        if ((record->flags & (1u << 4)) != 0 && target->IsPartyMember() && !target->IsPlayerControlled())
            total = ClampToI32(static_cast<std::int64_t>(total) * (100 - EffectWord(2, 95)) / 100);
        // Without hit data no damage is dealt and the result is left untouched, though the spread
        // has already drawn its random number.
        if (data == nullptr) break;
        std::int32_t second = 0;
        const std::int32_t dealt = ApplyPercentDamage(source, target, total, data->bytes[1] != 0, data->bytes[2] != 0, onMp,
                                                      data->bytes[0] != 0 || flagA, flagB, &second);
        if (result != nullptr) {
            result->amount = dealt;
            result->second = second;
        }
        break;
    }
    // Kinds 6 and 10 take a percent of the maximum, unlike the damage kinds above, which go by the
    // current value.
    case 5: case 6: case 7: case 10: case 11: {
        std::int64_t amount = ValueOf(record, kA);
        if (IsPercentKind(kind)) amount = PercentOf(static_cast<std::int32_t>(amount), onMp ? target->GetMaxMp() : target->GetMaxHp());
        // Kind 5 grows with the source's stat from the plain amount at C to double at D. With A
        // 100, C 20 and D 60, a stat of 40 adds 20 * 100 / 40 = 50 and gives 150. The d != c test
        // keeps the division from dividing by zero.
        if (kind == 5) {
            const std::int64_t stat = source != nullptr ? source->GetStatC() : 0;
            const std::int64_t c = ValueOf(record, kC);
            const std::int64_t d = ValueOf(record, kD);
            if (stat > d) amount *= 2;
            else if (stat > c && d != c) amount += (stat - c) * amount / (d - c);
        }
        std::int32_t total = ScaleByRequest(RandomiseAmount(record, ClampToI32(amount)), factor, baseAmount);
        total = AllyMonsterBoost(total, source);
        // The army this pick names takes the total as damage, with the number posted here; for any
        // other unit a positive total goes through ShowHpChange.
        if (target->GetSlot() == PickArmyOfUnitType141()) {
            const std::int32_t dealt = ApplyPercentDamage(source, target, total, false, false, onMp, true, false, nullptr);
            PostNumber(target, dealt);
        } else if (total > 0) {
            (void)target->ShowHpChange(total, onMp, true, true);
        }
        break;
    }
    // Removes the conditions of type A from the unit. Each id is asked for twice because a request
    // carries one kindFlag value.
    case 18: {
        const std::int32_t type = ValueOf(record, kA);
        for (std::int32_t i = 0; i < table->GetCount(); ++i) {
            const CConditionData* other = table->GetByIndex(i);
            if (other == nullptr || other->typeId != type) continue;
            ConditionRequest filter;
            filter.conditionId = other->id;
            filter.kindFlag = 1;
            (void)RemoveConditions(target, &filter);
            filter.kindFlag = 0;
            (void)RemoveConditions(target, &filter);
        }
        break;
    }
    // Kind 22 adds flat gauge points, kind 23 a percent of one gauge level's width, rounded up: 5
    // percent of a level 150 points wide is (750 + 99) / 100 = 8.
    case 22: case 23: {
        std::int64_t amount = ValueOf(record, kA);
        if (kind == 23) {
            const CBattleEnv* env = CBattleEnv::GetInstance();
            // Only two levels serve as the measure: the highest once the gauge has reached the
            // threshold word, level 0 below it.
            const std::int32_t level =
                env != nullptr && target->GetGauge() >= EffectWord(2, 112) ? env->GetMaxGaugeLevel() : 0;
            const std::int64_t end = GaugeLevelEnd(level);
            const std::int64_t start = level > 0 ? GaugeLevelEnd(level - 1) + 1 : 0;
            amount = (amount * (end - start + 1) + 99) / 100;
        }
        const std::int32_t total = AllyMonsterBoost(ScaleByRequest(ClampToI32(amount), factor, baseAmount), source);
        (void)target->AddGaugePoints(total);
        target->SetFlags(1ull << 41);
        break;
    }
    case 29:
        (void)RemoveCleansableA(target);
        target->SetFlags(1ull << 52);
        break;
    case 30: (void)RemoveCleansableB(target); break;
    // A unit with flag bit 3 starts its revival; one with HP left is given its maximum HP. A unit
    // with no HP and without that flag gets nothing.
    case 31:
        if ((target->GetFlags() & (1ull << 3)) != 0) {
            target->SetFlags(1ull << 27);
            (void)target->StartRevival();
        } else if (target->GetMaxHp() > 0 && target->GetHp() > 0) {
            const std::int32_t amount = target->GetMaxHp();
            (void)target->AddHp(amount);
            IBattleServices& services = GetBattleServices();
            // Number and sound need an actor on the field; the refill itself does not.
            if (target->GetActorId() >= 0) {
                services.AddDamagePopup(target->GetPosition(), amount);
                if (target->IsPlayerControlled()) services.PlaySE(12);
                else services.PlaySEAt(12, target->GetPosition());
            }
            target->SetFlags(1ull << 49);
        }
        break;
    case 25: {
        const CUnitTypeManager* types = CUnitTypeManager::GetInstance();
        const std::int32_t player = types != nullptr ? types->GetControllingPlayerIndex(target->GetKey()) : -1;
        CPlayerManager* players = CPlayerManager::GetInstance();
        if (player >= 0 && players != nullptr) players->RaiseConditionCounter(static_cast<std::uint32_t>(player));
        break;
    }
    // Counts only when a monster is the source and the target stands on player 0's side; the value
    // that grows is player 0's.
    case 27: {
        CPlayerManager* players = CPlayerManager::GetInstance();
        const CBattleEnv* env = CBattleEnv::GetInstance();
        const bool forbidden = env != nullptr && env->IsConditionGrowthForbidden();
        if (players != nullptr && !forbidden && source != nullptr && source->IsMonster() &&
            target->GetSide() == players->GetSideIndex(0))
            players->GrowConditionValue(0, ValueOf(record, kA));
        break;
    }
    // Cuts a percent of the current HP: 400 HP at a rate of 30 loses 120 and keeps 280. Units
    // already at 0 and immune targets are left alone.
    case 28: {
        if (data != nullptr && result != nullptr) *result = SConditionResult{};
        const std::int32_t hp = target->GetHp();
        if (hp <= 0) break;
        std::int32_t cut = ClampToI32(static_cast<std::int64_t>(hp) * target->GetHpCutRate() / 100);
        if (IsDamageImmune(source, target, false)) break;
        // An unkillable target keeps at least 1 HP: a cut of 80 from 80 HP becomes 79. Otherwise
        // two rolls, bonus 95 of the source and then the target's resistance 9, can raise the cut
        // to the maximum HP.
        if (IsTargetUnkillable(source, target, false, cut)) {
            if (cut >= hp) cut = hp - 1;
        } else if (source != nullptr && source->GetBonusValues() != nullptr && RandomChance(BonusOf(source, 95)) &&
                   RandomChance(100 - target->GetResistance(9))) {
            cut = target->GetMaxHp();
        }
        // The source is reported only if HP really fell, judged by the value SetHp returns.
        const std::int32_t after = target->SetHp(ClampToI32(static_cast<std::int64_t>(hp) - cut));
        if (after < hp) target->OnDamagedBy(source);
        break;
    }
    default:
        // The rest act through the code that asks for the unit's conditions.
        break;
    }
    return instant;
}

// Returns true when a tick was due, even if a dormant node did nothing with it. One call runs one
// tick at most, so ticks missed during a long frame are made up on the following calls.
bool CArmyConditionMgr::RunPeriodicEffect(CConditionNode* node, CArmy* owner, const CConditionData* record) {
    const std::int32_t kind = record->kind;
    if (kind != 8 && kind != 4 && kind != 24) return false;
    if (!node->IsTickDue(GetClock())) return false;
    // Counted before the dormant test: otherwise a node woken later by TakeOverFrom would fire all
    // the ticks it slept through.
    ++node->tickCount;
    if (node->IsDormant()) return true;
    const bool onMp = (record->flags & 1u) != 0;
    if (kind == 8) {
        const std::int32_t amount = RandomiseAmount(record, ValueOf(record, kA));
        if (amount > 0) (void)owner->ShowHpChange(amount, onMp, true, (record->flags & (1u << 3)) == 0);
    } else if (kind == 4) {
        // The damage passes no source, so it is credited to nobody, and only a player's own unit
        // shows the number.
        const std::int32_t amount = RandomiseAmount(record, ValueOf(record, kA));
        std::int32_t second = 0;
        const std::int32_t dealt = ApplyPercentDamage(nullptr, owner, amount, false, false, onMp, (record->flags & 2u) != 0,
                                                      (record->flags & 4u) != 0, &second);
        if (owner->IsPlayerControlled()) PostNumber(owner, dealt);
    } else {
        (void)owner->AddGaugePoints(ValueOf(record, kA));
    }
    return true;
}

// Once the source exists the node is unlinked and released, whether or not gold was given, so a
// caller walking the list must have read the next node beforehand.
void CArmyConditionMgr::RunSourceTransfer(CConditionNode* node, CArmy* owner, const CConditionData* record) {
    const CArmy* source = SlotArmy(node->source);
    if (source == nullptr) return; // waits for its expiry
    const CPlayerManager* players = CPlayerManager::GetInstance();
    const std::int32_t playerSide = players != nullptr ? players->GetSideIndex(0) : 0;
    // Pays only a source on player 0's side, 0 or 1, and only for a monster owner.
    const bool gives = source->GetSide() < 2 && source->GetSide() == playerSide && owner->IsMonster();
    // Once, then the link ends: the owner drops that percent of its reward for the source.
    if (gives) owner->AwardGold(source->GetSlot(), AllyMonsterBoost(ValueOf(record, kA), source));
    Unlink(node);
    ReleaseNode(node);
}

// Adds this record's share to the owner's condition totals. Kinds 12 and 13 raise, 14 and 15
// lower; 13 and 15 take a percent of the base stat, so several conditions add up without
// compounding. Kind 15 with A 20 on a base of 250 adds -50.
void CArmyConditionMgr::AddStatModifiers(CArmy* owner, const CConditionData* record) const {
    const std::int32_t kind = record->kind;
    if (kind == 33) {
        owner->AddConditionTotal(8, -ValueOf(record, kA));
        return;
    }
    if (kind < 12 || kind > 15) return;
    const std::int32_t sign = kind == 12 || kind == 13 ? 1 : -1;
    const bool percent = kind == 13 || kind == 15;
    for (std::uint32_t i = 0; i < 5; ++i) {
        const std::int64_t value = ValueOf(record, i);
        const std::int64_t amount = percent ? sign * value * owner->GetBaseStat(i) / 100 : sign * value;
        owner->AddConditionTotal(i, ClampToI32(amount));
    }
    // F, G and H are added as plain points even for the percent kinds.
    for (std::uint32_t i = 5; i < 8; ++i) owner->AddConditionTotal(i, sign * ValueOf(record, i));
}

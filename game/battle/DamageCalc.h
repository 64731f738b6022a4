#pragma once
// The damage of a battle hit between two damage facets (battle units or crowds): the
// base damage of its formula, the rates of both sides, a spread of one sixteenth and
// the guarded subtraction, with the bonus effects a hit sets off. The random draws
// come from the one shared generator in the order written here.
#include "game/data/UnitType.h"

#include <cstdint>

class CArmy;

// One hit as the damage collision hands it over.
struct SDamageHit {
    std::int32_t power = 0;
    // 0 physical, 1 spell, any other none.
    std::int32_t type = 0;
    std::int32_t spellRank = 0;
    // Percent of the body part hit.
    std::int32_t bodyRate = 100;
    // Percent of the damage dealt the attacker regains.
    std::int32_t recovery = 0;
    bool critical = false;
    bool firstCritical = false;
    bool guarded = false;
    bool guardFailed = false;
    bool hitsMp = false;
    bool cannotKill = false;
    bool special = false;
    bool bonus90Allowed = false;
};

// The points the hit removed; *dealt (when given) the damage handed to the target.
std::int32_t ApplyDamage(IDamageCalcObject* attacker, IDamageCalcObject* target, const SDamageHit& hit,
                         std::int32_t* dealt);
// A fixed damage lowered by resistance 1 when asked.
std::int32_t ApplyPercentDamage(IDamageCalcObject* attacker, IDamageCalcObject* target, std::int32_t damage,
                                bool guarded, bool guardFailed, bool hitsMp, bool cannotKill, bool resist,
                                std::int32_t* dealt);
// Answers 0 for an instant kill, else the points removed.
std::int32_t DealDamage(IDamageCalcObject* attacker, IDamageCalcObject* target, std::int32_t damage, bool guarded,
                        bool guardFailed, bool hitsMp, bool cannotKill, bool special, std::int32_t* dealt);

std::int32_t CalcPhysicalDamage(const IDamageCalcObject* attacker, const IDamageCalcObject* target,
                                std::int32_t power, bool critical);
std::int32_t CalcSpellDamage(const IDamageCalcObject* attacker, std::int32_t power, std::int32_t rank);
std::int32_t CalcSpecialDamage(const IDamageCalcObject* attacker, const IDamageCalcObject* target, std::int32_t power);

void AddAttackerBonusRates(float* additive, float* multiplicative, const IDamageCalcObject* attacker,
                           const IDamageCalcObject* target, std::int32_t bodyRate, bool special, bool bonus90Allowed);
void ApplyTargetResistRates(float* additive, float* multiplicative, const IDamageCalcObject* target, std::int32_t type);
void ApplyTargetStateRates(float* additive, float* multiplicative, const IDamageCalcObject* target, std::int32_t type);
// rate * (100 - percent) / 100 for a percent of 0..100; the rate itself otherwise.
float ApplyPercentReduction(float rate, std::int32_t percent);

bool IsCriticalHit(const CArmy* attacker, const IDamageCalcObject* target, std::int32_t roll, std::int32_t divisor,
                   float extra, bool skill);
bool IsDamageImmune(const IDamageCalcObject* attacker, const IDamageCalcObject* target, bool special);
// While player 0's actor is in a motion node of attribute 18, no ordinary hit removes
// anything. The battle step takes the node's answer once per step, on its own thread,
// before anything of the step deals damage: the units without actors are hit on the AI
// worker, which must not read the actor's node while the motion phase changes it.
void SetPlayerNodeShieldsUnits(bool shields);
bool DoesPlayerNodeShieldUnits();
bool IsTargetUnkillable(const IDamageCalcObject* attacker, const IDamageCalcObject* target, bool special,
                        std::int32_t damage);

void ApplyDamageRecovery(IDamageCalcObject* attacker, IDamageCalcObject* target, std::int32_t recovery, bool hitsMp,
                         std::int32_t dealt);
void RunCriticalBonuses(IDamageCalcObject* attacker, IDamageCalcObject* target);
void RunHitBonuses(IDamageCalcObject* attacker, IDamageCalcObject* target, bool guarded);
void RunBonus96(IDamageCalcObject* attacker);
void RunConditionBonuses(IDamageCalcObject* attacker, IDamageCalcObject* target);

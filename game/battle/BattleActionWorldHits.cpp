// The armies' answers to a hit of the damage collision: its critical test, the
// target's resistances, evasion and break threshold, the hit's condition and the
// attacker's gauge; the hit's number and sound.
#include "game/battle/ArmyConditionMgr.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleActionWorld.h"
#include "game/battle/BattleCues.h"
#include "game/battle/BattleServices.h"
#include "game/battle/DamageCalc.h"

namespace {

CArmy* HitArmy(std::uint32_t slot) {
    CBattle* battle = CBattle::GetInstance();
    return battle != nullptr ? battle->GetArmyOrNull(slot) : nullptr;
}

} // namespace

void CBattleActionWorld::AddDamagePopup(std::int32_t shown, const Vector4& position, float /*size*/, std::uint32_t armySlot,
                                        bool /*critical*/, bool /*emphasis*/, bool /*tagged*/) {
    m_damagePopups.fetch_add(1, std::memory_order_relaxed);
    GetBattleServices().ShowDamagePopup(armySlot, shown, position, false, false);
}

void CBattleActionWorld::AddNoDamagePopup(const Vector4& /*position*/, std::uint32_t /*armySlot*/) {
    // The HUD has no mark for a blow that did nothing yet: only counted.
    m_noDamagePopups.fetch_add(1, std::memory_order_relaxed);
}

// Through the battle's own cue player, at the hit point; the player takes no listener,
// and the hits ask only for full volume.
void CBattleActionWorld::PlayHitSoundAt(std::uint32_t sound, const Vector4& position, std::int32_t /*listener*/,
                                        float /*volume*/) {
    m_hitSounds.fetch_add(1, std::memory_order_relaxed);
    (void)::PlayBattleSound(sound, &position, nullptr);
}

bool CBattleActionWorld::CriticalTest(std::uint32_t attackerSlot, std::uint32_t targetSlot, std::int32_t roll,
                                      std::int32_t divisor, float extra, bool weak) {
    const CArmy* attacker = HitArmy(attackerSlot);
    const CArmy* target = HitArmy(targetSlot);
    return attacker != nullptr && target != nullptr && IsCriticalHit(attacker, target, roll, divisor, extra, weak);
}

std::int32_t CBattleActionWorld::GetArmyResistance(std::uint32_t armySlot, std::uint32_t index) const {
    const CArmy* army = HitArmy(armySlot);
    return army != nullptr ? army->GetResistance(index) : 0;
}

std::int32_t CBattleActionWorld::GetArmyEvadeChance(std::uint32_t armySlot) const {
    const CArmy* army = HitArmy(armySlot);
    return army != nullptr ? army->GetConditionScaledBonus70() : 0;
}

std::int32_t CBattleActionWorld::GetArmyBreakThreshold(std::uint32_t armySlot) const {
    const CArmy* army = HitArmy(armySlot);
    return army != nullptr ? army->GetBreakThreshold() : 0;
}

std::uint32_t CBattleActionWorld::GetArmyRoleFlags(std::uint32_t armySlot) const {
    const CArmy* army = HitArmy(armySlot);
    return army != nullptr ? army->GetFlags2() : 0;
}

bool CBattleActionWorld::AddHitCondition(std::uint32_t targetSlot, std::int32_t conditionId, std::uint32_t sourceSlot,
                                         float rate, bool guarded, bool guardFailed, SHitConditionAnswer* answer) {
    CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance();
    CArmy* target = HitArmy(targetSlot);
    if (conditions == nullptr || target == nullptr) return false;
    ConditionRequest request;
    request.conditionId = conditionId;
    request.source = HitArmy(sourceSlot);
    request.factor = rate;
    SConditionHitData data;
    data.bytes[1] = guarded ? 1 : 0;
    data.bytes[2] = guardFailed ? 1 : 0;
    SConditionResult result;
    const bool added = conditions->AddCondition(target, request, &data, &result);
    if (answer != nullptr) {
        answer->damage = result.amount;
        answer->shown = result.second;
        answer->conditionId = result.conditionId;
    }
    return added;
}

void CBattleActionWorld::AddGaugePoints(std::uint32_t armySlot, std::int32_t points) {
    if (CArmy* army = HitArmy(armySlot)) (void)army->AddGaugePoints(points);
}

void CBattleActionWorld::CountGaugeActivation(std::uint32_t armySlot) {
    if (CArmy* army = HitArmy(armySlot)) army->CountGaugeActivation();
}

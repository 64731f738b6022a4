// The judgement of one hit: whether the target guards, evades, shrugs it off or takes
// it, with which of the eighteen outcomes, and the pad vibration it asks for.
#include "game/action/AttackRecordView.h"
#include "game/action/actions/AttackObjectAction.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorQueries.h"
#include "game/action/core/DamageHitRules.h"
#include "game/action/core/DamageHits.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/core/UnitQueries.h"
#include "game/data/CharacterFixData.h"
#include "source/system/Random.h"

#include <cmath>

using namespace hitrules;

namespace {

// A bit of the target's running node's flag word; clear without a node.
bool NodeFlag(const CVeskModuleActionBase* action, std::uint32_t bit) {
    return action != nullptr && ((action->GetNodeFlags() >> bit) & 1u) != 0;
}

}  // namespace

std::int32_t CVeskCollideDamageNoMasterObj2Unit::GetPoiseLevel() {
    return m_targetAction != nullptr ? m_targetAction->GetNodeHitClass() : 0;
}

bool CVeskCollideDamageNoMasterObj2Unit::IsGuarding() const {
    // m_guardRoll counts as guarding, so Judge must have drawn it before this is asked.
    return NodeAttribute(m_targetAction, 3) || m_guardRoll ||
           (m_targetAction != nullptr && ((m_targetAction->m_stateFlags >> 24) & 1u) != 0);
}

bool CVeskCollideDamageNoMasterObj2Unit::FacingTest() const {
    // Node flag 46 or bonus 69 lets the target face every way; otherwise the attack must come from
    // within a quarter turn: 1.2 radians passes, 2.0 fails.
    return NodeFlag(m_targetAction, 46) || Bonus(m_target, 69) != 0 || std::fabs(m_relativeAngle) <= 1.5707964f;
}

bool CVeskCollideDamageNoMasterObj2Unit::ConditionKindTest() const {
    const std::int32_t condition = ConditionOf(m_attackRecord);
    // A condition of kind 3 gets past GuardA and ShrugOff whatever the facing; numbers above 199
    // are not looked up.
    if (condition <= 199 && ConditionKind(condition) == 3) return false;
    return FacingTest();
}

bool CVeskCollideDamageNoMasterObj2Unit::GuardA() const {
    const SAttackRecordView* r = m_attackRecord;
    if (U8(r, 43) >= 5 || !NodeAttribute(m_targetAction, 46) || FlagA(r, 9)) return false;
    // No attack is unguardable by rule yet.
    return ConditionKindTest();
}

bool CVeskCollideDamageNoMasterObj2Unit::GuardB() const {
    const SAttackRecordView* r = m_attackRecord;
    // Attribute 55 guards against records whose word 22 is at most 34 without asking for facing,
    // flag 9 or the condition's kind.
    if (NodeAttribute(m_targetAction, 55) && U16(r, 22) <= 34) return true;
    if (!IsGuarding() || FlagA(r, 9) || ConditionKind(ConditionOf(r)) == 3) return false;
    return FacingTest();
}

bool CVeskCollideDamageNoMasterObj2Unit::GuardFailed() const {
    // Marks a guard beaten by flag 9 or by facing. One beaten by a kind 3 condition alone is not
    // counted, and Judge goes on to its other outcomes.
    return IsGuarding() && (FlagA(m_attackRecord, 9) || !FacingTest());
}

bool CVeskCollideDamageNoMasterObj2Unit::GuardReaction() const {
    return !NodeAttribute(m_targetAction, 55) && FlagA(m_attackRecord, 8);
}

// Draws a new roll whenever the first tests pass, unlike Evade, so asking twice can give two
// answers. A slot of 536 or more has chance 0, which no roll gets below.
bool CVeskCollideDamageNoMasterObj2Unit::ShrugOff() const {
    if (!NodeAttribute(m_targetAction, 49) || m_critical || FlagA(m_attackRecord, 54) || !ConditionKindTest()) {
        return false;
    }
    const std::uint32_t slot = SlotOf(m_target);
    const std::int32_t chance = slot < 536 ? GetActionWorld().GetArmyShrugOffChance(slot) : 0;
    return static_cast<std::int32_t>(RandomInt(100)) < chance;
}

bool CVeskCollideDamageNoMasterObj2Unit::Evade() const {
    const SAttackRecordView* r = m_attackRecord;
    const std::int32_t type = DamageTypeOf(r);
    // m_evadeRoll was drawn by Judge, so OnGuardOutcome can ask this again and get the same roll.
    return U8(r, 43) < 5 && (type == 1 || type == 2) && (NodeAttribute(m_targetAction, 53) || m_evadeRoll) &&
           ConditionKind(ConditionOf(r)) != 3;
}

bool CVeskCollideDamageNoMasterObj2Unit::FullResist() const {
    const std::int32_t type = DamageTypeOf(m_attackRecord);
    const std::uint32_t slot = SlotOf(m_target);
    return (type == 1 || type == 2) && slot < 536 && GetActionWorld().GetArmyResistance(slot, 1) > 99;
}

bool CVeskCollideDamageNoMasterObj2Unit::IsElementMatch() const {
    const std::uint32_t element = U8(m_attackRecord, 186);
    const CPersonalFixData* row = PersonalRow(m_target);
    return element < 100 && row != nullptr && static_cast<std::int32_t>(element) == row->relatedFamilyId;
}

void CVeskCollideDamageNoMasterObj2Unit::StopAt(std::int32_t outcome, std::int32_t reaction, float distance) {
    m_outcome = outcome;
    m_reaction = reaction;
    m_knockbackDistance = distance;
    m_knockbackHeight = 0.0f;
}

// The first test that holds picks the outcome, so their order is the rule. Hits stopped before
// GuardB keep damage 0; the GuardB branch and the landed branch call CalcDamage and then read the
// HP to set m_result.
void CVeskCollideDamageNoMasterObj2Unit::Judge() {
    m_damage = 0;
    m_shownDamage = 0;
    // State bit 10 ignores the hit before the angles and the outcome are set, so those keep their
    // earlier values.
    if (m_target->GetStatusModule()->TestState(std::uint64_t{1} << 10)) {
        m_result = 1;
        return;
    }
    const SAttackRecordView* r = m_attackRecord;
    m_attackAngle = GetAttackAngle();
    m_relativeAngle = Wrap(GetRelativeAngle());
    m_attackerHeight = m_attacker->GetPositionModule()->GetPosition().y;
    m_poiseLevel = GetPoiseLevel();
    m_outcome = -1;
    // UpdateHitTransform writes four rotation cells and the position row, so the rest must start
    // as identity.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) m_hitTransform.m[row][col] = row == col ? 1.0f : 0.0f;
    m_popupHeightOffset = 0.0f;
    m_popupValue = 0.0f;
    m_conditionApplied = -1;
    m_critical = IsCritical();
    // A target with no HP left takes no damage but still gets a reaction, unless flag 23 lets the
    // hit be judged in full.
    if (Hp(m_target) <= 0 && !FlagA(r, 23)) {
        m_result = 1;
        m_outcome = 0;
        CalcReaction();
        return;
    }
    const std::uint32_t slot = SlotOf(m_target);
    // Drawn once and kept: IsGuarding and Evade read the results more than once, and
    // OnGuardOutcome must see the same rolls as this judgement.
    m_guardRoll = RandomChance(Bonus(m_target, 68));
    m_evadeRoll = RandomChance(slot < 536 ? GetActionWorld().GetArmyEvadeChance(slot) : 0);
    m_knockbackAngle = Wrap(m_attackAngle + kPi);
    m_result = 2;
    const float pushBack = static_cast<float>(U8(r, 21));
    if (IsSpecialBlock()) {
        StopAt(13, -1, pushBack);
    } else if (HasCondition(m_target, 33) && !HasCondition(m_target, 34)) {
        StopAt(14, -1, pushBack);
    } else if (GuardA()) {
        if (GuardReaction()) {
            StopAt(5, 13, 0.0f);
        } else {
            StopAt(10, 26, 0.0f);
        }
    } else if (m_critical && RandomChance(Bonus(m_target, 56))) {
        StopAt(17, -1, pushBack);
    } else if (ShrugOff()) {
        StopAt(12, 15, 0.0f);
    } else if (Evade()) {
        StopAt(11, -1, 0.0f);
    } else if (GuardB()) {
        if (FullResist()) {
            StopAt(15, -1, pushBack);
        } else if (GuardReaction()) {
            StopAt(5, 33, pushBack);
        } else if (HasCounterBonus()) {
            StopAt(6, NodeAttribute(m_targetAction, 55) ? -1 : 33, pushBack);
        } else {
            StopAt(9, 14, pushBack);
        }
        CalcDamage();
        if (!NodeAttribute(m_targetAction, 55)) ApplyConditions();
        OnDamageApplied();
        const bool down = Hp(m_target) <= 0;
        m_result = down ? 0 : 2;
        // A guard by the roll replaces whichever outcome was chosen above with 9 and no reaction.
        // The defeat is applied after it, so a target at 0 HP still ends with reaction 12.
        if (m_guardRoll) {
            m_reaction = -1;
            m_outcome = 9;
        }
        if (down) m_reaction = 12;
    } else {
        // Once resistance and a failed guard are ruled out, a critical outranks the part's rate:
        // on a part of rate 150 a critical is outcome 4, a plain hit 1. A rate of exactly 100 goes
        // on to the element test.
        const std::int32_t part = TouchedBodyPart(m_target, m_targetObject);
        const std::int32_t rate = BodyPartRate(m_target, part);
        if (FullResist()) {
            m_outcome = 15;
        } else if (GuardFailed()) {
            m_outcome = 8;
        } else if (m_critical) {
            m_outcome = 4;
        } else if (rate > 100) {
            m_outcome = 1;
        } else if (rate < 100) {
            m_outcome = 3;
        } else if (IsElementMatch()) {
            m_outcome = 2;
        } else {
            m_outcome = 0;
        }
        CalcDamage();
        ApplyConditions();
        // Read after both damage and conditions, so a loss in either step counts as the defeat.
        const bool down = Hp(m_target) <= 0;
        m_result = down ? 0 : 2;
        // A hit that did less than 1 damage falls back to outcome 0, so a critical for nothing is
        // not shown as one; 2, 7, 15 and 16 stay.
        if (m_damage < 1 && m_outcome != 2 && m_outcome != 7 && m_outcome != 15 && m_outcome != 16) m_outcome = 0;
        if (down) {
            CalcReaction();
        } else if (m_outcome != 15 && m_outcome != 16) {
            const bool mayReact = m_targetAction == nullptr || m_targetAction->AcceptsHitReaction();
            // A defeat reacts whatever the poise; a survivor at level 2 does not, and at level 1
            // it needs flag 60.
            if (mayReact && m_poiseLevel != 2 && (m_poiseLevel != 1 || FlagA(r, 60))) CalcReaction();
        }
        OnDamageApplied();
    }
    // Runs last so that it catches reactions set by StopAt as well as those from CalcReaction.
    if (PersonalRank(m_target) >= 3 && IsReaction1to5or20to23(m_reaction)) {
        m_reaction = 12;
        m_knockbackDistance = 0.0f;
        m_knockbackHeight = 0.0f;
    }
}

void CVeskCollideDamageNoMasterObj2Unit::RequestHitVibration() {
    // 0 asks for nothing, so outcomes 12 to 17 do not vibrate here.
    std::uint32_t kind = 0;
    if ((m_outcome >= 0 && m_outcome <= 5) || m_outcome == 7 || m_outcome == 8) {
        const std::uint32_t recordReaction = U16(m_attackRecord, NodeAttribute(m_targetAction, 2) ? 26 : 22);
        if (m_reaction <= 34) {
            kind = 5;
        } else if ((m_poiseLevel == 1 || m_poiseLevel == 2) && recordReaction <= 34) {
            kind = 3;
        }
    } else if (m_outcome == 6 || (m_outcome >= 9 && m_outcome <= 11)) {
        kind = 4;
    }
    if (kind != 0 && m_target->GetInputModule() != nullptr) m_target->GetInputModule()->RequestVibration(kind);
}

bool CVeskCollideDamageObj2Unit::IsCritical() {
    const SAttackRecordView* r = m_attackRecord;
    const float clock = m_masterAction != nullptr ? m_masterAction->GetActionTime() : 0.0f;
    const std::uint32_t from = U16(r, 90);
    const std::uint32_t to = U16(r, 92);
    // Words 90 and 92 are tenths of the action clock, so 25 means 2.5; 0xFFFF leaves that end of
    // the window open.
    if (from != 0xFFFF && clock < static_cast<float>(from) / 10.0f) return false;
    if (to != 0xFFFF && clock > static_cast<float>(to) / 10.0f) return false;
    const std::int32_t part = TouchedBodyPart(m_target, m_targetObject);
    const std::int32_t rate = BodyPartRate(m_target, part);
    // A touched part with a rate under 100 rules a critical out; 255 means no part and passes.
    if (part != 255 && rate < 100) return false;
    const bool weak = part != 255 && rate > 100;
    // The stored roll is read as it is, so repeated tests of one attack object share a number
    // while it stands; flag 61 draws a new one for this hit.
    std::int32_t roll = m_attackerAction != nullptr ? m_attackerAction->m_criticalRoll : 0;
    if (FlagA(r, 61)) roll = static_cast<std::int32_t>(RandomInt(10000));
    const std::uint32_t attacker = SlotOf(m_master);
    const std::uint32_t target = SlotOf(m_target);
    if (attacker >= 536 || target >= 536) return false;
    const std::int32_t divisor = m_attackerAction != nullptr ? m_attackerAction->GetCriticalRate() : 0;
    const float extra = m_targetAction != nullptr ? static_cast<float>(m_targetAction->GetNodeValue()) / 100.0f : 0.0f;
    return GetActionWorld().CriticalTest(attacker, target, roll, divisor, extra, weak);
}

bool CVeskCollideDamageObj2Unit::IsSpecialBlock() {
    const std::int32_t master = ActorId(m_master);
    // The skill the attack was made from is named by its own record.
    return IsUnitIndex(master) && CanUnitCounterAttack(master, m_attackRecord, m_attackRecord);
}

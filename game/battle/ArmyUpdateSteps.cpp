// The parts of a unit's step that its bonuses and its surroundings drive: the personal
// abilities, the conditions granted by bonuses, HP state and aura, the idle counters
// and the re-engage check that lets a far unit go back to a cheaper state.
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/ActorQueries.h"
#include "game/action/core/UnitQueries.h"
#include "game/battle/AlgArmy.h"
#include "game/battle/ArmyConditionMgr.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattleServices.h"
#include "game/battle/PlayerManager.h"
#include "game/battle/UnitRuleWords.h"
#include "game/battle/UnitTypes.h"
#include "game/data/BonusValues.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/PersonalData.h"

namespace {

constexpr std::uint64_t StepBit(std::uint32_t n) { return 1ull << n; }

// Unit and table must agree: an actor index that the table gives to another slot counts as no
// entry.
bool HasActorEntry(const CBattle& world, const CArmy& army) {
    const std::int32_t actor = army.GetActorId();
    return actor >= 0 && actor < 316 && world.GetActorArmySlot(static_cast<std::uint32_t>(actor)) == army.GetSlot();
}

// The HUD's HP state: 2 danger, 1 warning, 0 neither; limits clamped as the HUD does.
std::int32_t HudHpState(const CArmy& army) {
    // Words are percentages, held to 0..1: 25 becomes 0.25, 130 becomes 1.
    auto ratioLimit = [](std::int32_t word) {
        const float r = static_cast<float>(word) / 100.0f;
        return r < 0.0f ? 0.0f : (r > 1.0f ? 1.0f : r);
    };
    auto hpLimit = [](std::int32_t word) { return word < 0 ? 0 : (word > 999999 ? 999999 : word); };
    const float ratio = army.GetHpRatio();
    const std::int32_t hp = army.GetHp();
    // Either the ratio or the plain HP limit is enough, and danger is tested first. With limits of
    // 20 percent and 100 HP, a unit at 150 of 1000 is in danger by its ratio of 0.15.
    if (ratio <= 0.0f || ratio <= ratioLimit(UnitRuleWord(3, 1)) || hp <= hpLimit(UnitRuleWord(3, 3))) return 2;
    if (ratio <= ratioLimit(UnitRuleWord(3, 0)) || hp <= hpLimit(UnitRuleWord(3, 2))) return 1;
    return 0;
}

// Callers ask on every step while their rule holds, so the check keeps a condition from being
// requested again while the unit has it. The request carries no source.
void AddMissingCondition(CArmyConditionMgr& conditions, CArmy* army, std::int32_t id) {
    if (conditions.HasConditionId(army, id)) return;
    ConditionRequest request;
    request.conditionId = id;
    (void)conditions.AddCondition(army, request, nullptr, nullptr);
}

// Personal ids run from 0 to 149. A null type yields 0xFFFFFFFF, which fails the range test, so
// the result is null as for an unknown id.
const CPersonalData* PersonalRecordOf(const CUnitType* type) {
    const CAllPersonalData* personals = CAllPersonalData::GetInstance();
    const std::uint32_t id = type != nullptr ? type->GetPersonalId() : 0xFFFFFFFFu;
    return personals != nullptr && id < 150 ? personals->GetById(static_cast<std::int32_t>(id)) : nullptr;
}

} // namespace

// Sets the interval and timer 7 together, since UpdateBonusConditions restarts that timer from
// m_auraInterval. The interval is cleared first, so a unit without bonus 26 is left with 0.
void CArmy::StartAura() {
    m_auraInterval = 0.0f;
    const CBonusValues* bonuses = GetBonusValues();
    const std::int32_t kind = bonuses != nullptr ? bonuses->GetInt(26) : 0;
    if (kind == 0) return;
    // Kinds 1 to 3 have words of their own; any other kind but 0 shares word 20. The value is in
    // tenths of a second, so 35 gives 3.5 seconds.
    const std::uint32_t word = kind == 1 ? 17 : (kind == 2 ? 18 : (kind == 3 ? 19 : 20));
    const float seconds = static_cast<float>(UnitRuleWord(61, word)) / 10.0f;
    // A zero or negative time starts no timer, because a restart at 0 would let the aura fire over
    // and over.
    if (!(seconds > 0.0f)) return;
    m_auraInterval = seconds;
    m_timers[7].Start(seconds);
}

// Asks the battle services for the state of each ability entry and makes the unit match it. Ids
// below 200 are conditions, added or removed; the others are unit switches, set on or off. Update
// calls this even while battle flag 20 holds.
void CArmy::UpdatePersonalAbilities() {
    const CPersonalData* personal = PersonalRecordOf(m_unitType);
    if (personal == nullptr) return;
    IBattleServices& services = GetBattleServices();
    CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance();
    for (std::int32_t i = 0; i < personal->switches.GetCount(); ++i) {
        const CSwitchData* entry = personal->switches.GetByIndex(i);
        // An entry that waits on the unit's pair has no answer until pairs are asked.
        if (entry == nullptr || (entry->kind & 0x10u) != 0) continue;
        const std::int32_t state = services.EvaluateSwitchRule(m_slot, *entry);
        // Any answer but 0 or 1 leaves the condition or switch as it was.
        if (state != 0 && state != 1) continue;
        if (entry->id < 200) {
            // Without a condition manager only the condition entries are passed over; switches are
            // still set.
            if (conditions == nullptr) continue;
            if (state == 1)
                AddMissingCondition(*conditions, this, entry->id);
            else if (conditions->HasConditionId(this, entry->id))
                (void)conditions->RemoveConditionsById(this, entry->id);
        } else {
            services.SetUnitSwitch(m_slot, entry->id, state == 1);
        }
    }
    // Called once after the loop, when all the switches of this step have been set.
    services.RefreshUnitSwitches(m_slot);
}

void CArmy::UpdateBonusConditions() {
    const CBonusValues* bonuses = GetBonusValues();
    CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance();
    CBattle* world = CBattle::GetInstance();
    if (bonuses == nullptr || conditions == nullptr || world == nullptr) return;
    if (bonuses->Has(97)) AddMissingCondition(*conditions, this, 137);
    const std::int32_t hpState = HudHpState(*this);
    // Each pair is a bonus id and the condition it grants while HP is in danger. State 1 removes
    // the condition just as 0 does. Without the bonus the pair is skipped and the condition is not
    // touched.
    static constexpr std::int32_t kHpStatePairs[4][2] = {{49, 63}, {50, 64}, {48, 65}, {47, 66}};
    for (const auto& pair : kHpStatePairs) {
        if (!bonuses->Has(pair[0])) continue;
        if (hpState == 2)
            AddMissingCondition(*conditions, this, pair[1]);
        else if (conditions->HasConditionId(this, pair[1]))
            (void)conditions->RemoveConditionsById(this, pair[1]);
    }
    const auto* type = dynamic_cast<const CBattleUnitType*>(m_unitType);
    // A type that is not a battle unit type gives -1, which matches none of the weapon tests
    // below.
    const std::int32_t weapon = type != nullptr ? type->GetWeaponValue() : -1;
    if (weapon == 5 && m_activationCount >= UnitRuleWord(2, 228)) AddMissingCondition(*conditions, this, 92);
    // The aura fires each time timer 7 runs out and starts it again at once. It gives condition 74
    // to units of the other side within reach, with this unit as the source.
    if (m_timers[7].HasElapsed()) {
        m_timers[7].Start(m_auraInterval);
        // Side 0 looks at side 1; any other side looks at side 0.
        const std::uint32_t other = m_side == 0 ? 1u : 0u;
        const float reach = static_cast<float>(UnitRuleWord(61, 21));
        std::uint32_t near[CUnitGrid::kSlots];
        const std::uint32_t count = world->GetUnitGrid().CollectUnits(other, m_position, reach, near, CUnitGrid::kSlots);
        for (std::uint32_t i = 0; i < count; ++i) {
            CArmy* target = world->GetArmyOrNull(near[i]);
            // Bit 22 is one of the death motion states of UpdateDeathMotionStates, so units in it
            // are passed over along with blocked ones and those without an actor.
            if (target == nullptr || !target->IsActive() || !target->IsOnSide() || (target->GetFlags() & (kBlockingMask | StepBit(22))) != 0 ||
                !HasActorEntry(*world, *target))
                continue;
            const float dx = target->GetPosition().x - m_position.x, dz = target->GetPosition().z - m_position.z;
            // The grid's candidates are held to the exact circle on the ground: at a reach of 500,
            // offsets of 400 and 400 are out, since 320000 exceeds 250000.
            if (dx * dx + dz * dz > reach * reach) continue;
            ConditionRequest request;
            request.conditionId = 74;
            request.source = this;
            (void)conditions->AddCondition(target, request, nullptr, nullptr);
            if (CAlgManager* ai = CAlgManager::GetInstance()) ai->NotifyAura(target->GetSlot(), m_slot);
        }
    }
    if (weapon == 2 && m_activationCount >= UnitRuleWord(2, 231)) {
        // Condition 153 comes only along with a new 145. The test has to precede the line that
        // adds 145, or 153 would never be granted.
        if (!conditions->HasConditionId(this, 145)) AddMissingCondition(*conditions, this, 153);
        AddMissingCondition(*conditions, this, 145);
    }
}

// Counts two idle times in frames, the second only while bit 31 is set. Passing either limit calls
// ResetIdle; a time stop holds both counts.
void CArmy::UpdateIdleCounters(std::uint32_t step) {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    if (env != nullptr && (env->GetFlags() & CBattleEnv::kTimeStopMask) != 0) return;
    m_idle[0] = CountUpFrames(m_idle[0], step);
    if ((GetFlags() & StepBit(31)) != 0) m_idle[1] = CountUpFrames(m_idle[1], step);
    std::int32_t limitA = UnitRuleWord(2, 125);
    std::int32_t limitB = UnitRuleWord(2, 126);
    // Idling grants its conditions longer to a unit that learned to wait.
    const CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance();
    // Both the condition and skill 135 are needed, and the skill is looked up by actor, so the
    // index must be valid first. With a limit of 300 and an extra of 120, the reset comes above
    // 420.
    if (m_actorId >= 0 && m_actorId < 316 && conditions != nullptr && conditions->HasConditionId(this, 92) &&
        GetActionWorld().IsSkillLearnedByActor(135, static_cast<std::uint32_t>(m_actorId))) {
        limitA += UnitRuleWord(2, 314);
        limitB += UnitRuleWord(2, 314);
    }
    if (m_idle[0] > limitA || m_idle[1] > limitB) ResetIdle(false);
}

// Bit 54 marks a unit that is far from the player while many units have actors. It stands for a
// limited time, and it falls early when any of the tests fails.
void CArmy::UpdateReengage(std::uint32_t step) {
    CBattle* world = CBattle::GetInstance();
    if (world == nullptr) return;
    // A negative word counts as 0, and no count is below that, so this early way out is then not
    // taken.
    if (world->GetActorUnitCount() < static_cast<std::uint32_t>(UnitRuleWord(61, 15) < 0 ? 0 : UnitRuleWord(61, 15))) {
        m_reengageTimer = 0;
        ClearFlags(StepBit(54));
        return;
    }
    if ((GetFlags() & StepBit(54)) != 0) {
        m_reengageTimer = CountUpFrames(m_reengageTimer, step);
        // Past the limit the bit is dropped and the method leaves at once. A later call that still
        // finds the unit far sets it again with a fresh timer.
        if (UnitRuleWord(61, 14) < m_reengageTimer) {
            ClearFlags(StepBit(54));
            return;
        }
    }
    const CBattleEnv* env = CBattleEnv::GetInstance();
    // From here each test can only turn the answer to false, and the later lookups are skipped
    // once it is.
    bool far = env != nullptr && !env->IsBattleFlagSet(19) && !env->IsBattleFlagSet(20) && env->GetSetup().scenarioWord30 != 0;
    far = far && IsUnitTimerRunningLong(m_actorId);
    const CAlgManager* ai = CAlgManager::GetInstance();
    const CAlgArmy* record = ai != nullptr ? ai->GetArmy(m_slot) : nullptr;
    // A unit without an AI record passes this test; only a record with one of the three flags
    // stops it.
    far = far && (record == nullptr || (record->GetFlags() & (0x4u | 0x40000u | 0x80000u)) == 0) && (GetFlags() & StepBit(55)) == 0;
    if (far) {
        const CPlayerManager* players = CPlayerManager::GetInstance();
        const CArmy* player = players != nullptr ? world->GetArmyOrNull(players->GetPlayerArmy(0, 0)) : nullptr;
        const std::int32_t playerActor = player != nullptr ? player->GetActorId() : -1;
        // The player's actor position is preferred, then the army's own. With no player the unit's
        // own position merely stands in, and the null test below gives false.
        const Vector4 at = playerActor >= 0 && playerActor < 316 && GetActorById(playerActor) != nullptr ? GetActorPosition(playerActor)
                           : player != nullptr ? player->GetPosition()
                                               : m_position;
        const float dx = at.x - m_position.x, dz = at.z - m_position.z;
        const float limit = static_cast<float>(UnitRuleWord(61, 13));
        far = player != nullptr && dx * dx + dz * dz > limit * limit;
    }
    if (!far) {
        ClearFlags(StepBit(54));
        return;
    }
    // The timer is zeroed only when the bit is newly set. Zeroing it on each far step would keep
    // the limit from being reached.
    if ((GetFlags() & StepBit(54)) == 0) {
        SetFlags(StepBit(54));
        m_reengageTimer = 0;
    }
}

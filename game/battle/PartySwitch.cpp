// The party's control hand-over as far as a unit's death asks for it: who may take the
// control next, and the one switch request the battle's step carries out.
#include "game/action/core/ActorLookup.h"
#include "game/battle/ArmyConditionMgr.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattleServices.h"
#include "game/battle/ChangeUnitCtrl.h"
#include "game/battle/ai/manager/AlgManager.h"
#include "game/battle/PlayerManager.h"
#include "game/data/UnitType.h"
#include "source/system/PadManager.h"

namespace {

// One of these bits in the environment flags is enough to refuse a switch.
constexpr std::uint64_t kSwitchBlockingFlags = 0x1C00000ull | 0x18017800D80000ull | 0x80000ull;

// An actor index names a unit's actor while the actor stands; a unit without one passes.
bool IsSwitchActorAlive(const CArmy& army) {
    const std::int32_t actor = army.GetActorId();
    return actor < 0 || actor >= 316 || GetActorById(actor) != nullptr;
}

constexpr std::int32_t kControlMarkCondition = 106;
constexpr std::uint32_t kSwitchButton = 1u << 16;

// The party index that player 0 controls, or -1 without the unit-type table. The table may hold
// other values, so callers check the range before indexing the party slots.
std::int32_t ControlledPartyIndex() {
    const CUnitTypeManager* types = CUnitTypeManager::GetInstance();
    return types != nullptr ? types->GetControlledPartySlot(0) : -1;
}

} // namespace

// Checked when a request is made and again when it is carried out, since the battle can change in
// between. Without a battle environment the scenario and flag tests are skipped, while the party
// tests still apply.
bool CBattle::CanRequestPartySwitch() const {
    if (const CBattleEnv* env = CBattleEnv::GetInstance()) {
        if (env->GetSetup().scenarioWord30 == 0 || (env->GetFlags() & kSwitchBlockingFlags) != 0) return false;
    }
    std::uint32_t members = 0;
    // This counts filled party slots, not living members. A party whose other members have fallen
    // still passes here, and it is FindNextSwitchablePartyMember that finds nobody.
    for (const std::uint32_t slot : m_partySlots) members += slot < kArmyCount ? 1u : 0u;
    if (members < 2) return false;
    const std::int32_t controlled = ControlledPartyIndex();
    if (controlled < 0 || controlled >= static_cast<std::int32_t>(kPartySize)) return false;
    const std::uint32_t slot = m_partySlots[controlled];
    if (slot >= kArmyCount) return false;
    const CArmy& army = m_armies[slot];
    if (!army.IsActive() || !army.IsOnSide() || !IsSwitchActorAlive(army)) return false;
    return (army.GetFlags() & (1ull << 47)) == 0;
}

// Walks the party indices in a ring, starting after the controlled one and stopping before coming
// back to it. Control at index 1 tries 2 first and 0 last. Without a valid controlled index the
// walk counts from 0, so index 0 itself is not tried.
std::int32_t CBattle::FindNextSwitchablePartyMember() const {
    const std::int32_t controlled = ControlledPartyIndex();
    const std::int32_t from = controlled >= 0 && controlled < static_cast<std::int32_t>(kPartySize) ? controlled : 0;
    for (std::int32_t step = 1; step < static_cast<std::int32_t>(kPartySize); ++step) {
        const std::int32_t index = (from + step) % static_cast<std::int32_t>(kPartySize);
        const std::uint32_t slot = m_partySlots[index];
        if (slot >= kArmyCount) continue;
        const CArmy& army = m_armies[slot];
        if (army.IsAlive() && army.IsOnSide() && (army.GetFlags2() & (1u << 15)) == 0 && IsSwitchActorAlive(army))
            return index;
    }
    return -1;
}

// Source and target are party indices, not army slots. A pending request is never overwritten: the
// second caller gets false. The indices are stored as given, and ExecutePartySwitch looks up their
// units.
bool CBattle::RequestPartySwitch(std::uint32_t source, std::uint32_t target, std::uint8_t option) {
    if (IsPartySwitchPending() || !CanRequestPartySwitch()) return false;
    m_partySwitch.source = static_cast<std::int32_t>(source);
    m_partySwitch.target = static_cast<std::int32_t>(target);
    m_partySwitch.option = option;
    return true;
}

// A false return comes before anything has changed, so the caller can simply try again. Once the
// controlled party slot may have been written, the result is true, even if the later steps do not
// apply.
bool CBattle::ExecutePartySwitch() {
    if (!CanRequestPartySwitch()) return false;
    CArmy* source = GetPartyArmy(static_cast<std::uint32_t>(m_partySwitch.source));
    CArmy* target = GetPartyArmy(static_cast<std::uint32_t>(m_partySwitch.target));
    if (source == nullptr || target == nullptr || !source->IsActive() || !source->IsOnSide() || !target->IsAlive()) return false;
    CUnitTypeManager* types = CUnitTypeManager::GetInstance();
    // The player is looked up through the source unit, so this must come before the table is
    // pointed at the target's party slot.
    const std::int32_t player = types != nullptr ? types->GetControllingPlayerIndex(source->GetKey()) : -1;
    const std::uint8_t partySlot = target->GetKey().partySlot;
    if (types != nullptr && player >= 0 && partySlot < kPartySize)
        types->SetControlledPartySlot(static_cast<std::uint32_t>(player), partySlot);
    CPlayerManager* players = CPlayerManager::GetInstance();
    // Asked after the table write above, so that the lookup for the target sees the new control.
    const std::int32_t owner = types != nullptr ? types->GetControllingPlayerIndex(target->GetKey()) : -1;
    CBattlePlayer* record = players != nullptr && owner >= 0 ? players->GetPlayer(static_cast<std::uint32_t>(owner)) : nullptr;
    // Without a seat that takes part there is no record, actor or AI to hand over. The table
    // change stands and the request counts as done.
    if (record == nullptr || !record->TakesPart()) return true;
    record->SwitchToUnit(target->GetSlot());
    // The commander role goes with the control.
    if ((source->GetFlags2() & 1u) != 0 && (target->GetFlags2() & 1u) == 0) {
        if (S_BATTLE_SIDE* side = GetSide(static_cast<std::uint32_t>(source->GetSide()))) {
            target->SetFlags2(1u);
            (void)side->AddKeyUnit(target->GetSlot());
            source->ClearFlags2(1u);
            (void)side->RemoveKeyUnit(source->GetSlot());
        }
    }
    // The target appears where the source stood and faces the same way, so play continues from the
    // same spot.
    target->ApplyMove(source->GetPosition());
    target->SetDirection(source->GetDirection());
    // Only a target without an actor needs one. The call names the player and not the unit, so it
    // follows SwitchToUnit, which has already given the record its new unit.
    if (!target->IsActorBacked()) {
        if (CChangeUnitCtrl* actors = CChangeUnitCtrl::GetInstance()) actors->AttachActorForPlayer(static_cast<std::uint32_t>(owner));
    }
    GetBattleServices().PlaySE(29);
    // The AI follows the control: the attacker allowances and orders of the two units,
    // and the foes that followed the old unit.
    if (CAlgManager* ai = GetAlgManager()) {
        ai->SwapControlledUnit(source->GetSlot(), target->GetSlot());
        ai->RedirectFollowers(source->GetSlot(), target->GetSlot());
    }
    if (CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance()) {
        (void)conditions->RemoveConditionsById(source, kControlMarkCondition);
        // The mark is taken off the source before it is added to the target, so it passes from one
        // unit to the other.
        ConditionRequest mark;
        mark.conditionId = kControlMarkCondition;
        (void)conditions->AddCondition(target, mark, nullptr, nullptr);
    }
    return true;
}

// Runs the whole hand-over for one step: it may post a request and then tries to carry out
// whatever is pending. A switch is wanted when pad 0 presses the button or, in scenario 190 only,
// when the controlled unit has flag bit 5 set.
void CBattle::AutoSwitchParty() {
    const CPadManager* pads = CPadManager::Instance();
    bool wanted = pads != nullptr && (pads->GetPressed(0) & kSwitchButton) != 0;
    const CBattleEnv* env = CBattleEnv::GetInstance();
    if (!wanted && env != nullptr && env->GetScenarioId() == 190) {
        const CArmy* controlled = GetArmyOrNull(GetControlledUnitSlot());
        wanted = controlled != nullptr && controlled->IsActive() && controlled->IsOnSide() && (controlled->GetFlags() & (1ull << 5)) != 0;
    }
    // Environment bit 8 holds back new requests only. One that is already pending is still tried
    // below.
    if (wanted && CanRequestPartySwitch() && (GetBattleEnvFlags() & (1ull << 8)) == 0) {
        const std::int32_t next = FindNextSwitchablePartyMember();
        if (next >= 0 && next < static_cast<std::int32_t>(kPartySize))
            (void)RequestPartySwitch(static_cast<std::uint32_t>(ControlledPartyIndex()), static_cast<std::uint32_t>(next), 0);
    }
    // A failed execution keeps the request for the next step.
    if (IsPartySwitchPending() && ExecutePartySwitch()) ClearPartySwitch();
}

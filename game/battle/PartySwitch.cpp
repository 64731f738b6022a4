// The party's control hand-over as far as a unit's death asks for it: who may take the
// control next, and the one switch request the battle's step carries out.
#include "game/action/core/ActorLookup.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/data/UnitType.h"

namespace {

constexpr std::uint64_t kSwitchBlockingFlags = 0x1C00000ull | 0x18017800D80000ull | 0x80000ull;

// An actor index names a unit's actor while the actor stands; a unit without one passes.
bool IsSwitchActorAlive(const CArmy& army) {
    const std::int32_t actor = army.GetActorId();
    return actor < 0 || actor >= 316 || GetActorById(actor) != nullptr;
}

std::int32_t ControlledPartyIndex() {
    const CUnitTypeManager* types = CUnitTypeManager::GetInstance();
    return types != nullptr ? types->GetControlledPartySlot(0) : -1;
}

} // namespace

bool CBattle::CanRequestPartySwitch() const {
    if (const CBattleEnv* env = CBattleEnv::GetInstance()) {
        if (env->GetSetup().scenarioWord30 == 0 || (env->GetFlags() & kSwitchBlockingFlags) != 0) return false;
    }
    std::uint32_t members = 0;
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

bool CBattle::RequestPartySwitch(std::uint32_t source, std::uint32_t target, std::uint8_t option) {
    if (IsPartySwitchPending() || !CanRequestPartySwitch()) return false;
    m_partySwitch.source = static_cast<std::int32_t>(source);
    m_partySwitch.target = static_cast<std::int32_t>(target);
    m_partySwitch.option = option;
    return true;
}

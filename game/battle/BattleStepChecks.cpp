// The battle step's checks around the unit updates: the party's contact with the other
// side, the stuck units, and scenario 190's watch over area 7.
#include "game/battle/ArmySpawn.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleAiSeams.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattleServices.h"
#include "game/battle/PlayerManager.h"
#include "game/data/GameParameterBlocks.h"
#include "game/sound/SituVoiceManager.h"
#include "game/sound/VoicePlay.h"

#include <cmath>

namespace {

std::int32_t StepParam(std::uint32_t block, std::uint32_t word) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    return blocks != nullptr ? blocks->Get(block, word) : 0;
}

// The two monsters whose presence anywhere on the field counts as contact.
bool IsEverywhereMonster(const CArmy& unit) {
    return unit.IsMonster() && (unit.GetKey().id == 140 || unit.GetKey().id == 143);
}

} // namespace

void CBattle::CheckContact() {
    const CPlayerManager* players = CPlayerManager::GetInstance();
    const std::int32_t side = players != nullptr ? players->GetSideIndex(0) : -1;
    if ((GetBattleEnvFlags() & (1ull << 6)) != 0 || side < 0 || side > 1) return;
    const float reach = static_cast<float>(StepParam(1, 5));
    const S_BATTLE_SIDE& others = m_sides[side == 0 ? 1 : 0];
    const std::uint32_t members = m_partyCount < kPartySize ? m_partyCount : kPartySize;
    for (std::uint32_t p = 0; p < members; ++p) {
        const CArmy* member = GetArmyOrNull(m_partySlots[p]);
        if (member == nullptr || !member->IsAlive()) continue;
        for (std::int32_t i = 0; i < others.units.GetCount(); ++i) {
            const CArmy* other = GetArmyOrNull(others.units.Get(i));
            if (other == nullptr || !other->IsAlive()) continue;
            const float dx = other->GetPosition().x - member->GetPosition().x;
            const float dz = other->GetPosition().z - member->GetPosition().z;
            const float distance = IsEverywhereMonster(*other) ? 0.0f : std::sqrt(dx * dx + dz * dz);
            if (distance > reach) continue;
            m_contact = 1;
            if (m_firstContact != 0) return;
            // The first contact is spoken only into silence; until then it stays unspoken.
            if (GetBattleServices().IsPopupDialogShown() || IsAnyVoicePlaying() || IsAnyVoiceChannelBusy()) return;
            if (CSituVoiceManager* voices = CSituVoiceManager::GetInstance()) voices->RequestRandomSideSituationVoice(13, 14);
            m_firstContact = 1;
            return;
        }
    }
    m_contact = 0;
}

void CBattle::UpdateStuckUnits() {
    // A full list is left alone: four stuck at once is the owner's to sort out.
    const std::int32_t count = m_stuckUnits.GetCount();
    if (count >= 1 && count < kStuckUnits) {
        const std::int32_t wait = StepParam(1, 6);
        for (std::int32_t i = 0; i < count; ++i) {
            CArmy* unit = GetArmyOrNull(m_stuckUnits.Get(i));
            if (unit == nullptr || (unit->GetFlags() & (1ull << 7)) != 0) continue;
            unit->SetFlags(1ull << 7);
            if (IsUnitAiActive(unit->GetSlot())) ResetStuckUnitAi(unit->GetSlot(), wait);
        }
    }
    m_outsideEnemies = 0;
    for (std::int32_t i = 0; i < m_allUnits.GetCount(); ++i) {
        const CArmy* unit = GetArmyOrNull(m_allUnits.Get(i));
        if (unit == nullptr || !unit->IsActive() || !unit->IsOnSide() || !unit->IsEnemyMonster()) continue;
        const S_BATTLE_AREA* area = GetArea(unit->GetAreaIndex());
        if (area == nullptr || area->kind != 1) ++m_outsideEnemies;
    }
}

void CBattle::UpdateScenario190() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    if (env == nullptr || env->GetScenarioId() != 190) return;
    const CPlayerManager* players = CPlayerManager::GetInstance();
    const CArmy* player = players != nullptr ? GetArmyOrNull(players->GetPlayerArmy(0, 0)) : nullptr;
    if (player == nullptr) return;
    const bool inArea7 = player->GetAreaIndex() == 7;
    const S_BATTLE_SIDE& enemies = m_sides[1];
    for (std::int32_t i = 0; i < enemies.units.GetCount(); ++i) {
        const CArmy* unit = GetArmyOrNull(enemies.units.Get(i));
        if (unit == nullptr || !unit->IsActive() || unit->GetSide() != 1) continue;
        const std::uint32_t slot = unit->GetSlot();
        if (!IsUnitAiActive(slot) || TestUnitAiFlag(slot, 19)) continue;
        SetUnitAiFlag(slot, 22, inArea7);
    }
}

void CBattle::FreezeNonPlayerUnits() {
    for (std::int32_t i = 0; i < m_allUnits.GetCount(); ++i) {
        CArmy* unit = GetArmyOrNull(m_allUnits.Get(i));
        if (unit != nullptr && unit->IsActive() && unit->IsOnSide() && !unit->IsPlayerControlled()) unit->SetFlags(0x6000ull);
    }
}

// The party's regrouping around the controlled unit (a point of 31 or less) is the
// party placement's, which is not there yet: the units only go again.
void CBattle::UnfreezeNonPlayerUnits(std::uint32_t point, const Vector4* position) {
    for (std::int32_t i = 0; i < m_allUnits.GetCount(); ++i) {
        CArmy* unit = GetArmyOrNull(m_allUnits.Get(i));
        if (unit != nullptr && unit->IsActive() && unit->IsOnSide() && !unit->IsPlayerControlled()) unit->ClearFlags(0x6000ull);
    }
    if (point > 31) return;
    // The party gathers again around the controlled unit where it came back.
    const CPlayerManager* players = CPlayerManager::GetInstance();
    const CArmy* player = players != nullptr ? GetArmyOrNull(players->GetPlayerArmy(0, 0)) : nullptr;
    if (player != nullptr) RegroupParty(position != nullptr ? *position : player->GetPosition(), player->GetDirection(), false);
}

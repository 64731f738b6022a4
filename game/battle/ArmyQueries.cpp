// A battle unit's plain queries for the actors, the AI and the battle events.
#include "game/battle/ArmyConditionMgr.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattleServices.h"
#include "game/battle/PlayerManager.h"
#include "game/data/BattleFixData.h"
#include "game/data/BonusValues.h"
#include "game/data/GameParameterBlocks.h"

#include <cmath>

namespace {

// The battle-entry record the unit was placed by, while its state is at most 2.
const CBattleEntryFixData* PlacementEntryOf(std::int32_t record) {
    const CAllBattleEntryFixData* entries = CAllBattleEntryFixData::GetInstance();
    if (entries == nullptr || record < 0 || record >= 3000) return nullptr;
    const CBattleEntryFixData* entry = entries->GetById(record);
    // A negative stance still passes here, so GetRoleClass tests for it itself.
    return entry != nullptr && entry->stance <= 2 ? entry : nullptr;
}

} // namespace

// The first rule that fits decides: the flag, then the fixed ids, then the placement entry. A
// monster with id 54 and flag bit 8 set is therefore class 1, not 0. The result is -1 for units
// that are not monsters and for monsters without a usable entry.
std::int32_t CArmy::GetRoleClass() const {
    if (!IsMonster()) return -1;
    if ((m_flags2 & (1u << 8)) != 0) return 1;
    const std::int16_t id = static_cast<std::int16_t>(m_key.id);
    if (id == 24 || id == 44) return 1;
    if (id == 54) return 0;
    // The entry's AI stance is the class it is counted under.
    const CBattleEntryFixData* entry = PlacementEntryOf(m_placementRecord);
    return entry != nullptr && entry->stance >= 0 ? entry->stance : -1;
}

// An entry whose stance is above 2 counts as missing, so its mode is not reported and the answer
// is 0.
std::int32_t CArmy::GetPlacementByte9() const {
    const CBattleEntryFixData* entry = PlacementEntryOf(m_placementRecord);
    return entry != nullptr ? entry->mode : 0;
}

// The product is formed in 64 bits and then held to 0..100: a bonus of 30 under a condition value
// of 4 makes 120 and returns 100.
std::int32_t CArmy::GetConditionScaledBonus70() const {
    const CBonusValues* bonuses = GetBonusValues();
    std::int64_t value = bonuses != nullptr ? bonuses->GetInt(70) : 0;
    const CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance();
    if (conditions != nullptr && conditions->HasCondition(this, 52)) value *= conditions->GetMaxConditionValue(this, 52);
    return static_cast<std::int32_t>(value < 0 ? 0 : (value > 100 ? 100 : value));
}

float CArmy::GetFollowHeight(const Vector4& position) const {
    // While timer 0 runs, up to and including its third second, the unit keeps its present height
    // whatever the position asked about.
    if (m_timers[0].running && m_timers[0].elapsedSeconds <= 3.0f) return m_position.y;
    const IBattleServices& services = GetBattleServices();
    const auto offset = static_cast<float>(m_heightOffset);
    float h = services.GetTerrainHeight(position.x, position.z) + offset;
    // In nav mode 2 a terrain height at or below the asked position is replaced by the unit's own
    // height.
    if (h <= position.y && m_navMode == 2) h = m_position.y;
    const float cell = services.GetAreaCellValue(position.x, position.z);
    // A cell value of 30000 or more is not used as a height; the ground query takes its place.
    const float g = (cell >= 30000.0f ? services.GetGroundHeightFromAbove(position.x, position.z) : cell) + offset;
    // The cell or ground height wins only when above the asked position. At y 10 with offset 2,
    // terrain 5 and cell 12, h is 7 and g is 14, so 14 is returned; with cell 6, g is 8 and the
    // result is 7, outside nav mode 2.
    return g > position.y ? g : h;
}

// The exclusions come first, so even a family unit answers false in slots 520..535 or when the
// scenario word is 0.
bool CArmy::IsSortedUnit() const {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    if ((m_slot >= 520 && m_slot <= 535) || env == nullptr || env->GetSetup().scenarioWord30 == 0 || IsArms()) return false;
    if (IsFamily()) return true;
    return IsMonster() && static_cast<std::int16_t>(m_key.id) != 144;
}

bool CArmy::IsPlainPlayerSideUnit() const {
    if ((m_flags2 & ((1u << 0) | (1u << 3))) != 0 || IsPartyMember() || IsArms() || IsAllyMonster() || m_linkedGimmick >= 0)
        return false;
    const CBattle* world = CBattle::GetInstance();
    const S_BATTLE_SIDE* side = world != nullptr && IsOnSide() ? world->GetSide(static_cast<std::uint32_t>(m_side)) : nullptr;
    // A unit without a side, or asked about without a battle, counts as plain; a known side must
    // be the player's.
    return side == nullptr || side->IsPlayerSide();
}

bool CArmy::IsSpecialFamilyOrArms() const {
    const std::int16_t id = static_cast<std::int16_t>(m_key.id);
    // Ids 34 and 47 count for family units alone, since a monster can carry the same number in its
    // key.
    return (IsFamily() && (id == 34 || id == 47)) || IsArms();
}

// The target must be a real area, 0..159, but a unit coming from outside the areas may enter any
// of them. Staying in the same area is allowed too.
bool CArmy::CanMoveBetweenAreas(std::uint32_t from, std::uint32_t to) const {
    if (to > 159) return false;
    const CBattle* world = CBattle::GetInstance();
    if (from >= 160 || from == to || world == nullptr) return true;
    const S_BATTLE_AREA* a = world->GetArea(from);
    const S_BATTLE_AREA* b = world->GetArea(to);
    // The kinds are compared only when both areas are valid; otherwise the move is allowed.
    if (!a->IsValid() || !b->IsValid()) return true;
    const S_BATTLE_SIDE* side = IsOnSide() ? world->GetSide(static_cast<std::uint32_t>(m_side)) : nullptr;
    // A player-side unit may not leave a kind 1 area for another kind. Other units, including
    // those on no side, may not go from a nonzero kind to kind 0. So a move from kind 1 to kind 0
    // is refused to both, and from kind 0 to kind 1 allowed to both.
    if (side != nullptr && side->IsPlayerSide()) return !(a->kind == 1 && b->kind != 1);
    return !(a->kind != 0 && b->kind == 0);
}

// Returns the first party member in party order that qualifies, not the nearest, or kNoSlot. The
// asking unit must be player controlled and revivals must be allowed.
std::uint32_t CArmy::FindRevivablePartyMember() const {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    const CPlayerManager* players = CPlayerManager::GetInstance();
    const CBattle* world = CBattle::GetInstance();
    if ((env != nullptr && env->IsBattleFlagSet(8)) || !IsPlayerControlled() || players == nullptr || world == nullptr ||
        players->GetRevivalsAllowed() <= 0)
        return kNoSlot;
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    // Without the parameter blocks both limits are 0, and just a member at the very same position
    // would pass.
    const float reach = blocks != nullptr ? static_cast<float>(blocks->Get(1, 8)) : 0.0f;
    const float rise = blocks != nullptr ? static_cast<float>(blocks->Get(1, 9)) : 0.0f;
    for (std::uint32_t party = 0; party < CBattle::kPartySize; ++party) {
        const CArmy* other = world->GetArmyOrNull(world->GetPartyUnitSlot(party));
        if (other == nullptr || other == this || !other->IsActive() || !other->IsOnSide() || (other->GetFlags() & (1ull << 5)) == 0)
            continue;
        const float dx = other->m_position.x - m_position.x;
        const float dz = other->m_position.z - m_position.z;
        // Ground distance and height are limited separately. With a reach of 200 and a rise of
        // 100, offsets of 120 and 160 are exactly on the border and pass, but a height difference
        // of 101 does not.
        if (dx * dx + dz * dz > reach * reach || std::fabs(other->m_position.y - m_position.y) > rise) continue;
        return other->GetSlot();
    }
    return kNoSlot;
}

/*
 * Looks up battle records by index for callers that hold no battle pointer. Each lookup reaches
 * the battle or the player manager through its singleton and gives null when that is gone. The
 * longer lookups chain the short ones, such as actor to army to linked army, and a failed link
 * ends in null. The filters and the stat clamp work on their arguments alone.
 */
#include "game/battle/BattleAccessors.h"

#include "game/battle/Battle.h"
#include "game/battle/PlayerManager.h"

#include <cmath>

S_BATTLE_AREA* GetBattleArea(std::uint32_t area) {
    CBattle* battle = CBattle::GetInstance();
    if (battle == nullptr) return nullptr;
    // An index past the end falls back to area 0, so a non-null answer does not prove that the
    // index was valid.
    return battle->GetArea(area < CBattle::kAreaCount ? area : 0);
}

CArmy* GetArmyByIndex(std::uint32_t slot) {
    CBattle* battle = CBattle::GetInstance();
    return battle != nullptr ? battle->GetArmyOrNull(slot) : nullptr;
}

CArmy* GetArmyOfUnit(std::uint32_t actor) {
    CBattle* battle = CBattle::GetInstance();
    return battle != nullptr ? battle->GetActorArmy(actor) : nullptr;
}

CBattleActorEntry* GetBattleActorEntry(std::uint32_t actor) {
    CBattle* battle = CBattle::GetInstance();
    return battle != nullptr ? battle->GetActorEntry(actor) : nullptr;
}

S_BATTLE_SIDE* GetBattleSide(std::uint32_t side) {
    CBattle* battle = CBattle::GetInstance();
    return battle != nullptr ? battle->GetSide(side) : nullptr;
}

S_SPAWN_POINT* GetBattleTable64Entry(std::uint32_t index) {
    CBattle* battle = CBattle::GetInstance();
    return battle != nullptr ? battle->GetSpawnPointRecord(index) : nullptr;
}

CBattlePlayer* GetBattlePlayer(std::uint32_t player) {
    CPlayerManager* players = CPlayerManager::GetInstance();
    return players != nullptr ? players->GetPlayer(player) : nullptr;
}

CBattlePlayer* GetFirstBattlePlayer() { return GetBattlePlayer(0); }

CArmy* GetPlayerArmy(std::uint32_t player) {
    const CPlayerManager* players = CPlayerManager::GetInstance();
    if (players == nullptr || player >= CPlayerManager::kPlayers) return nullptr;
    return GetArmyByIndex(players->GetPlayerArmy(player, 0));
}

CArmy* GetPlayer0Army() { return GetPlayerArmy(0); }

CArmy* GetLinkedArmyOfUnit(std::uint32_t actor) {
    const CArmy* unit = GetArmyOfUnit(actor);
    return unit != nullptr ? GetArmyByIndex(unit->GetLinkedArmySlot()) : nullptr;
}

float GetDirectionToPlayerArmy(std::uint32_t slot) {
    const CArmy* unit = GetArmyByIndex(slot);
    const CArmy* player = GetPlayer0Army();
    if (unit == nullptr || player == nullptr) return 0.0f;
    const Vector4& from = unit->GetPosition();
    const Vector4& to = player->GetPosition();
    const float dx = to.x - from.x, dz = to.z - from.z;
    // atan2(0, 0) would give 0 and turn the unit towards +z, so it keeps its own direction.
    // Elsewhere 0 means +z, and dx 3 with dz 0 gives about 1.571.
    if (dx == 0.0f && dz == 0.0f) return unit->GetDirection();
    return std::atan2(dx, dz);
}

bool ArmyFilterActive::operator()(const CArmy* unit) const {
    constexpr std::uint64_t kBlocking = 0xC062;
    // The null test has to come first, since the later tests read through the pointer.
    return unit != nullptr && unit->IsActive() && unit->IsOnSide() && (unit->GetFlags() & kBlocking) == 0;
}

bool ArmyFilterSide0::operator()(const CArmy* unit) const { return unit->GetSide() == 0; }

bool ArmyFilterSide1::operator()(const CArmy* unit) const { return unit->GetSide() == 1; }

std::int16_t AddStatClamped(std::int16_t stat, std::int32_t delta) {
    constexpr std::int32_t kMax = 9999;
    if (delta == 0) return stat;
    if (delta > 0) {
        // Comparing the room left before adding keeps a huge delta from overflowing: 9990 plus 20
        // has room for 9 only, so it gives 9999.
        if (kMax - stat < delta) return kMax;
        const std::int16_t sum = static_cast<std::int16_t>(stat + delta);
        return sum < 0 ? 0 : (sum > kMax ? static_cast<std::int16_t>(kMax) : sum);
    }
    const std::int32_t sum = stat + delta;
    if (sum < 0 || sum > stat) return 0;
    // A stat that began above the limit is brought down to it: 12000 less 500 is 11500, which
    // gives 9999.
    return static_cast<std::int16_t>(sum > kMax ? kMax : sum);
}

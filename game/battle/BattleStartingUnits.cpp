// The units a battle starts with and the points its field offers from the start: the
// scenario's placements, the party around its leader, the spawn and respawn points.
#include "engine/math/MathVector.h"
#include "game/battle/BattleSetting.h"
#include "game/battle/ArmySpawn.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattleServices.h"
#include "game/battle/PlayerManager.h"
#include "game/battle/SpawnWaves.h"
#include "game/data/BattleFixData.h"

namespace {

// Where members 1..3 stand from their leader before its turn; -60.000004 and 120.00001
// are the values the party has always been placed with, one step past -60 and 120.
constexpr float kPartyOffsets[4][2] = {{0.0f, 0.0f}, {-200.0f, -60.000004f}, {120.00001f, -80.0f}, {-100.0f, -100.0f}};

// Slots 4..9 are left out. Both the record's position in the table and its own unitSlot must pass
// this test.
bool IsStartingSlot(std::uint32_t slot) { return slot < 4 || (slot >= 10 && slot < 64); }

// The seat (0 or 1) that controls the party byte, or -1.
std::int32_t SeatOfPartyByte(std::uint8_t partyByte) {
    // Party bytes above 3, such as 255, belong to no seat. Should two seats control the same byte,
    // the lower seat is the answer.
    const CUnitTypeManager* types = CUnitTypeManager::GetInstance();
    if (types == nullptr || partyByte > 3) return -1;
    for (std::uint32_t seat = 0; seat < CUnitTypeManager::kPlayers; ++seat) {
        if (types->GetControlledPartySlot(seat) == partyByte) return static_cast<std::int32_t>(seat);
    }
    return -1;
}

// Does nothing for seat -1 or a missing player, so a failed seat lookup may be passed straight in.
// A side of 3 or more changes the unit slot but leaves the player's side as it was.
void GiveSeatUnit(std::int32_t seat, std::uint32_t slot, std::int32_t side) {
    CPlayerManager* players = CPlayerManager::GetInstance();
    CBattlePlayer* player = players != nullptr && seat >= 0 ? players->GetPlayer(static_cast<std::uint32_t>(seat)) : nullptr;
    if (player == nullptr) return;
    player->SetUnitSlot(slot);
    if (side < 3) player->SetSide(side);
}

} // namespace

// Runs at set-up and again on a retry, in a fixed order: single placements, squads, the party
// around the leader found among the placements, then the marking of allies. The marking walks
// m_allUnits, so it must stay last to see what the earlier passes added.
void CBattle::PlaceStartingUnits() {
    m_partyCount = 0;
    // kArmyCount is no valid slot and stands for "no leader yet".
    std::uint32_t leader = kArmyCount;
    for (std::uint32_t i = 0; i < 64; ++i) {
        const S_PLACEMENT_RECORD& record = m_objects.placements[i];
        // The id is tested as a signed 16-bit value, so 0xFFFF counts as -1 and the record is
        // skipped.
        if (!IsStartingSlot(i) || !IsStartingSlot(record.unitSlot) || record.key.kind == CUnitKey::kNone ||
            static_cast<std::int16_t>(record.key.id) < 0 || record.side < 0 || record.side > 1)
            continue;
        // The unit goes into slot i, the record's place in the table, not into record.unitSlot. A
        // result of kArmyCount or more means the spawn failed, and such a record cannot become the
        // leader.
        if (SpawnIntoSlot(i, record) >= kArmyCount) continue;
        const std::int32_t seat = SeatOfPartyByte(record.key.partySlot);
        // The first spawned record whose party byte a seat controls becomes the leader. If records
        // 0 and 12 both qualify, 0 leads and 12 stays on the field without being entered in the
        // party here.
        if (leader < kArmyCount || seat < 0) continue;
        leader = i;
        m_partySlots[0] = i;
        m_partyCount = 1;
        // The id limit keeps the write inside the range used for m_familySlots; other kinds of
        // unit get no entry.
        if (record.key.kind == CUnitKey::kFamilyMember && record.key.id < 100) m_familySlots[record.key.id] = i;
        GiveSeatUnit(seat, i, record.side);
        CPlayerManager* players = CPlayerManager::GetInstance();
        if (players != nullptr) (void)players->GetPlayer(static_cast<std::uint32_t>(seat))->AttachUnit(i);
    }
    for (std::uint32_t squad = 0; squad < 32; ++squad) {
        const S_LINK_RECORD& record = m_objects.links[squad];
        // Squads with an index outside 0..31, a side other than 0 or 1, or a non-zero flag are not
        // placed. PlaceSquad is given the link's place in the table, not record.index.
        if (record.index < 0 || record.index > 31 || record.side < 0 || record.side > 1 || record.flag != 0) continue;
        (void)PlaceSquad(static_cast<std::int32_t>(squad));
    }
    const CBattleEnv* env = CBattleEnv::GetInstance();
    const CAllBtlSnFixData* scenarios = CAllBtlSnFixData::GetInstance();
    const std::int32_t scenarioId = env != nullptr ? env->GetScenarioId() : -1;
    // Without an environment the id is -1 and fails the range test, so no members join; in a scene
    // of type 0 the leader likewise stands alone.
    const bool hasScenario = scenarios != nullptr && scenarioId >= 0 && scenarioId < 500 && scenarios->GetById(scenarioId) != nullptr;
    if (leader < kArmyCount && hasScenario && !IsBattleSettingInactive()) PlacePartyMembers(leader);
    // The ordinary units fighting beside the party; without a side for player 0 no
    // unit shares its faction.
    const CPlayerManager* players = CPlayerManager::GetInstance();
    const std::int32_t playerSide = players != nullptr ? players->GetSideIndex(0) : -1;
    if (playerSide < 0 || playerSide > 1) return;
    for (std::int32_t i = 0; i < m_allUnits.GetCount(); ++i) {
        CArmy* unit = GetArmyOrNull(m_allUnits.Get(i));
        // Units with bit 0 or bit 3 of the second flag word, party members, arms and allied
        // monsters keep bit 18 as it is.
        if (unit == nullptr || !unit->IsActive() || !unit->IsOnSide() || (unit->GetFlags2() & (1u | 8u)) != 0 || unit->IsPartyMember() ||
            unit->IsArms() || unit->GetKey().kind == CUnitKey::kAllyMonster)
            continue;
        // Compares the sides' sideIndex values, not the side numbers, so units of two different
        // sides match when both carry the same sideIndex.
        if (m_sides[unit->GetSide()].sideIndex == m_sides[playerSide].sideIndex) unit->SetFlags(1ull << 18);
    }
}

// The leader's party byte must be controlled by a seat, as the caller ensures by its choice of
// leader; otherwise the -1 seat would be cast to a huge player index below.
void CBattle::PlacePartyMembers(std::uint32_t leaderSlot) {
    const S_PLACEMENT_RECORD& lead = m_objects.placements[leaderSlot];
    CPlayerManager* players = CPlayerManager::GetInstance();
    const std::int32_t leaderSeat = SeatOfPartyByte(lead.key.partySlot);
    CBattlePlayer* leaderPlayer = players != nullptr ? players->GetPlayer(static_cast<std::uint32_t>(leaderSeat)) : nullptr;
    const CBattleEnv* env = CBattleEnv::GetInstance();
    const CAllBtlSnFixData* scenarios = CAllBtlSnFixData::GetInstance();
    const CBtlSnFixData* scenario = env != nullptr && scenarios != nullptr && env->GetScenarioId() >= 0 && env->GetScenarioId() < 500
                                        ? scenarios->GetById(env->GetScenarioId())
                                        : nullptr;
    // Entry 0 is the leader, who already stands. m serves as party record, offset row and unit
    // slot at once, so kPartySize must not outgrow kPartyOffsets.
    for (std::uint32_t m = 1; m < kPartySize; ++m) {
        const S_SCENARIO_PARTY_RECORD* member = GetBattleSetupPartyRecord(m);
        if (member == nullptr || !member->IsValid()) continue;
        const Vector4 offset = {kPartyOffsets[m][0], 0.0f, kPartyOffsets[m][1], 0.0f};
        Vector4 turned;
        (void)Vector4RotateY(&turned, &offset, lead.direction);
        S_PLACEMENT_RECORD record;
        record.unitSlot = m;
        record.key = member->key;
        record.side = lead.side;
        // Only x and z are offset; the height is the leader's own, whatever the ground under the
        // member. With direction 0 and the leader at x 1000, z 500, member 1 stands at about x
        // 800, z 440.
        record.position = {lead.position.x + turned.x, lead.position.y, lead.position.z + turned.z, 1.0f};
        record.direction = lead.direction;
        record.valueA = -1;
        if (SpawnIntoSlot(m, record) >= kArmyCount) continue;
        // The list is packed: if member 1 fails to spawn and member 2 succeeds, entry 1 holds slot
        // 2. A place in the list is therefore not a member number.
        if (m_partyCount < kPartySize) m_partySlots[m_partyCount++] = m;
        // A family member the scenario lists as a guest takes its guest slot.
        if (member->key.kind == CUnitKey::kFamilyMember && scenario != nullptr) {
            const std::int32_t guest = scenario->GetScenarioGuestIndex(member->key.id);
            if (guest == 0 || guest == 1) m_guestSlots[guest] = m;
        }
        // Every member that spawned is attached to the leader's player, even one another seat
        // controls; that seat's player is then given the slot, with the leader's side.
        if (leaderPlayer != nullptr) (void)leaderPlayer->AttachUnit(m);
        const std::int32_t seat = SeatOfPartyByte(member->key.partySlot);
        if (seat >= 0 && leaderPlayer != nullptr) GiveSeatUnit(seat, m, leaderPlayer->GetSide());
    }
}

// Skipped records leave their spawn point untouched, so a retry has to reset the points before
// calling this.
void CBattle::SetUpSpawnPoints() {
    for (std::uint32_t i = 0; i < kWaveCount; ++i) {
        const S_SPAWN_POINT_RECORD& record = m_objects.spawnPoints[i];
        SAreaGroupAnchor anchor;
        // The anchor is looked up by record.index, while the point is stored under the record's
        // own place i.
        if (record.index < 0 || record.index > 63 || !GetSpawnAnchor(static_cast<std::uint32_t>(record.index), &anchor)) continue;
        const Vector4 at = {static_cast<float>(anchor.x), static_cast<float>(anchor.y), static_cast<float>(anchor.z), 1.0f};
        (void)m_spawnPoints[i].Setup(record.index, record.enabled, at, anchor.angleDegrees, record.value);
    }
}

void CBattle::SetUpRespawnPoints() {
    for (std::uint32_t i = 0; i < kRespawnPoints; ++i) {
        SRespawnPoint& point = m_respawnPoints[i];
        // Reset comes before the checks, so an entry without a valid record or anchor keeps
        // nothing from an earlier set-up.
        point.Reset();
        const SScenarioWords<2>& record = m_objects.table9[i];
        SAreaGroupAnchor anchor;
        if (record.words[0] < 0 || record.words[0] > 31 || !GetRespawnAnchor(i, &anchor)) continue;
        const float x = static_cast<float>(anchor.x), z = static_cast<float>(anchor.z);
        // The anchor's y is a height above the terrain here, unlike at the spawn points, which use
        // it as it is: terrain at 120 and y 10 give 130.
        point.position = {x, GetBattleServices().GetTerrainHeight(x, z) + static_cast<float>(anchor.y), z, 1.0f};
        point.angle = AnchorAngleToRadians(anchor.angleDegrees);
        // Needs the position filled in above, and the enabled test below needs this index.
        point.area = GetAreaIndexAtXZ(point.position, true);
        // Usable from the start only where the player's side already holds the ground.
        const S_BATTLE_AREA* area = GetArea(point.area);
        // The whole chain of conditions decides between 1 and 0: a non-zero second word, no area
        // at the point or an area of another kind each leave it disabled.
        point.enabled = record.words[1] == 0 && area != nullptr && area->kind == 1 ? 1 : 0;
    }
}

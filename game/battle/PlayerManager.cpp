/*
 * Runs the seats of a battle: Prepare sets how many count, Update steps them and Term sets the
 * count back to zero. Gains are credited by going from army slot to party slot to seat, with the
 * unit-type table filling in for a seat that has no party slot of its own. Each seat aims at
 * either a locked actor or a watched point, and setting one drops the other. A scan spread over
 * many updates keeps the nearest unit of each side for each seat.
 */
#include "game/battle/PlayerManager.h"

#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/ChangeUnitCtrl.h"
#include "game/battle/HeadingProbe.h"
#include "game/data/UnitType.h"

#include <cfloat>

void CPlayerManager::Prepare() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    const std::int32_t started = env != nullptr ? env->GetSetup().started : 0;
    // Clamped to the two records there are: -1 gives 0 and 5 gives 2.
    m_count = started < 0 ? 0u : (started > 2 ? 2u : static_cast<std::uint32_t>(started));
    for (std::uint32_t p = 0; p < m_count; ++p) m_players[p].Prepare(p);
}

std::int32_t CPlayerManager::GetControllingPlayer(std::uint8_t partySlot) const {
    // 0xFF also marks a seat without a slot of its own. Without this test a unit outside the party
    // would match such a seat when there is no unit-type table.
    if (partySlot == kNoPartySlot) return -1;
    const CUnitTypeManager* types = CUnitTypeManager::GetInstance();
    for (std::uint32_t p = 0; p < m_count; ++p) {
        std::int32_t slot = m_partySlots[p];
        // The table is asked anew on each call, so a party switch shows up here without touching
        // m_partySlots.
        if (slot == kNoPartySlot && types != nullptr) slot = types->GetControlledPartySlot(p);
        if (slot == partySlot) return static_cast<std::int32_t>(p);
    }
    return -1;
}

std::uint32_t CPlayerManager::GetCreditedPlayer(std::uint32_t creditedSlot) const {
    const CBattle* world = CBattle::GetInstance();
    const CArmy* army = world != nullptr ? world->GetArmyOrNull(creditedSlot) : nullptr;
    const std::int32_t player = army != nullptr ? GetControllingPlayer(army->GetKey().partySlot) : -1;
    // The result is always a valid record index: a missing battle, a missing unit or a unit no
    // seat controls all end at player 0.
    return player >= 0 ? static_cast<std::uint32_t>(player) : 0u;
}

void CPlayerManager::AddExperience(std::int32_t amount, std::uint32_t creditedSlot) {
    m_players[GetCreditedPlayer(creditedSlot)].AddExperience(amount, creditedSlot);
}

void CPlayerManager::AddGold(std::int32_t amount, std::uint32_t creditedSlot) {
    m_players[GetCreditedPlayer(creditedSlot)].AddGold(amount);
}

void CPlayerManager::Restart() {
    for (std::uint32_t p = 0; p < m_count; ++p) {
        if (m_players[p].TakesPart()) m_players[p].Restart();
    }
}

void CPlayerManager::Term() {
    for (std::uint32_t p = 0; p < m_count; ++p) {
        if (m_players[p].TakesPart()) m_players[p].Term();
    }
    // With the count at zero, later calls to Update, Restart or Term walk no seats until Prepare
    // or SetPlayer raises it again.
    m_count = 0;
}

// The lock is checked before the seat's own update, so that update does not run with a lock
// dropped in this step. The scans come in a second loop, after all counted seats have moved on,
// and are skipped while environment bit 8 is set.
void CPlayerManager::Update() {
    for (std::uint32_t p = 0; p < m_count; ++p) {
        CheckLockedActor(m_players[p]);
        CheckWatchedPoint(m_players[p]);
        m_players[p].Update();
    }
    if ((GetBattleEnvFlags() & (1ull << 8)) != 0) return;
    for (std::uint32_t p = 0; p < m_count; ++p) ScanProximity(m_players[p]);
}

void CPlayerManager::OnBattleStart() {
    CChangeUnitCtrl* actors = CChangeUnitCtrl::GetInstance();
    for (std::uint32_t p = 0; actors != nullptr && p < m_count; ++p) actors->AttachActorForPlayer(p);
}

// False also when the battle, the player or its side is missing, so false does not prove that the
// factions match.
bool CPlayerManager::IsOtherFaction(std::uint32_t player, std::int32_t faction) const {
    const CBattle* world = CBattle::GetInstance();
    const S_BATTLE_SIDE* side = world != nullptr && player < kPlayers ? world->GetSide(static_cast<std::uint32_t>(m_players[player].m_side)) : nullptr;
    return side != nullptr && static_cast<std::int32_t>(side->sideIndex) != faction;
}

std::int32_t CPlayerManager::FindNearestPlayer(const Vector4& point) const {
    std::int32_t nearest = -1;
    float best = FLT_MAX;
    for (std::uint32_t p = 0; p < m_count; ++p) {
        const Vector4 at = m_players[p].GetPosition();
        const float dx = at.x - point.x;
        const float dz = at.z - point.z;
        const float d = dx * dx + dz * dz;
        // Squared distances order the same way as real ones, so no root is needed: offsets of 3
        // and 4 compare as 25. The first seat is taken whatever its distance, and a tie keeps the
        // lower index.
        if (nearest < 0 || d < best) {
            nearest = static_cast<std::int32_t>(p);
            best = d;
        }
    }
    return nearest;
}

void CPlayerManager::LockActor(std::uint32_t actor, std::uint32_t /*value*/) {
    const CBattle* world = CBattle::GetInstance();
    const CArmy* army = world != nullptr ? world->GetActorArmy(actor) : nullptr;
    // Only a unit held as a counted seat's own unit can set a lock, and the lock lands on that
    // seat.
    if (army == nullptr || !army->IsPlayerControlled()) return;
    const std::int32_t player = FindPlayerOfArmy(army->GetSlot());
    if (player < 0) return;
    m_players[player].m_lockedActor = actor;
    m_players[player].m_watchedPoint = -1;
}

void CPlayerManager::UnlockActor(std::uint32_t actor) {
    // Goes over both records, counted or not, so no seat keeps the actor as its lock.
    for (CBattlePlayer& player : m_players) {
        if (player.m_lockedActor == actor) player.m_lockedActor = CBattlePlayer::kNoActor;
    }
}

void CPlayerManager::SetWatchedPoint(std::uint32_t player, std::uint32_t point) {
    if (player >= kPlayers) return;
    m_players[player].m_watchedPoint = static_cast<std::int32_t>(point);
    m_players[player].m_lockedActor = CBattlePlayer::kNoActor;
}

std::int32_t CPlayerManager::FindPlayerOfListedUnit(std::uint32_t slot) const {
    for (std::uint32_t p = 0; p < kPlayers; ++p) {
        if (m_players[p].HasPartyUnit(slot)) return static_cast<std::int32_t>(p);
    }
    return -1;
}

CBattlePlayer* CPlayerManager::GetPlayerOfListedUnit(std::uint32_t slot) {
    const std::int32_t p = FindPlayerOfListedUnit(slot);
    return p >= 0 ? &m_players[p] : nullptr;
}

void CPlayerManager::CheckLockedActor(CBattlePlayer& player) {
    // Values from kNoActor up mean that nothing is locked.
    if (player.m_lockedActor >= CBattlePlayer::kNoActor) return;
    const CBattle* world = CBattle::GetInstance();
    const CArmy* army = world != nullptr ? world->GetActorArmy(player.m_lockedActor) : nullptr;
    // 2 stands for no side and matches neither side 0 nor side 1.
    const std::uint32_t unitSide = army != nullptr && army->IsOnSide() ? static_cast<std::uint32_t>(army->GetSide()) : 2u;
    const S_BATTLE_SIDE* own = world != nullptr ? world->GetSide(static_cast<std::uint32_t>(player.m_side)) : nullptr;
    const bool ownSide = own != nullptr && own->sideIndex == unitSide;
    // The lock ends when its unit is on the seat's own side or while bit 8 is set. An actor
    // without a unit does not end it by itself.
    if (ownSide || (GetBattleEnvFlags() & (1ull << 8)) != 0) player.m_lockedActor = CBattlePlayer::kNoActor;
}

void CPlayerManager::CheckWatchedPoint(CBattlePlayer& /*player*/) {
    // A watched point far off while the battle is stopped is written back unchanged:
    // the step keeps the point either way.
}

// Looks at one army slot per call, so a newly near unit is noticed only when the scan reaches its
// slot. The two remembered units are measured again on each call, because both they and the seat's
// unit may have moved.
void CPlayerManager::ScanProximity(CBattlePlayer& player) {
    const CBattle* world = CBattle::GetInstance();
    const CArmy* self = player.GetUnit();
    if (world == nullptr || self == nullptr) return;
    float distances[2] = {FLT_MAX, FLT_MAX};
    for (std::uint32_t side = 0; side < 2; ++side) {
        const CArmy* kept = world->GetArmyOrNull(player.m_nearestSlots[side]);
        // A remembered unit that died or changed sides is forgotten, and its distance stays at
        // FLT_MAX so that the next living candidate can replace it.
        if (kept != nullptr && kept->IsAlive() && kept->GetSide() == static_cast<std::int32_t>(side))
            distances[side] = GetUnitDistance(self->GetSlot(), kept->GetSlot());
        else
            player.m_nearestSlots[side] = CBattlePlayer::kNoSlot;
    }
    const CArmy* scanned = world->GetArmyOrNull(player.m_scanSlot);
    // Player-controlled units are passed over, so a seat does not find itself. The side test must
    // also come before the side is used as an index below.
    if (scanned != nullptr && scanned->IsAlive() && scanned->IsOnSide() && !scanned->IsPlayerControlled()) {
        const auto side = static_cast<std::uint32_t>(scanned->GetSide());
        const float d = GetUnitDistance(self->GetSlot(), scanned->GetSlot());
        if (d < distances[side]) {
            distances[side] = d;
            player.m_nearestSlots[side] = scanned->GetSlot();
        }
    }
    player.m_scanSlot = (player.m_scanSlot + 1) % CBattlePlayer::kNoSlot;
    const std::int32_t own = player.m_side;
    // The own side wins within 8000 even if a foe is closer: own at 7000 and foe at 500 still
    // gives the own side. Beyond that the smaller distance decides, and a tie, or nobody on either
    // side, gives side 0.
    if ((own == 0 || own == 1) && distances[own] <= 8000.0f)
        player.m_nearerSide = static_cast<std::uint32_t>(own);
    else
        player.m_nearerSide = distances[0] > distances[1] ? 1u : 0u;
}

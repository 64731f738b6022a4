/*
 * Gives battle units their actors from a limited pool and takes them back. Free actor indexes wait
 * in a ring that Init fills; attaching takes one, looks for a spawn point near the unit, links
 * unit and actor in both directions and spawns the actor, while detaching undoes this and returns
 * the index. Units in the fixed slots bypass the ring, as their index follows from the slot
 * number. The spawn search widens from the start point to rings around it and then to the cells of
 * the unit's area, and each candidate must pass the same position test.
 */
#include "game/battle/ChangeUnitCtrl.h"

#include "game/action/core/ActorSpawning.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleActorEntry.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattleServices.h"
#include "game/battle/FieldAreas.h"
#include "game/battle/FieldGrid.h"
#include "game/battle/PlayerManager.h"
#include "game/battle/ai/army/AlgArmy.h"
#include "game/battle/ai/army/AlgVillager.h"
#include "game/battle/ai/manager/AlgManager.h"
#include "source/system/Random.h"

#include <cmath>

namespace {

constexpr std::uint64_t kUnavailableBits = (1ull << 1) | (1ull << 5) | (1ull << 6) | (1ull << 14) | (1ull << 15);
constexpr std::uint64_t kDetachBlockingBits = (1ull << 1) | (1ull << 3) | (1ull << 5) | (1ull << 6);

// While this holds, AttachActorToUnitSlot leaves kReserved indexes in the ring untouched.
bool IsReserveSet() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env != nullptr && env->IsActorReserveSet();
}

// A player's place: its actor's unit when it has one, else its unit.
bool PlayerUnitPosition(std::uint32_t player, Vector4* position) {
    const CPlayerManager* players = CPlayerManager::GetInstance();
    const CBattle* battle = CBattle::GetInstance();
    if (players == nullptr || battle == nullptr || player >= players->GetPlayerCount()) return false;
    const CArmy* unit = battle->GetArmyOrNull(players->GetPlayerArmy(player, 0));
    // An inactive unit counts as no place at all, so NearestPlayer passes over its player.
    if (unit == nullptr || !unit->IsActive()) return false;
    *position = unit->GetPosition();
    return true;
}

float GroundDistance(const Vector4& a, const Vector4& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Returns -1 and leaves the output unwritten when no player has an active unit, so callers must
// test the result before reading the position. On equal distances the lower player number wins.
std::int32_t NearestPlayer(const Vector4& candidate, Vector4* where) {
    std::int32_t nearest = -1;
    float best = 0.0f;
    for (std::uint32_t p = 0; p < CPlayerManager::kPlayers; ++p) {
        Vector4 position;
        if (!PlayerUnitPosition(p, &position)) continue;
        const float d = GroundDistance(candidate, position);
        if (nearest < 0 || d < best) {
            nearest = static_cast<std::int32_t>(p);
            best = d;
            *where = position;
        }
    }
    return nearest;
}

} // namespace

// Indexes go in ascending order, so the first pops after this give 0, 1, 2 and so on.
void CChangeUnitCtrl::Init() {
    m_count = 0;
    m_head = 0;
    for (std::uint32_t i = 0; i < kCapacity; ++i) m_ring[m_count++] = i;
}

std::uint32_t CChangeUnitCtrl::PopActorIndex() {
    if (m_count == 0) return kNoActor;
    const std::uint32_t index = m_ring[m_head];
    m_head = (m_head + 1) % kCapacity;
    --m_count;
    return index;
}

// The entry is reset before the range check, so an index at or above kCapacity still has its entry
// cleared though it never enters the ring. A full ring refuses the index, since writing it would
// overwrite the one at the head.
void CChangeUnitCtrl::PushActorIndex(std::uint32_t index) {
    if (CBattle* battle = CBattle::GetInstance()) {
        if (CBattleActorEntry* entry = battle->GetActorEntry(index)) entry->Reset(index);
    }
    if (index >= kCapacity || m_count >= kCapacity) return;
    // The tail is derived from head and count: with head 3 and count 2, the new index goes to
    // place 5, wrapped at kCapacity.
    m_ring[(m_head + m_count) % kCapacity] = index;
    ++m_count;
}

bool CChangeUnitCtrl::IsActorPoolExhausted() const { return IsReserveSet() ? m_count == kReserved : m_count == 0; }

bool CChangeUnitCtrl::IsUnitUnavailable(const CArmy* unit) {
    // The cast turns a negative side into a huge number, so one comparison rejects everything but
    // sides 0 and 1.
    return unit == nullptr || !unit->IsActive() || static_cast<std::uint32_t>(unit->GetSide()) >= 2 ||
           (unit->GetFlags() & kUnavailableBits) != 0;
}

// Returns the unit's actor index, or kNoActor. The failed flag is raised only when an index was at
// hand but no spawn point was found; a missing unit or an empty pool returns kNoActor with the
// flag false, which lets a caller tell the cases apart.
std::uint32_t CChangeUnitCtrl::AttachActorToUnitSlot(std::uint32_t unitSlot, const Vector4& start, float direction,
                                                     bool* failed) {
    if (failed != nullptr) *failed = false;
    CBattle* battle = CBattle::GetInstance();
    CArmy* unit = battle != nullptr ? battle->GetArmyOrNull(unitSlot) : nullptr;
    if (unit == nullptr) return kNoActor;
    // A unit keeps the actor it has: another would leave the first one without a unit.
    if (unit->GetActorId() >= 0 && static_cast<std::uint32_t>(unit->GetActorId()) < kNoActor)
        return static_cast<std::uint32_t>(unit->GetActorId());
    std::uint32_t index = kNoActor;
    // A fixed slot maps to one index by subtraction and takes nothing from the ring, so neither
    // the reserve nor an empty pool can hold it up.
    if (unitSlot >= kFixedSlotBase) {
        index = unitSlot - kFixedActorOffset;
    } else {
        // Fewer than 158 free while the reserve holds leaves none usable, not a wrapped count.
        const std::uint32_t usable = IsReserveSet() ? (m_count > kReserved ? m_count - kReserved : 0) : m_count;
        // With 160 free and 158 reserved, two are usable; at 158 the call gives up before popping.
        if (usable == 0) return kNoActor;
        index = PopActorIndex();
    }
    if (index >= kNoActor) return kNoActor;
    Vector4 position = {start.x, start.y, start.z, 1.0f};
    std::uint32_t area = unit->GetAreaIndex();
    // The direction must be set before the search, because the probe rings start from the unit's
    // direction. It stays set even when the search fails.
    unit->SetDirection(direction);
    // The same variable is both the start, taken by reference, and the output. The search must
    // therefore not write a new position until it is done with the start.
    if (FindSpawnPosition(&position, &area, *unit, position)) {
        AttachActor(*unit, index, position, area);
        return index;
    }
    // The popped index goes back, or each failed search would shrink the pool by one.
    PushActorIndex(index);
    if (failed != nullptr) *failed = true;
    return kNoActor;
}

// Unlike AttachActorToUnitSlot, this ignores the reserve and so may take indexes held back there.
// It also doesn't give up when the search fails, but spawns the actor where the unit stands.
void CChangeUnitCtrl::AttachActorForPlayer(std::uint32_t player) {
    CPlayerManager* players = CPlayerManager::GetInstance();
    CBattle* battle = CBattle::GetInstance();
    if (players == nullptr || battle == nullptr) return;
    CArmy* unit = battle->GetArmyOrNull(players->GetPlayerArmy(player, 0));
    if (unit == nullptr) return; // slot 536: nothing to attach
    if (unit->GetActorId() >= 0 && static_cast<std::uint32_t>(unit->GetActorId()) < kNoActor) {
        players->SetPlayerUnitId(player, static_cast<std::uint32_t>(unit->GetActorId()));
        return;
    }
    const std::uint32_t index = unit->GetSlot() >= kFixedSlotBase ? unit->GetSlot() - kFixedActorOffset : PopActorIndex();
    // Stored before the check, so with an empty pool the player's unit id becomes kNoActor and no
    // longer names an older actor.
    players->SetPlayerUnitId(player, index);
    if (index >= kNoActor) return;
    Vector4 position = unit->GetPosition();
    std::uint32_t area = unit->GetAreaIndex();
    if (!FindSpawnPositionFromUnit(&position, &area, *unit)) position = unit->GetPosition();
    AttachActor(*unit, index, position, area);
}

// Links both ways: the unit learns its actor id, and the battle learns which slot the actor
// serves. DetachActor starts from the second link to find the unit. Position and area are written
// to the unit first, so unit and actor start from the same place.
void CChangeUnitCtrl::AttachActor(CArmy& unit, std::uint32_t index, const Vector4& position, std::uint32_t area) {
    CBattle* battle = CBattle::GetInstance();
    if (battle == nullptr || index >= kNoActor) return;
    unit.SetActorId(static_cast<std::int32_t>(index));
    unit.ApplyMove(position);
    unit.SetAreaIndex(area);
    battle->SetActorArmySlot(index, unit.GetSlot());
    SpawnActorAt(static_cast<std::int32_t>(index), unit.GetKey(), position, unit.GetDirection(),
                 (unit.GetFlags() & (1ull << 33)) != 0, -1);
    // The unit's AI now steers the actor: its thinks hand their facing and buttons to the
    // actor's input instead of moving the bare unit.
    CAlgManager* ai = CAlgManager::GetInstance();
    if (ai == nullptr) return;
    if (CAlgArmy* army = ai->GetArmy(unit.GetSlot())) army->BindActor(index);
    if (CAlgVillager* villager = ai->GetVillager(unit.GetSlot())) villager->BindToActor(index);
}

// Works from the actor index alone and does nothing when no unit is linked to it. A unit that is
// inactive or carries one of the blocking bits is reported as defeated; the others live on without
// an actor.
void CChangeUnitCtrl::DetachActor(std::uint32_t index) {
    CBattle* battle = CBattle::GetInstance();
    if (battle == nullptr || index >= kNoActor) return;
    CArmy* unit = battle->GetArmyOrNull(battle->GetActorArmySlot(index));
    if (unit == nullptr) return;
    unit->SetActorId(-1);
    if (unit->IsActive() && (unit->GetFlags() & kDetachBlockingBits) == 0) {
        // An actorless unit stays on usable ground: off cells the stage marks 30000 or
        // more, by growing random steps.
        IBattleServices& services = GetBattleServices();
        Vector4 position = unit->GetPosition();
        const Vector4 from = position;
        bool moved = false;
        // Each try is measured from the original position, not from the last try, and the span
        // grows by 15 per step: 15 at first, 2985 at the 199th and last. If no try lands on usable
        // ground, the last one stands.
        for (std::int32_t i = 1; i < 200 && services.GetAreaCellValue(position.x, position.z) >= 30000.0f; ++i) {
            position.x = from.x + RandomSigned(static_cast<float>(i) * 15.0f);
            position.z = from.z + RandomSigned(static_cast<float>(i) * 15.0f);
            moved = true;
        }
        // Height is capped at 29000 even when the ground was usable, so the move is applied in
        // either case; a unit that needed neither correction isn't moved.
        if (position.y > 29000.0f) {
            position.y = 29000.0f;
            unit->ApplyMove(position);
        } else if (moved) {
            unit->ApplyMove(position);
        }
    } else {
        unit->OnDefeated(nullptr);
    }
    DestroyActor(static_cast<std::int32_t>(index));
    if (CAlgManager* ai = CAlgManager::GetInstance()) {
        if (CAlgArmy* army = ai->GetArmy(unit->GetSlot())) army->UnbindActor();
    }
    if (CPlayerManager* players = CPlayerManager::GetInstance()) {
        for (std::uint32_t p = 0; p < players->GetPlayerCount(); ++p)
            if (players->GetPlayerUnitId(p) == index) players->SetPlayerUnitId(p, kNoActor);
    }
    // The index is returned last, once the actor is destroyed and no player refers to it, so that
    // a new owner can't meet leftovers of the old one.
    PushActorIndex(index);
}

// Accepts a candidate farther than the minimum from the nearest player, and otherwise rewrites it
// in place: same bearing from that player, but pushed out to the minimum plus a random extra. For
// a unit of the other side standing 300 along +x, the result lies at least 500 along +x. With no
// player to avoid, the candidate passes unchanged.
bool CChangeUnitCtrl::KeepAwayFromPlayer(Vector4* candidate, bool otherSide) const {
    const float minimum = otherSide ? 500.0f : 1500.0f;
    Vector4 player;
    const std::int32_t nearest = NearestPlayer(*candidate, &player);
    if (nearest < 0 || GroundDistance(*candidate, player) > minimum) return true;
    float angle = std::atan2(candidate->x - player.x, candidate->z - player.z);
    if (angle > 3.1415927f) angle -= 6.2831855f;
    if (angle < -3.1415927f) angle += 6.2831855f;
    const float distance = minimum + RandomFloat(200.0f);
    *candidate = {player.x + std::sin(angle) * distance, player.y, player.z + std::cos(angle) * distance, 1.0f};
    Vector4 other;
    // Pushing away from one player can bring the point closer to another. With the reserve set,
    // such a point is refused.
    return !IsReserveSet() || NearestPlayer(*candidate, &other) == nearest;
}

bool CChangeUnitCtrl::IsSpawnPositionOK(const Vector4& candidate, const CArmy& unit, std::uint32_t wantedArea,
                                        std::uint32_t* outArea) const {
    const CBattle* battle = CBattle::GetInstance();
    if (battle == nullptr) return false;
    // Written as a negated conjunction so that a NaN coordinate fails as well. The upper bound
    // matches the cell grid used by the search: 128 cells of 500 make 64000.
    if (!(candidate.x >= 0.0f && candidate.x < 64000.0f && candidate.z >= 0.0f && candidate.z < 64000.0f &&
          candidate.y >= 0.0f))
        return false;
    const std::uint32_t area = battle->GetAreaIndexAt(candidate, true);
    const S_BATTLE_AREA* record = battle->GetArea(area);
    if (record == nullptr || record->mark == 3 || record->kind == 0) return false;
    if (area != wantedArea) {
        // Another area counts only when the wanted one links to it both ways open.
        const S_BATTLE_AREA* wanted = battle->GetArea(wantedArea);
        // The low two bits of the navigation mode choose which of the link's states apply to this
        // unit.
        const std::uint32_t c = static_cast<std::uint32_t>(unit.GetNavMode()) & 3u;
        bool linked = false;
        for (std::uint32_t l = 0; wanted != nullptr && l < S_BATTLE_AREA::kLinks && !linked; ++l) {
            const S_AREA_LINK& link = wanted->links[l];
            linked = link.neighbour == area && link.stateA[c] == 2 && link.stateB[c] == 2;
        }
        if (!linked) return false;
    }
    // Written on success only, so a rejected candidate leaves the caller's area as it was.
    if (outArea != nullptr) *outArea = area;
    return true;
}

bool CChangeUnitCtrl::FindSpawnPositionFromUnit(Vector4* position, std::uint32_t* area, const CArmy& unit) const {
    return FindSpawnPosition(position, area, unit, unit.GetPosition());
}

bool CChangeUnitCtrl::FindSpawnPosition(Vector4* position, std::uint32_t* area, const CArmy& unit,
                                        const Vector4& start) const {
    const CBattle* battle = CBattle::GetInstance();
    const std::uint32_t wanted = unit.GetAreaIndex();
    *position = start;
    *area = wanted;
    const S_BATTLE_AREA* record = battle != nullptr ? battle->GetArea(wanted) : nullptr;
    // Area 0 and kinds outside 1 to 3 end the search at once, with the start and the unit's own
    // area already in the outputs.
    if (record == nullptr || wanted == 0 || record->kind < 1 || record->kind > 3) return false;
    const CPlayerManager* players = CPlayerManager::GetInstance();
    const std::int32_t playerSide = players != nullptr ? players->GetSideIndex(0) : -1;
    const bool otherSide = unit.GetSide() != playerSide;
    const bool controlled = unit.IsPlayerControlled();
    std::uint32_t found = wanted;
    if (IsSpawnPositionOK(start, unit, wanted, &found)) {
        *area = found;
        return true;
    }
    const float direction = unit.GetDirection();
    for (std::uint32_t ring = 1; ring <= 3; ++ring) {
        const float radius = 100.0f * static_cast<float>(ring);
        for (std::uint32_t step = 0; step < 8; ++step) {
            // Eight probes per ring, an eighth of a turn apart, beginning straight ahead. Facing
            // 0, step 2 of ring 2 tests the point 200 along +x. These probes skip the distance
            // check against players, which applies to the cells only.
            const float angle = direction + 0.7853982f * static_cast<float>(step);
            const Vector4 candidate = {start.x + std::sin(angle) * radius, start.y, start.z + std::cos(angle) * radius, 1.0f};
            if (IsSpawnPositionOK(candidate, unit, wanted, &found)) {
                *position = candidate;
                *area = found;
                return true;
            }
        }
    }
    // The area's cells nearest the start's cell first (at most 400, equal distances in
    // list order), then every cell once more in list order.
    const std::int32_t sx = static_cast<std::int32_t>(start.x / 500.0f), sz = static_cast<std::int32_t>(start.z / 500.0f);
    std::uint16_t byDistance[400];
    std::uint32_t kept = 0;
    // A cell code packs row times 128 plus column. Code 259 is column 3, row 2; from a start at x
    // 1600, z 700, which is column 3, row 1, its distance is 1. Distance counts cell steps along
    // both axes, not the straight line.
    auto distanceOf = [&](std::uint16_t code) {
        return std::abs(static_cast<std::int32_t>(code % 128) - sx) + std::abs(static_cast<std::int32_t>(code / 128) - sz);
    };
    for (std::uint32_t i = 0; i < record->entryCount && record->entries != nullptr; ++i) {
        const std::uint16_t code = record->entries[i];
        std::uint32_t at = 0;
        while (at < kept && distanceOf(byDistance[at]) <= distanceOf(code)) ++at;
        // An insertion sort into a bounded list: a cell no nearer than the 400 kept is skipped,
        // while a nearer one shifts the rest along and pushes the farthest off the end.
        if (at >= 400) continue;
        const std::uint32_t last = kept < 400 ? kept : 399;
        for (std::uint32_t k = last; k > at; --k) byDistance[k] = byDistance[k - 1];
        byDistance[at] = code;
        if (kept < 400) ++kept;
    }
    auto tryCell = [&](std::uint16_t code) {
        // The centre of the cell: code 259 gives x 1750, z 1250.
        Vector4 candidate = {500.0f * static_cast<float>(code % 128) + 250.0f, 0.0f,
                             500.0f * static_cast<float>(code / 128) + 250.0f, 1.0f};
        // Player-controlled units may appear close to a player; others may have their candidate
        // moved here, so the position test has to come after and judge the moved point.
        if (!controlled && !KeepAwayFromPlayer(&candidate, otherSide)) return false;
        if (!IsSpawnPositionOK(candidate, unit, wanted, &found)) return false;
        *position = candidate;
        *area = found;
        return true;
    };
    for (std::uint32_t k = 0; k < kept; ++k)
        if (tryCell(byDistance[k])) return true;
    // The second pass reaches cells beyond the 400 kept. It can also succeed on a cell that failed
    // before, since KeepAwayFromPlayer draws a new random distance on each call.
    for (std::uint32_t i = 0; i < record->entryCount && record->entries != nullptr; ++i)
        if (tryCell(record->entries[i])) return true;
    *position = start;
    *area = wanted;
    return false;
}

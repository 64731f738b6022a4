// How scripts name the battle's units, and the per-update work commands hand over:
// move tracks that walk and turn units along waypoints, random idle motions for groups
// of units, and spawns deferred to the end of an update.
#include "engine/math/MathScalar.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/scene/EventManagers.h"
#include "game/battle/scene/EventScriptServices.h"
#include "game/battle/SpawnWaves.h"

namespace {

constexpr std::uint32_t kEventFirst = CGossipEventMgr::kFirstEventSlot;
// One past the last event slot; searches run from kEventFirst up to but not including it.
constexpr std::uint32_t kEventEnd = CGossipEventMgr::kFirstEventSlot + CGossipEventMgr::kEventSlots;
constexpr std::uint64_t kUnitRemoved = 1ull << 6;
constexpr std::uint32_t kMaxIdlePicks = 200;

// A unit of kind 0 or 1 counts while active and not removed.
bool IsCountedEventUnit(const CArmy& unit) { return unit.IsActive() && (unit.GetFlags() & kUnitRemoved) == 0; }

// The id is compared in 16 bits, so 65541 would match 5, and any kind but 0 is taken as a monster,
// ally or enemy. Callers have to check the kind first.
bool MatchesEventKey(const CArmy& unit, std::int32_t kind, std::int32_t id) {
    const CUnitKey& key = unit.GetKey();
    if (key.id != static_cast<std::uint16_t>(id)) return false;
    return kind == 0 ? key.kind == CUnitKey::kFamilyMember
                     : key.kind == CUnitKey::kAllyMonster || key.kind == CUnitKey::kEnemyMonster;
}

// Returns the unit in the lowest matching slot, so of two units with the same key the first wins.
// The id limits, 0..99 for kind 0 and 0..199 for kind 1, also keep the 16-bit comparison in
// MatchesEventKey exact.
CArmy* FindKeyedUnit(std::uint32_t first, std::uint32_t end, std::int32_t kind, std::int32_t id) {
    CBattle* battle = CBattle::GetInstance();
    if (battle == nullptr) return nullptr;
    if (kind == 0 && (id < 0 || id > 99)) return nullptr;
    if (kind == 1 && (id < 0 || id > 199)) return nullptr;
    if (kind != 0 && kind != 1) return nullptr;
    for (std::uint32_t slot = first; slot < end; ++slot) {
        CArmy& unit = battle->GetArmy(slot);
        if (IsCountedEventUnit(unit) && MatchesEventKey(unit, kind, id)) return &unit;
    }
    return nullptr;
}

// Into -pi..pi: above pi minus 2 pi, at or below -pi plus 2 pi.
float WrapEventAngle(float angle) {
    // One turn at most is added or taken off, so the input must lie within three pi of zero. The
    // sum or difference of two angles that are each in -pi..pi fits. For example, 4.0 becomes
    // about -2.283.
    if (angle > mathconst::kPi) return angle - mathconst::kTwoPi;
    if (angle <= -mathconst::kPi) return angle + mathconst::kTwoPi;
    return angle;
}

// Shared by StepMoveTrack and AdvanceMoveTrack. A track whose unit fails this is neither steered
// nor removed; it stays in the list as it is.
bool IsSteerableUnit(const CArmy* unit) {
    return unit != nullptr && unit->IsActive() && unit->IsOnSide() && unit->GetActorId() >= 0 &&
           unit->GetActorId() < 316;
}

} // namespace

CArmy* CGossipEventMgr::FindUnit(std::int32_t kind, std::int32_t index) const {
    CBattle* battle = CBattle::GetInstance();
    if (battle == nullptr) return nullptr;
    switch (kind) {
    case 0:
    case 1:
        // This searches all the battle's slots, while the FindEvent methods look only at the event
        // slots.
        return FindKeyedUnit(0, kNoUnit, kind, index);
    case 2:
        return FindSpawnPointUnit(index);
    case 3:
        // A register holds a unit slot, not a key; the index is checked before m_registers is
        // read.
        if (index < 0 || index >= static_cast<std::int32_t>(kRegisters)) return nullptr;
        return battle->GetArmyOrNull(m_registers[index]);
    default:
        return nullptr;
    }
}

CArmy* CGossipEventMgr::FindFamilyUnit(std::int32_t number) const {
    // The cast turns a negative number into a huge one, so -1 and 100 alike mean the unit under
    // control. If that unit is not family, there is no result.
    if (static_cast<std::uint32_t>(number) >= 100) {
        CBattle* battle = CBattle::GetInstance();
        if (battle == nullptr) return nullptr;
        const CArmy* player = battle->GetArmyOrNull(Services().GetControlledUnitSlot());
        if (player == nullptr || !player->IsFamily()) return nullptr;
        number = player->GetKey().id;
    }
    return FindKeyedUnit(0, kNoUnit, 0, number);
}

CArmy* CGossipEventMgr::FindMonsterUnit(std::int32_t id) const { return FindKeyedUnit(0, kNoUnit, 1, id); }

// Gives the unit in the point's guardianSlot. A point whose kind is -1 names no unit, whatever its
// slot holds.
CArmy* CGossipEventMgr::FindSpawnPointUnit(std::int32_t index) const {
    CBattle* battle = CBattle::GetInstance();
    if (battle == nullptr || index < 0 || index > 63) return nullptr;
    const S_SPAWN_POINT* point = battle->GetSpawnPointRecord(static_cast<std::uint32_t>(index));
    if (point == nullptr || point->kind == -1) return nullptr;
    return battle->GetArmyOrNull(point->guardianSlot);
}

CArmy* CGossipEventMgr::FindEventFamilyUnit(std::int32_t number) const {
    // The same cast as in FindFamilyUnit, but here a number outside 0..99 stands for the main
    // character, not the controlled unit, and only the event slots are searched.
    if (static_cast<std::uint32_t>(number) >= 100) {
        std::int32_t main = 0, partner = 0;
        if (!GetMainCharacterNumber(&main, &partner)) return nullptr;
        number = main;
    }
    return FindKeyedUnit(kEventFirst, kEventEnd, 0, number);
}

CArmy* CGossipEventMgr::FindEventMonsterUnit(std::int32_t id) const { return FindKeyedUnit(kEventFirst, kEventEnd, 1, id); }

CArmy* CGossipEventMgr::FindEventUnit(std::int32_t kind, std::int32_t id) const {
    return FindKeyedUnit(kEventFirst, kEventEnd, kind, id);
}

// The two numbers are always 0 and 11: a nonzero byte makes 11 the main character and 0 the
// partner, a zero byte the reverse. On false neither output is written.
bool CGossipEventMgr::GetMainCharacterNumber(std::int32_t* main, std::int32_t* partner) const {
    std::uint8_t byte = 0;
    if (!Services().GetMainCharacterByte(&byte)) return false;
    *main = byte != 0 ? 11 : 0;
    *partner = byte != 0 ? 0 : 11;
    return true;
}

// The number passed on is 0 or 11, so the fallback to the controlled unit in FindFamilyUnit is not
// taken.
CArmy* CGossipEventMgr::FindMainCharacter() const {
    std::int32_t main = 0, partner = 0;
    return GetMainCharacterNumber(&main, &partner) ? FindFamilyUnit(main) : nullptr;
}

CArmy* CGossipEventMgr::FindPartner() const {
    std::int32_t main = 0, partner = 0;
    return GetMainCharacterNumber(&main, &partner) ? FindFamilyUnit(partner) : nullptr;
}

// The offset is added to the ground height at x and z, so it is a height above the ground and not
// a world height.
Vector4 CGossipEventMgr::GroundPosition(std::int32_t x, std::int32_t offset, std::int32_t z) const {
    const float fx = static_cast<float>(x), fz = static_cast<float>(z);
    return {fx, Services().GetHeightfieldHeight(fx, fz) + static_cast<float>(offset), fz, 1.0f};
}

void CGossipEventMgr::ShowUnit(CArmy* unit, bool show) const {
    if (unit == nullptr) return;
    if (!show) {
        // Hiding applies to every unit; the party exception below concerns showing only.
        // UpdateIdleMotions leaves out units with this flag.
        unit->SetFlags(0x4000);
        return;
    }
    const CBattleEnv* env = CBattleEnv::GetInstance();
    // While battle flag 5 is set, a request to show a party member is ignored and its flag stays
    // as it is.
    const bool partyStaysHidden = env != nullptr && env->IsBattleFlagSet(5) && unit->IsPartyMember();
    if (!partyStaysHidden) unit->ClearFlags(0x4000);
}

float CGossipEventMgr::TurnStep(const Vector4& start, const Vector4& target, float yaw) const {
    // The wrap picks the shorter way round: from yaw 3.0 to a heading of -3.0 the raw difference
    // of -6.0 becomes about 0.283.
    const float h = WrapEventAngle(Atan2Wrapped(target.x - start.x, target.z - start.z) - yaw);
    // A fortieth of the turn per sixtieth: a turn takes 40 frames.
    return h * 57.29578f * 0.00043633231f * static_cast<float>(Services().GetFrameStep());
}

// Each unit has one track, recognised by its slot; further targets are appended to it as
// waypoints. When the track is full, the new target is dropped without notice.
void CGossipEventMgr::AddMoveTrack(const Vector4& target, CArmy* unit, std::uint32_t mode) {
    if (unit == nullptr) return;
    for (std::int32_t i = 0; i < m_moveTracks.GetCount(); ++i) {
        EventMoveTrack& track = m_moveTracks[i];
        if (track.unit == nullptr || track.unit->GetSlot() != unit->GetSlot()) continue;
        if (track.count >= EventMoveTrack::kWaypoints) return;
        EventWaypoint& point = track.waypoints[track.count];
        // A queued leg begins where the one before it ends, since the unit will not be at its
        // present position by then.
        point.start = track.count != 0 ? track.waypoints[track.count - 1].target : unit->GetPosition();
        point.target = target;
        point.mode = mode;
        // Only mode 1 turns by steps. The step is worked out once here and StepMoveTrack adds it
        // at each call.
        point.turnStep = mode == 1 ? TurnStep(point.start, target, unit->GetDirection()) : 0.0f;
        ++track.count;
        return;
    }
    EventMoveTrack track;
    track.unit = unit;
    track.waypoints[0].start = unit->GetPosition();
    track.waypoints[0].target = target;
    track.waypoints[0].mode = mode;
    track.waypoints[0].turnStep = mode == 1 ? TurnStep(track.waypoints[0].start, target, unit->GetDirection()) : 0.0f;
    track.count = 1;
    (void)m_moveTracks.Add(track);
}

// Steers towards waypoint 0 only and leaves the list unchanged; AdvanceMoveTrack decides when that
// waypoint is done.
void CGossipEventMgr::StepMoveTrack(std::int32_t i) {
    EventMoveTrack& track = m_moveTracks[i];
    if (!IsSteerableUnit(track.unit) || track.count == 0) return;
    const EventWaypoint& point = track.waypoints[0];
    const Vector4& at = track.unit->GetPosition();
    if (point.mode == 0) {
        // The heading is taken from the unit's present position each time, so a unit pushed off
        // its line still aims at the target.
        Services().SetActorInputAngle(track.unit->GetActorId(), Atan2Wrapped(point.target.x - at.x, point.target.z - at.z));
    } else if (point.mode == 1) {
        // Mode 1 turns on the spot: the actor is set back to the waypoint's start position with
        // the new yaw.
        const float yaw = WrapEventAngle(track.unit->GetDirection() + point.turnStep);
        Services().SetActorLocation(track.unit->GetActorId(), point.start, yaw);
    }
}

// True only when the last waypoint was reached and the track was removed; index i then no longer
// names this track, so a caller walking the list must allow for that. Reaching an earlier waypoint
// returns false.
bool CGossipEventMgr::AdvanceMoveTrack(std::int32_t i) {
    EventMoveTrack& track = m_moveTracks[i];
    if (!IsSteerableUnit(track.unit)) return false;
    bool reached = track.count == 0;
    if (!reached) {
        const EventWaypoint& point = track.waypoints[0];
        const Vector4& at = track.unit->GetPosition();
        if (point.mode == 0) {
            const float dx = at.x - point.target.x, dz = at.z - point.target.z;
            // Within 50 units on the ground plane, compared as squares; height is left out. An
            // offset of 30 and 40 gives exactly 2500 and counts as reached.
            reached = dx * dx + dz * dz <= 2500.0f;
        } else if (point.mode == 1) {
            // The wanted heading runs from the waypoint's start to its target, the same line
            // TurnStep used. A remainder of 0.05 radians, just under 3 degrees, ends the turn.
            const float h = WrapEventAngle(Atan2Wrapped(point.target.x - point.start.x, point.target.z - point.start.z) -
                                           track.unit->GetDirection());
            reached = h >= -0.05f && h <= 0.05f;
        }
    }
    if (!reached) return false;
    // An empty track counts as reached and goes straight to removal; its count must not be taken
    // below zero.
    if (track.count != 0) {
        // The remaining waypoints move down, because index 0 is always the current one.
        for (std::uint32_t k = 1; k < track.count; ++k) track.waypoints[k - 1] = track.waypoints[k];
        --track.count;
    }
    if (track.count != 0) return false;
    (void)m_moveTracks.RemoveAt(i);
    return true;
}

void CGossipEventMgr::UpdateIdleMotions() {
    CBattle* battle = CBattle::GetInstance();
    IEventScriptServices& services = Services();
    for (std::int32_t g = 0; g < m_idleMotions.GetCount(); ++g) {
        EventIdleMotionGroup& group = m_idleMotions[g];
        // With an interval of 3 the timer goes 0, 1, 2, 3 over three updates and the draw comes on
        // the fourth. The test is for equality, so the timer must not start above the interval.
        if (group.timer != group.interval) {
            ++group.timer;
            continue;
        }
        // The picks stay inside a fixed list: more matching units than it holds are
        // left out of the draw.
        std::uint32_t picked[kMaxIdlePicks];
        std::uint32_t found = 0;
        // Without a battle the loop does not run and found stays 0, which also keeps the code
        // below from using the null pointer.
        for (std::uint32_t slot = 0; battle != nullptr && slot < kNoUnit && found < kMaxIdlePicks; ++slot) {
            const CArmy& unit = battle->GetArmy(slot);
            if (!IsCountedEventUnit(unit) || !unit.IsOnSide() || (unit.GetFlags() & 0xC000) != 0) continue;
            // The kind is checked here because MatchesEventKey would take any value above 1 for a
            // monster.
            if (group.unitKind > 1 || !MatchesEventKey(unit, static_cast<std::int32_t>(group.unitKind),
                                                       static_cast<std::int32_t>(group.unitId))) {
                continue;
            }
            picked[found++] = slot;
        }
        // With no matching unit the timer is not reset, so the group tries again at the next
        // update rather than after a full interval.
        if (found == 0) continue;
        for (std::uint32_t n = 0; n < group.unitsPerPick && n < kMaxIdlePicks; ++n) {
            // The remainder keeps the index inside the list. Units are drawn with repeats, so 3
            // picks may reach fewer than 3 different units.
            const CArmy& unit = battle->GetArmy(picked[services.RandomInt(static_cast<std::int32_t>(found)) % found]);
            const std::int32_t actor = unit.GetActorId();
            if (actor < 0) continue;
            // A unit already in this motion is left alone, so the motion is not requested again
            // halfway through.
            if (services.GetActorCurrentNodeId(actor) != static_cast<std::int32_t>(group.motion)) {
                services.RequestActorMotion(actor, static_cast<std::int32_t>(group.motion));
            }
        }
        group.timer = 0;
    }
}

void CGossipEventMgr::UpdateDeferredSpawns() {
    IEventScriptServices& services = Services();
    while (m_deferredSpawns.GetCount() != 0) {
        // The entry is copied and taken off the list before the spawn, so nothing below depends on
        // the list's storage.
        const EventDeferredSpawn entry = m_deferredSpawns.Get(0);
        (void)m_deferredSpawns.RemoveAt(0);
        // The packed key holds the id in the low 16 bits and one byte in each of the next two
        // fields: 0x02010005 gives 5, 1 and 2.
        const CUnitKey key = CUnitKey::Make(static_cast<std::uint16_t>(entry.unitKey & 0xFFFFu),
                                            static_cast<std::uint8_t>((entry.unitKey >> 16) & 0xFFu),
                                            static_cast<std::uint8_t>(entry.unitKey >> 24));
        const std::uint32_t slot = services.SpawnUnit(entry.spawnKind, entry.position, entry.direction, key);
        CBattle* battle = CBattle::GetInstance();
        // A slot of kNoUnit or above means nothing was spawned, and a motion of all ones means
        // none was asked for.
        if (slot < kNoUnit && entry.motion != 0xFFFFFFFFu && battle != nullptr) {
            const std::int32_t actor = battle->GetArmy(slot).GetActorId();
            if (actor >= 0) services.RequestActorMotion(actor, static_cast<std::int32_t>(entry.motion));
        }
    }
}

void CGossipEventMgr::RequestArmyMotion(const CArmy* unit, std::int32_t motion, std::uint8_t option) {
    if (unit == nullptr || unit->GetActorId() < 0) return;
    Services().RequestActorMotion(unit->GetActorId(), motion);
    Services().SetActorMotionFlag(unit->GetActorId(), option != 0);
}

void CGossipEventMgr::RequestUnitMotion(std::int32_t kind, std::int32_t index, std::int32_t motion, std::uint8_t option) {
    // FindUnit may return null; RequestArmyMotion ignores that, so a wrong reference does nothing.
    RequestArmyMotion(FindUnit(kind, index), motion, option);
}

void CGossipEventMgr::SetUnitActionOption(std::int32_t kind, std::int32_t index, std::int32_t option) {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    // Options run from 0 to 21 and apply in non-combat scenes only; otherwise the request is
    // dropped.
    if (env == nullptr || !env->IsNonCombatScene() || option < 0 || option >= 22) return;
    const CArmy* unit = FindUnit(kind, index);
    if (unit != nullptr && unit->GetActorId() >= 0) Services().SetActorActionOption(unit->GetActorId(), option);
}

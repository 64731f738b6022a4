// Event-script commands 77-140: the partner's spawn and walks, turns towards units,
// visibility and halting, effects kept for the script's end, positioned sounds, the
// tracked object, action options, map markers, camera swings and shakes, idle-motion
// groups, the actor group, battle messages, units around a point, music and a few
// manager flags and status conditions.
#include "engine/math/MathScalar.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/scene/EventScriptOperands.h"
#include "game/battle/scene/EventScriptServices.h"

#include <cstring>

using eventscript::Arg;
using eventscript::FlagByte;
using eventscript::FloatArg;
using eventscript::InRange;
using eventscript::UArg;

namespace {

using Mgr = CGossipEventMgr;
using Cmd = EventCommand;

// The highest id, taken from the low 16 bits of a kept handle, that Op87 will still match; entries
// above it are passed over.
constexpr std::uint32_t kMaxKeptEffectId = 2860;

// The family unit found for -1 stands for the player in the player variants of these commands.
// SoundAt, Track, MarkUnit, TurnAfterMotion and the condition commands test for a missing unit
// themselves.
CArmy* PlayerOf(Mgr& m) { return m.FindFamilyUnit(-1); }

// Only the partner half of the number pair is used here. The last operand and a flag that is 0 for
// partner number 0 and 1 for any other number go on to StoreSpawnedSlot with the slot.
bool Op77(Mgr& m, const Cmd& c) {
    std::int32_t main = 0, partner = 0;
    if (!m.GetMainCharacterNumber(&main, &partner)) return false;
    const CUnitKey key = m.Services().FindFamilyKey(partner);
    // An empty key skips the spawn but not the store: kNoUnit is passed on in place of a slot and
    // the command still succeeds.
    const std::uint32_t slot = key.IsEmpty() ? Mgr::kNoUnit
                                             : m.Services().SpawnUnit(0, m.GroundPosition(Arg(c, 0), Arg(c, 1), Arg(c, 2)),
                                                                      eventscript::Direction(Arg(c, 3)), key);
    eventscript::StoreSpawnedSlot(m, slot, Arg(c, 4), partner == 0 ? 0 : 1);
    return true;
}

// The target goes through GroundPosition and the track is added with mode 0, the walking mode that
// Op79 and Op80 share; TurnAfterMotion passes 1 for turns instead. Op108 can later lengthen the
// track this adds.
bool Op78(Mgr& m, const Cmd& c) {
    m.AddMoveTrack(m.GroundPosition(Arg(c, 2), Arg(c, 3), Arg(c, 4)), m.FindUnit(Arg(c, 0), Arg(c, 1)), 0);
    return true;
}
bool Op79(Mgr& m, const Cmd& c) {
    m.AddMoveTrack(m.GroundPosition(Arg(c, 0), Arg(c, 1), Arg(c, 2)), PlayerOf(m), 0);
    return true;
}
bool Op80(Mgr& m, const Cmd& c) {
    m.AddMoveTrack(m.GroundPosition(Arg(c, 0), Arg(c, 1), Arg(c, 2)), m.FindPartner(), 0);
    return true;
}

// Any nonzero third operand asks for a halt and zero for its release. The result tells only
// whether the unit was found.
bool Op81(Mgr& m, const Cmd& c) {
    CArmy* unit = m.FindUnit(Arg(c, 0), Arg(c, 1));
    eventscript::SetHalted(unit, Arg(c, 2) != 0);
    return unit != nullptr;
}

bool Op84(Mgr& m, const Cmd& c) {
    // Bits 2 to 5 are cleared first so that no earlier choice lingers. Operand 0 then sets all
    // four, 1 or -1 sets bit 2 alone, and other values leave them clear. Flags of 0xFF with
    // operand 1 become 0xC3 and then 0xC7; bit 7 belongs to Op124 and is left alone.
    m.m_displayFlags &= ~0x3Cu;
    if (Arg(c, 0) == 0) {
        m.m_displayFlags |= 0x3Cu;
    } else if (Arg(c, 0) == 1 || Arg(c, 0) == -1) {
        m.m_displayFlags |= 0x04u;
    }
    return true;
}

// Takes three operands in a row from the given index as x, y and z, with w fixed at 1. Effects
// start at operand 1, after their id, while Op94 starts at 0.
Vector4 PointAt(const Cmd& c, std::uint32_t first) {
    return {FloatArg(c, first), FloatArg(c, first + 1), FloatArg(c, first + 2), 1.0f};
}

// The handle goes into the manager's list so that Op87 can find and stop the effect later. The
// result of Add becomes the result of the command.
bool KeepEffect(Mgr& m, std::uint32_t handle) { return m.m_effects.Add(handle); }

bool Op85(Mgr& m, const Cmd& c) {
    IEventScriptServices& s = m.Services();
    // Pooled effects are refused because they have their own commands, Op86 and Op139. Those keep
    // no handle, so Op87 cannot stop what they start.
    if (s.IsPooledEffect(Arg(c, 0))) return false;
    return KeepEffect(m, s.PlayEffectAt(Arg(c, 0), PointAt(c, 1)));
}

bool Op86(Mgr& m, const Cmd& c) {
    IEventScriptServices& s = m.Services();
    if (!s.IsPooledEffect(Arg(c, 0))) return false;
    s.PlayPooledEffectAt(Arg(c, 0), PointAt(c, 1));
    return true;
}

// Stops one kept effect per call, the first in list order whose id matches. Two kept effects with
// the same id therefore need two commands.
bool Op87(Mgr& m, const Cmd& c) {
    for (std::int32_t i = 0; i < m.m_effects.GetCount(); ++i) {
        const std::uint32_t handle = m.m_effects.Get(i);
        // The effect id is the low half of the handle: 0x00030B2C gives 0x0B2C, which is 2860 and
        // the last id accepted. An operand beyond 65535, or a negative one read as unsigned, can
        // match nothing.
        const std::uint32_t id = handle & 0xFFFFu;
        if (id > kMaxKeptEffectId || id != UArg(c, 0)) continue;
        // The handle was copied out of the list, so it can still be used here before its entry is
        // removed. Returning straight after the removal also means the loop index is not used on
        // the shortened list.
        m.Services().StopEffect(handle, FlagByte(Arg(c, 1), 1));
        (void)m.m_effects.RemoveAt(i);
        return true;
    }
    return false;
}

// Shared by Op88 to Op90, which differ only in the unit that gives the position.
bool SoundAt(Mgr& m, const Cmd& c, const CArmy* unit) {
    Vector4 at;
    // The signed checks come before the unsigned reads below, so a negative operand fails here
    // instead of turning into a huge number.
    if (!InRange(Arg(c, 0), 0, 15) || Arg(c, 1) < 0 || !eventscript::UnitPoint(unit, &at)) return false;
    // There is one handle for all positioned sounds. A later sound overwrites it, so Op140 can
    // stop only the latest one.
    m.m_soundHandle = m.Services().PlaySEAt(UArg(c, 0), UArg(c, 1), at);
    return true;
}

bool Op88(Mgr& m, const Cmd& c) { return SoundAt(m, c, m.FindUnit(Arg(c, 2), Arg(c, 3))); }
bool Op89(Mgr& m, const Cmd& c) { return SoundAt(m, c, PlayerOf(m)); }
bool Op90(Mgr& m, const Cmd& c) { return SoundAt(m, c, m.FindPartner()); }

// Records the unit together with its position at this moment. When UnitPoint yields no position,
// the previous tracked object stays fully in place.
bool Track(Mgr& m, const CArmy* unit, std::int32_t follow) {
    Vector4 at;
    if (!eventscript::UnitPoint(unit, &at)) return false;
    // The manager holds a plain pointer to the unit here and does not own it.
    m.m_tracked.object = unit;
    m.m_tracked.position = at;
    m.m_tracked.enabled = FlagByte(follow, 0);
    return true;
}

bool Op91(Mgr& m, const Cmd& c) { return Track(m, m.FindUnit(Arg(c, 0), Arg(c, 1)), Arg(c, 2)); }
bool Op92(Mgr& m, const Cmd& c) { return Track(m, PlayerOf(m), Arg(c, 0)); }
bool Op93(Mgr& m, const Cmd& c) { return Track(m, m.FindPartner(), Arg(c, 0)); }

bool Op94(Mgr& m, const Cmd& c) {
    // A fixed point has no unit behind it, so the pointer is cleared; otherwise the unit from an
    // earlier Track call would remain beside the new position.
    m.m_tracked.object = nullptr;
    m.m_tracked.position = PointAt(c, 0);
    m.m_tracked.enabled = FlagByte(Arg(c, 3), 0);
    return true;
}

bool Op95(Mgr& m, const Cmd&) {
    m.m_tracked.object = nullptr;
    m.m_tracked.position = {0.0f, 0.0f, 0.0f, 1.0f};
    m.m_tracked.enabled = 0;
    return true;
}

bool Op96(Mgr& m, const Cmd& c) {
    m.SetUnitActionOption(Arg(c, 0), Arg(c, 1), Arg(c, 2));
    return true;
}

// The first counted family unit of the id over every slot.
bool OptionOnFamily(Mgr& m, std::int32_t id, std::int32_t option) {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    const CBattle* battle = CBattle::GetInstance();
    // Options are changed only in a non-combat scene and only for values 0 to 21, and everything
    // is checked before the search begins.
    if (env == nullptr || battle == nullptr || !env->IsNonCombatScene() || !InRange(option, 0, 21)) return false;
    // kNoUnit serves as the end of the slot range as well as the mark for no unit.
    for (std::uint32_t slot = 0; slot < Mgr::kNoUnit; ++slot) {
        const CArmy* unit = battle->GetArmyOrNull(slot);
        // Inactive units and those with flag bit 6 set do not count, so the search moves on to a
        // later slot with the same id.
        if (!unit->IsActive() || (unit->GetFlags() & (1ull << 6)) != 0) continue;
        if (unit->GetKey().kind != CUnitKey::kFamilyMember || unit->GetKey().id != id) continue;
        // A matching unit without an actor still ends the search with success; just the option
        // request is left out.
        if (unit->GetActorId() >= 0) m.Services().SetActorActionOption(unit->GetActorId(), option);
        return true;
    }
    return false;
}

// The number lookup must run first, because main is filled by it; on failure the search is not
// started.
bool Op97(Mgr& m, const Cmd& c) {
    std::int32_t main = 0, partner = 0;
    return m.GetMainCharacterNumber(&main, &partner) && OptionOnFamily(m, main, Arg(c, 0));
}
bool Op98(Mgr& m, const Cmd& c) {
    std::int32_t main = 0, partner = 0;
    return m.GetMainCharacterNumber(&main, &partner) && OptionOnFamily(m, partner, Arg(c, 0));
}

// A nonzero flag puts the marker in a numbered slot, which Op104 can clear by the same number. A
// zero flag adds a flash marker and ignores the slot number.
void PlaceMarker(Mgr& m, float x, float z, std::uint32_t unitSlot, std::int32_t fixedFlag, std::int32_t slot) {
    if (FlagByte(fixedFlag, 0) != 0) {
        // A slot number outside 0 to 15 places nothing, and since this function returns nothing,
        // the calling command still reports success.
        if (InRange(slot, 0, 15)) m.Services().SetMarker(static_cast<std::uint32_t>(slot), x, z, unitSlot);
    } else {
        m.Services().AddFlashMarker(x, z, unitSlot);
    }
}

// The marker gets both the unit's present x and z and its slot number, whereas markers on cells
// and gimmicks pass kNoUnit.
bool MarkUnit(Mgr& m, const CArmy* unit, std::int32_t fixedFlag, std::int32_t slot) {
    if (unit == nullptr) return false;
    PlaceMarker(m, unit->GetPosition().x, unit->GetPosition().z, unit->GetSlot(), fixedFlag, slot);
    return true;
}

bool Op99(Mgr& m, const Cmd& c) { return MarkUnit(m, m.FindUnit(Arg(c, 0), Arg(c, 1)), Arg(c, 2), Arg(c, 3)); }
bool Op100(Mgr& m, const Cmd& c) { return MarkUnit(m, PlayerOf(m), Arg(c, 0), Arg(c, 1)); }
bool Op101(Mgr& m, const Cmd& c) { return MarkUnit(m, m.FindPartner(), Arg(c, 0), Arg(c, 1)); }

// A cell is 500 units wide and the added 250 moves the marker to its middle, so cell 3 gives 3 *
// 500 + 250 = 1750. The product is formed in 64 bits, where even the largest 32-bit cell number
// fits.
bool Op102(Mgr& m, const Cmd& c) {
    // The cells are unsigned: a large one lies far off the field rather than wrapping.
    const float x = static_cast<float>(static_cast<std::uint64_t>(UArg(c, 0)) * 500u + 250u);
    const float z = static_cast<float>(static_cast<std::uint64_t>(UArg(c, 1)) * 500u + 250u);
    PlaceMarker(m, x, z, Mgr::kNoUnit, Arg(c, 2), Arg(c, 3));
    return true;
}

bool Op103(Mgr& m, const Cmd& c) {
    Vector4 at;
    if (!InRange(Arg(c, 0), 0, 199) || !m.Services().GetGimmickPosition(UArg(c, 0), &at)) return false;
    PlaceMarker(m, at.x, at.z, Mgr::kNoUnit, Arg(c, 1), Arg(c, 2));
    return true;
}

bool Op104(Mgr& m, const Cmd& c) {
    if (!InRange(Arg(c, 0), 0, 15)) return false;
    m.Services().ClearMarker(UArg(c, 0));
    return true;
}

// Works out the yaw from the player to the target and starts the camera path with it. A null
// target fails.
bool SwingTowards(Mgr& m, const Vector4* target, std::int32_t time) {
    if (target == nullptr) return false;
    const CArmy* player = PlayerOf(m);
    float yaw = 0.0f;
    // Without a standing player there is no point to measure from; the swing still starts, with
    // yaw 0, and the command succeeds.
    if (eventscript::IsStandingUnit(player)) {
        // The x difference is the first argument and the z difference the second; height plays no
        // part. A player at x 100, z 200 and a target at x 400, z 600 pass 300 and 400.
        yaw = Atan2Wrapped(target->x - player->GetPosition().x, target->z - player->GetPosition().z);
    }
    m.Services().StartCameraTurnPath(time, yaw);
    return true;
}

bool SwingToUnit(Mgr& m, const CArmy* unit, std::int32_t time) {
    Vector4 at;
    return eventscript::UnitPoint(unit, &at) && SwingTowards(m, &at, time);
}

bool Op105(Mgr& m, const Cmd& c) { return SwingToUnit(m, m.FindUnit(Arg(c, 0), Arg(c, 1)), Arg(c, 2)); }
bool Op106(Mgr& m, const Cmd& c) { return SwingToUnit(m, m.FindPartner(), Arg(c, 0)); }
bool Op107(Mgr& m, const Cmd& c) {
    // Height can stay 0 because SwingTowards reads only x and z.
    const Vector4 at = {FloatArg(c, 0), 0.0f, FloatArg(c, 2), 1.0f};
    return SwingTowards(m, &at, Arg(c, 3));
}

// Adds one more leg to the newest move track, so a script has to issue it after the command that
// created that track and before another one is added.
bool Op108(Mgr& m, const Cmd& c) {
    const std::int32_t last = m.m_moveTracks.GetCount() - 1;
    if (last < 0) return false;
    EventMoveTrack& track = m.m_moveTracks[last];
    // The new leg starts where the last one ends, so one waypoint must already exist, and the
    // array must have a free entry.
    if (track.count < 1 || track.count >= EventMoveTrack::kWaypoints) return false;
    EventWaypoint& point = track.waypoints[track.count];
    // With a count of 2, entry 2 starts at the target of entry 1 and the count then becomes 3.
    point.start = track.waypoints[track.count - 1].target;
    point.target = m.GroundPosition(Arg(c, 0), Arg(c, 1), Arg(c, 2));
    point.mode = 0;
    point.turnStep = 0.0f;
    // Raised last, as the count is the index of the entry being filled above.
    ++track.count;
    return true;
}

bool Op109(Mgr& m, const Cmd& c) {
    m.Services().Shake(Arg(c, 0));
    return true;
}

// Operand 0 requests that environment flag bit 28 be set and 1 that it be cleared. Other values
// request nothing yet still count as success.
bool Op110(Mgr&, const Cmd& c) {
    CBattleEnv* env = CBattleEnv::GetInstance();
    if (env == nullptr) return false;
    if (Arg(c, 0) == 0) env->RequestSetFlags(1ull << 28);
    if (Arg(c, 0) == 1) env->RequestClearFlags(1ull << 28);
    return true;
}

bool Op111(Mgr& m, const Cmd& c) {
    // The five operands fill the group's fields in order and the last field starts at 0. Add
    // decides whether the command succeeds.
    return m.m_idleMotions.Add(EventIdleMotionGroup{UArg(c, 0), UArg(c, 1), UArg(c, 2), UArg(c, 3), UArg(c, 4), 0});
}

// Removes the first group whose kind and id both match, one per call, and fails when there is
// none.
bool Op112(Mgr& m, const Cmd& c) {
    for (std::int32_t i = 0; i < m.m_idleMotions.GetCount(); ++i) {
        const EventIdleMotionGroup group = m.m_idleMotions.Get(i);
        if (group.unitKind == UArg(c, 0) && group.unitId == UArg(c, 1)) return m.m_idleMotions.RemoveAt(i);
    }
    return false;
}

// -1 marks an empty entry; real actor ids are treated as zero or above elsewhere in these
// commands.
void ClearActorGroup(Mgr& m) {
    for (std::int32_t& actor : m.m_actorGroup) actor = -1;
}

// Builds a group of eight: the unit in the named register as leader at entry 0, and seven monsters
// gathered from the registers behind it. Failures before the leader is written leave the earlier
// group unchanged.
bool Op113(Mgr& m, const Cmd& c) {
    CBattle* battle = CBattle::GetInstance();
    if (battle == nullptr || !InRange(Arg(c, 0), 0, 15)) return false;
    const std::uint32_t leaderSlot = m.m_registers[Arg(c, 0)];
    const CArmy* leader = battle->GetArmyOrNull(leaderSlot);
    if (leader == nullptr || !leader->IsActive()) return false;
    m.m_actorGroup[0] = leader->GetActorId();
    std::uint32_t members = 0;
    // The scan follows register order and stops at the seventh member, so further candidates are
    // ignored.
    for (std::uint32_t r = 0; r < Mgr::kRegisters && members < 7; ++r) {
        const std::uint32_t slot = m.m_registers[r];
        const CArmy* unit = battle->GetArmyOrNull(slot);
        // The leader's own register is met during the scan too, and comparing slots keeps it from
        // being counted as a member.
        if (unit == nullptr || slot == leaderSlot || !unit->IsActive()) continue;
        const CUnitKey& key = unit->GetKey();
        if ((key.kind != CUnitKey::kAllyMonster && key.kind != CUnitKey::kEnemyMonster) || key.id != 14) continue;
        // The offset of 1 keeps entry 0 for the leader: the first member lands in entry 1 and the
        // seventh in entry 7.
        m.m_actorGroup[1 + members++] = unit->GetActorId();
    }
    // Seven members are required. With fewer, the leader and those already written are wiped, so
    // no partial group is left behind.
    if (members < 7) {
        ClearActorGroup(m);
        return false;
    }
    return m.Services().FormActorGroup(m.m_actorGroup[0], m.m_actorGroup + 1, 7);
}

// Shared by Op114 to Op120. The player and the partner request a motion before turning; units
// named by operands turn without one.
bool TurnAfterMotion(Mgr& m, CArmy* turning, const CArmy* target, bool motionFirst) {
    Vector4 at;
    // Both units are checked before anything is requested, so a missing target does not leave the
    // motion running without a turn.
    if (turning == nullptr || !eventscript::UnitPoint(target, &at)) return false;
    // A turning unit without an actor skips the motion but still gets its turn.
    if (motionFirst && turning->GetActorId() >= 0) m.Services().RequestActorMotion(turning->GetActorId(), 530);
    // Mode 1 makes this a turn. The target's position is taken once, so later movement of the
    // target does not alter the point stored here.
    m.AddMoveTrack(at, turning, 1);
    return true;
}

bool Op114(Mgr& m, const Cmd& c) { return TurnAfterMotion(m, PlayerOf(m), m.FindUnit(Arg(c, 0), Arg(c, 1)), true); }
bool Op115(Mgr& m, const Cmd&) { return TurnAfterMotion(m, PlayerOf(m), m.FindPartner(), true); }
bool Op116(Mgr& m, const Cmd& c) { return TurnAfterMotion(m, m.FindPartner(), m.FindUnit(Arg(c, 0), Arg(c, 1)), true); }
bool Op117(Mgr& m, const Cmd&) { return TurnAfterMotion(m, m.FindPartner(), PlayerOf(m), true); }
bool Op118(Mgr& m, const Cmd& c) { return TurnAfterMotion(m, m.FindUnit(Arg(c, 0), Arg(c, 1)), PlayerOf(m), false); }
bool Op119(Mgr& m, const Cmd& c) { return TurnAfterMotion(m, m.FindUnit(Arg(c, 0), Arg(c, 1)), m.FindPartner(), false); }
bool Op120(Mgr& m, const Cmd& c) {
    return TurnAfterMotion(m, m.FindUnit(Arg(c, 0), Arg(c, 1)), m.FindUnit(Arg(c, 2), Arg(c, 3)), false);
}

bool Op121(Mgr& m, const Cmd& c) {
    IEventScriptServices& s = m.Services();
    if (!InRange(Arg(c, 0), 0, 199) || !s.HasMessagePanel()) return false;
    // Message numbers count from text 3401, so operand 0 reads text 3401 and 199 reads text 3600.
    s.SetMessagePanelText(s.GetGameText(3401 + Arg(c, 0)));
    return true;
}

// The message with a name put in at its first "%s": the text comes from data, so it
// never runs as a format of its own.
void FillEventName(char* out, std::size_t size, const char* message, const char* name) {
    // Both copy loops test n + 1 against the size, which keeps one byte free for the terminator.
    // The size must be at least 1, since the terminator is written even for an empty message.
    std::size_t n = 0;
    bool placed = false;
    for (const char* p = message; *p != '\0' && n + 1 < size; ++p) {
        // Only the first marker is replaced: "%s meets %s" with the name Ann becomes "Ann meets
        // %s". Looking at p[1] stays inside the string because p[0] is not its terminator.
        if (!placed && p[0] == '%' && p[1] == 's') {
            for (const char* q = name; *q != '\0' && n + 1 < size; ++q) out[n++] = *q;
            placed = true;
            // Steps over the percent sign here and over the s in the loop's own increment.
            ++p;
            continue;
        }
        out[n++] = *p;
    }
    out[n] = '\0';
}

bool NamedMessage(Mgr& m, std::int32_t message, const char* name) {
    IEventScriptServices& s = m.Services();
    if (!s.HasMessagePanel()) return false;
    // Holds at most 127 characters and the terminator; a longer result is cut off, whether in the
    // message or in the name.
    char text[128];
    // A missing name is replaced by an empty one, so the marker disappears and the rest of the
    // message is still shown.
    FillEventName(text, sizeof text, s.GetGameText(3401 + message), name != nullptr ? name : "");
    s.SetMessagePanelText(text);
    return true;
}

bool Op122(Mgr& m, const Cmd& c) {
    // Both numbers are checked before the name lookup, whose result is passed on without a test
    // because NamedMessage accepts null.
    if (!InRange(Arg(c, 0), 0, 199) || !InRange(Arg(c, 1), 0, 99)) return false;
    return NamedMessage(m, Arg(c, 0), m.Services().GetFamilyName(Arg(c, 1)));
}

bool Op123(Mgr& m, const Cmd& c) {
    if (!InRange(Arg(c, 0), 0, 199) || !InRange(Arg(c, 1), 0, 199)) return false;
    return NamedMessage(m, Arg(c, 0), m.Services().GetMonsterName(Arg(c, 1)));
}

bool Op124(Mgr& m, const Cmd& c) {
    // Only the low byte counts. Values 0 and 255 clear bit 7 and others set it, so 256 and -1 both
    // clear it.
    const std::uint32_t byte = UArg(c, 0) & 0xFFu;
    if (byte != 0 && byte != 255) {
        m.m_displayFlags |= 0x80u;
    } else {
        m.m_displayFlags &= ~0x80u;
    }
    return true;
}

bool Op125(Mgr& m, const Cmd& c) {
    eventscript::CreateActorsNear(m, {FloatArg(c, 0), 0.0f, FloatArg(c, 1), 1.0f}, Arg(c, 2));
    return true;
}

bool Op126(Mgr& m, const Cmd& c) {
    // The two coordinates are x and z, with height set to 0; the third operand is handed on
    // unchanged.
    eventscript::HideNear(m, {FloatArg(c, 0), 0.0f, FloatArg(c, 1), 1.0f}, Arg(c, 2), nullptr, false);
    return true;
}

bool Op127(Mgr& m, const Cmd& c) {
    CBattle* battle = CBattle::GetInstance();
    if (battle == nullptr || !InRange(Arg(c, 0), 0, 15)) return false;
    const std::uint32_t slot = m.m_registers[Arg(c, 0)];
    // When the unit is not standing, the command fails and the register keeps its slot.
    if (!eventscript::IsStandingUnit(battle->GetArmyOrNull(slot))) return false;
    // The slot was copied above, so the register can be emptied before the removal and does not go
    // on naming a removed unit.
    m.m_registers[Arg(c, 0)] = Mgr::kNoUnit;
    m.Services().RemoveArmyUnit(slot);
    return true;
}

bool Op128(Mgr& m, const Cmd&) {
    IEventScriptServices& s = m.Services();
    std::uint32_t music = 0;
    if (!s.GetGameMusicNumber(&music)) return false;
    // Numbers above 239 are not playable here, so 240 leads to entry 0 of the scenario music,
    // which must itself lie within 0 to 239.
    if (music > 239) {
        const std::int32_t word = s.GetScenarioMusic(0);
        if (!InRange(word, 0, 239)) return false;
        music = static_cast<std::uint32_t>(word);
    }
    s.RequestBGM(music, 0.4975f, 1, 0, 0);
    return true;
}

bool Op129(Mgr& m, const Cmd& c) {
    IEventScriptServices& s = m.Services();
    if (!InRange(Arg(c, 0), 0, 499)) return false;
    // The operand is an index into the scenario music, not a music number; the value found there
    // is checked separately. The request then uses the same settings as Op128.
    const std::int32_t word = s.GetScenarioMusic(Arg(c, 0));
    if (!InRange(word, 0, 239)) return false;
    s.RequestBGM(static_cast<std::uint32_t>(word), 0.4975f, 1, 0, 0);
    return true;
}

bool Op130(Mgr& m, const Cmd&) {
    m.m_campFlag = 1;
    return true;
}
bool Op131(Mgr& m, const Cmd&) {
    m.m_campFlag = 0;
    return true;
}
bool Op132(Mgr& m, const Cmd&) {
    m.m_keepEventUnits = 1;
    return true;
}

bool Op133(Mgr& m, const Cmd&) {
    // Scripts numbered above 511 have no paragraph value to set and fail.
    if (m.m_scriptNo > 511) return false;
    // An answer of 1 stores 2, and any other answer stores 1.
    return m.Services().SetParagraphValue(m.m_scriptNo, m.m_answer == 1 ? 2 : 1);
}

bool Op134(Mgr& m, const Cmd& c) {
    CArmy* unit = m.FindUnit(Arg(c, 0), Arg(c, 1));
    if (!eventscript::IsStandingUnit(unit)) return false;
    // The flag works in reverse: a nonzero operand clears bit 58 and zero sets it.
    if (FlagByte(Arg(c, 2), 1) != 0) {
        unit->ClearFlags(1ull << 58);
    } else {
        unit->SetFlags(1ull << 58);
    }
    return true;
}

// Shared by Op135 to Op137. It needs a standing unit and a condition manager; a nonzero last value
// adds the condition and zero removes it.
bool ChangeCondition(Mgr& m, const CArmy* unit, std::int32_t condition, std::int32_t add) {
    IEventScriptServices& s = m.Services();
    if (!eventscript::IsStandingUnit(unit) || !s.HasConditionManager()) return false;
    if (FlagByte(add, 0) != 0) {
        s.AddCondition(unit->GetSlot(), condition);
    } else {
        s.RemoveCondition(unit->GetSlot(), condition);
    }
    return true;
}

bool Op135(Mgr& m, const Cmd& c) { return ChangeCondition(m, m.FindUnit(Arg(c, 0), Arg(c, 1)), Arg(c, 2), Arg(c, 3)); }
bool Op136(Mgr& m, const Cmd& c) { return ChangeCondition(m, PlayerOf(m), Arg(c, 0), Arg(c, 1)); }
bool Op137(Mgr& m, const Cmd& c) { return ChangeCondition(m, m.FindPartner(), Arg(c, 0), Arg(c, 1)); }

bool Op138(Mgr& m, const Cmd& c) {
    IEventScriptServices& s = m.Services();
    if (s.IsPooledEffect(Arg(c, 0))) return false;
    // The scale is given in percent, so a value of 150 plays the effect at 1.5. The handle is kept
    // as in Op85.
    return KeepEffect(m, s.PlayEffectScaled(Arg(c, 0), PointAt(c, 1), FloatArg(c, 4) / 100.0f));
}

bool Op139(Mgr& m, const Cmd& c) {
    IEventScriptServices& s = m.Services();
    if (!s.IsPooledEffect(Arg(c, 0))) return false;
    s.PlayPooledEffectScaled(Arg(c, 0), PointAt(c, 1), FloatArg(c, 4) / 100.0f);
    return true;
}

bool Op140(Mgr& m, const Cmd&) {
    // Zero means that no sound is held. The handle is reset after the stop, so a second call fails
    // until another positioned sound is played.
    if (m.m_soundHandle == 0) return false;
    m.Services().StopSE(m.m_soundHandle);
    m.m_soundHandle = 0;
    return true;
}

} // namespace

// Fills the table by opcode, so it needs room for at least 141 entries. Entries 64 and 65 must
// already be installed, because 82 and 83 copy whatever those hold at the time of the call.
void InstallEventCommandsII(EventScriptHandler* t) {
    t[77] = Op77; t[78] = Op78; t[79] = Op79; t[80] = Op80; t[81] = Op81; t[84] = Op84;
    t[85] = Op85; t[86] = Op86; t[87] = Op87; t[88] = Op88; t[89] = Op89; t[90] = Op90; t[91] = Op91; t[92] = Op92;
    t[93] = Op93; t[94] = Op94; t[95] = Op95; t[96] = Op96; t[97] = Op97; t[98] = Op98; t[99] = Op99; t[100] = Op100;
    t[101] = Op101; t[102] = Op102; t[103] = Op103; t[104] = Op104; t[105] = Op105; t[106] = Op106; t[107] = Op107;
    t[108] = Op108; t[109] = Op109; t[110] = Op110; t[111] = Op111; t[112] = Op112; t[113] = Op113; t[114] = Op114;
    t[115] = Op115; t[116] = Op116; t[117] = Op117; t[118] = Op118; t[119] = Op119; t[120] = Op120; t[121] = Op121;
    t[122] = Op122; t[123] = Op123; t[124] = Op124; t[125] = Op125; t[126] = Op126; t[127] = Op127; t[128] = Op128;
    t[129] = Op129; t[130] = Op130; t[131] = Op131; t[132] = Op132; t[133] = Op133; t[134] = Op134; t[135] = Op135;
    t[136] = Op136; t[137] = Op137; t[138] = Op138; t[139] = Op139; t[140] = Op140;
    // Shown and hidden as the first group's player and partner commands.
    t[82] = t[64];
    t[83] = t[65];
    // The paired opcodes of the first group behave alike.
    t[8] = Op79;
    // Two opcodes share one function here, so a change to Op77 also changes command 32, just as
    // Op79 serves 8 and Op80 serves 39.
    t[32] = Op77;
    t[39] = Op80;
}

// Event-script commands 0-76: spawning and placing units, walks and turns, motions,
// fly-through and talk cameras, fades, talks with pages and a question, sound, music,
// movies, notices, the world map, unit visibility and halting, gimmick packs. Every
// operand is checked against its range; a bad one or a missing unit does nothing.
#include "engine/math/MathScalar.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/scene/EventScriptOperands.h"
#include "game/battle/scene/EventScriptServices.h"

using eventscript::Arg;
using eventscript::FadePreset;
using eventscript::FloatArg;
using eventscript::InRange;
using eventscript::OptionByte;
using eventscript::UArg;
using eventscript::CreateActorsNear;
using eventscript::HideNear;
using eventscript::SetHalted;

namespace eventscript {

// Turns eighths of a turn into radians in the range above -pi up to and including pi. A count of 6
// gives 1.5 pi, which becomes -pi/2; a count of -4 gives -pi, which becomes pi.
float Direction(std::int32_t eighths) {
    float angle = static_cast<float>(eighths) * (mathconst::kPi / 4.0f);
    // Large counts come back into one turn before the last wrap.
    angle = std::fmod(angle, mathconst::kTwoPi);
    // fmod keeps the sign and leaves less than one full turn, so a single correction in either
    // direction is enough.
    if (angle > mathconst::kPi) angle -= mathconst::kTwoPi;
    if (angle <= -mathconst::kPi) angle += mathconst::kTwoPi;
    return angle;
}

// An index out of range skips its own store and leaves the other alone, which is how a command
// says that it wants no register or no named unit (-1). The kNoUnit of an empty key is stored as
// well, so a register does not go on naming an earlier unit.
void StoreSpawnedSlot(CGossipEventMgr& mgr, std::uint32_t slot, std::int32_t reg, std::int32_t named) {
    if (InRange(reg, 0, 15)) mgr.m_registers[reg] = slot;
    CBattle* battle = CBattle::GetInstance();
    if (battle != nullptr && InRange(named, 0, 99)) battle->SetFamilyUnitSlot(static_cast<std::uint32_t>(named), slot);
}

// For a null unit the output stays unwritten, so callers must test the result unless they have
// checked the unit themselves.
bool UnitPoint(const CArmy* unit, Vector4* out) {
    if (unit == nullptr) return false;
    *out = unit->GetPosition();
    out->w = 1.0f;
    return true;
}

bool IsStandingUnit(const CArmy* unit) { return unit != nullptr && unit->IsAlive(); }

// Halting is bit 0x2000 of the unit's flags. Null is accepted, so a lookup's result can be passed
// straight in.
void SetHalted(CArmy* unit, bool halted) {
    if (unit == nullptr) return;
    if (halted) {
        unit->SetFlags(0x2000);
    } else {
        unit->ClearFlags(0x2000);
    }
}

// Actor-less units near a centre get their actors.
void CreateActorsNear(CGossipEventMgr& m, const Vector4& centre, std::int32_t radius) {
    CBattle* battle = CBattle::GetInstance();
    if (battle == nullptr) return;
    const float r = static_cast<float>(radius);
    // kNoUnit is 536, one past the last slot, so it serves both as the loop's end and as the value
    // for no unit.
    for (std::uint32_t slot = 0; slot < CGossipEventMgr::kNoUnit; ++slot) {
        const CArmy& unit = battle->GetArmy(slot);
        if (!unit.IsActive() || !unit.IsOnSide() || unit.GetActorId() >= 0 || (unit.GetFlags() & 2u) != 0) continue;
        const float dx = unit.GetPosition().x - centre.x, dz = unit.GetPosition().z - centre.z;
        // Distance is measured on the ground plane and compared squared; height plays no part.
        // With radius 500 a unit 300 away in x and 400 in z gives 250000 on both sides and still
        // counts as near.
        if (dx * dx + dz * dz <= r * r) m.Services().SpawnCrowdActor(slot);
    }
}

// Hides by setting bit 0x4000 on the active units within the radius. Units outside it keep
// whatever visibility they had.
void HideNear(CGossipEventMgr& m, const Vector4& centre, std::int32_t radius, CArmy* centreUnit, bool showCentre) {
    CBattle* battle = CBattle::GetInstance();
    if (battle == nullptr) return;
    const float r = static_cast<float>(radius);
    for (std::uint32_t slot = 0; slot < CGossipEventMgr::kNoUnit; ++slot) {
        CArmy& unit = battle->GetArmy(slot);
        if (!unit.IsActive() || !unit.IsOnSide()) continue;
        const float dx = unit.GetPosition().x - centre.x, dz = unit.GetPosition().z - centre.z;
        if (dx * dx + dz * dz <= r * r) unit.SetFlags(0x4000);
    }
    // The centre unit lies at distance 0 and is normally hidden by the loop too, so showing it has
    // to come last.
    if (showCentre) m.ShowUnit(centreUnit, true);
}

} // namespace eventscript

namespace {

using Mgr = CGossipEventMgr;
using Cmd = EventCommand;

// An empty key means the number had no unit data; the spawn service is then not called and the
// caller stores kNoUnit.
std::uint32_t SpawnWithKey(Mgr& m, const CUnitKey& key, std::uint32_t spawnKind, const Vector4& at, float direction) {
    if (key.IsEmpty()) return Mgr::kNoUnit;
    return m.Services().SpawnUnit(spawnKind, at, direction, key);
}

// The point a camera aims at on a unit: its joint when the actor gives one.
bool JointPoint(Mgr& m, const CArmy* unit, Vector4* out) {
    // The unit's own position goes in first, so a unit without an actor still gives the camera a
    // point. False is returned only for a missing unit.
    if (!eventscript::UnitPoint(unit, out)) return false;
    if (unit->GetActorId() >= 0 && m.Services().GetActorJointPosition(unit->GetActorId(), out)) out->w = 1.0f;
    return true;
}

// Reads three operands in a row as x, y and z, taken as they are; GroundPosition, by contrast,
// treats the middle one as an offset from the ground.
Vector4 CommandPoint(const Cmd& c, std::uint32_t first) {
    return {FloatArg(c, first), FloatArg(c, first + 1), FloatArg(c, first + 2), 1.0f};
}

// Two anchors pulled apart sideways so both speakers stay in the shot.
void PlaceTwoShot(Vector4* p, Vector4* q, std::int32_t side) {
    // The shift grows with the distance between the two: a quarter of it plus 115, so anchors 400
    // apart move by 215 each.
    const float dx = q->x - p->x, dy = q->y - p->y, dz = q->z - p->z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz) * 0.25f + 115.0f;
    // Both headings are taken before either anchor moves, since the lines below change p first.
    // They point in opposite directions, so the same offset added to both sends the anchors to
    // opposite sides of the line between them.
    const float a = Atan2Wrapped(q->x - p->x, q->z - p->z);
    const float b = Atan2Wrapped(p->x - q->x, p->z - q->z);
    // The offsets are -150 degrees for side 1 and 130 degrees for side 0, which push each anchor
    // backwards and sideways. Another side value leaves 0, so each anchor moves along the line
    // towards the other.
    const float o = side == 1 ? -2.6179938f : (side == 0 ? 2.268928f : 0.0f);
    p->x += SinApprox(o + a) * d;
    p->z += CosApprox(o + a) * d;
    q->x += SinApprox(o + b) * d;
    q->z += CosApprox(o + b) * d;
    p->y -= 35.0f;
    q->y -= 35.0f;
}

// The common end of the fly-through commands, and the place where the fade state for the script's
// end is kept up to date. The two points are the camera path's anchors, t1 and t2 its two fade
// times.
void StartFlyThrough(Mgr& m, std::int32_t path, const Vector4& a1, const Vector4& a2, std::int32_t t1, std::int32_t t2,
                     std::int32_t selector, std::int32_t flag) {
    // Checked before the fade state is touched, so a bad path number changes nothing.
    if (!InRange(path, 0, 99)) return;
    const std::int32_t preset = FadePreset(selector);
    // A positive t2 leaves a fade-out pending. Either time above 0 also replaces the preset for
    // the end; with both at 0 the earlier preset stays. Times of 30 and 0 thus store the preset
    // but clear the pending mark.
    m.m_fadeOutPending = t2 > 0 ? 1 : 0;
    if (t1 > 0 || t2 > 0) m.m_endFadePreset = static_cast<std::uint32_t>(preset);
    m.Services().StartCameraPath(path, a1, a2, t1, t2, preset, static_cast<std::uint8_t>(flag & 0xFF));
}

// A two-unit fly-through: P and Q placed side by side.
void FlyTwoShot(Mgr& m, std::int32_t path, const CArmy* pUnit, const CArmy* qUnit, std::int32_t t1, std::int32_t t2,
                std::int32_t selector, std::int32_t flag, std::int32_t side) {
    // The range test is repeated here so that no joint is looked up for a path that would be
    // refused anyway. One missing unit cancels the whole shot.
    if (!InRange(path, 0, 99)) return;
    Vector4 p, q;
    if (!JointPoint(m, pUnit, &p) || !JointPoint(m, qUnit, &q)) return;
    PlaceTwoShot(&p, &q, side);
    StartFlyThrough(m, path, p, q, t1, t2, selector, flag);
}

void FlyPointShot(Mgr& m, std::int32_t path, const CArmy* unit, const Vector4& point, std::int32_t t1, std::int32_t t2,
                  std::int32_t selector, std::int32_t flag, std::int32_t side) {
    if (!InRange(path, 0, 99)) return;
    Vector4 p;
    if (!JointPoint(m, unit, &p)) return;
    // PlaceTwoShot moves both of its points, so the caller's constant point is copied first.
    Vector4 q = point;
    PlaceTwoShot(&p, &q, side);
    StartFlyThrough(m, path, p, q, t1, t2, selector, flag);
}

// The point and the joint go in unshifted, unlike in the two shots above, so there is no side
// argument.
void FlyPointToUnit(Mgr& m, std::int32_t path, const Vector4& point, const CArmy* unit, std::int32_t t1, std::int32_t t2,
                    std::int32_t selector, std::int32_t flag) {
    if (!InRange(path, 0, 99)) return;
    Vector4 joint;
    if (!JointPoint(m, unit, &joint)) return;
    StartFlyThrough(m, path, point, joint, t1, t2, selector, flag);
}

// The track receives the target's position at this moment and not the unit, so it has no link to a
// target that walks on. Mode 1 is the turn; the walking commands pass 0.
void TurnTowards(Mgr& m, CArmy* turning, const CArmy* target, bool motionFirst) {
    if (turning == nullptr || target == nullptr) return;
    // Motion 530 is asked for before the track is added and needs an actor; a unit without one
    // still gets its turn.
    if (motionFirst && turning->GetActorId() >= 0) m.Services().RequestActorMotion(turning->GetActorId(), 530);
    Vector4 at;
    (void)eventscript::UnitPoint(target, &at);
    m.AddMoveTrack(at, turning, 1);
}


// An operand of -1 is 0xFFFFFFFF when read unsigned and so falls back to 30, like other values
// from 65536 up. 65535 still passes through unchanged.
float TalkCameraFloat(std::uint32_t operand) { return operand >= 65536u ? 30.0f : static_cast<float>(operand); }

// Takes four operands in a row from the given index: two camera values, then two bytes cut from
// their operands. The speakers are recorded before the camera starts; if one is missing, the
// earlier pair and camera are left alone. The manager only points at these units and does not own
// them.
void StartTalkShot(Mgr& m, const CArmy* a, const CArmy* b, const Cmd& c, std::uint32_t first) {
    if (a == nullptr || b == nullptr) return;
    m.m_talkUnits[0] = a;
    m.m_talkUnits[1] = b;
    m.Services().StartTalkCamera(TalkCameraFloat(UArg(c, first)), TalkCameraFloat(UArg(c, first + 1)),
                                 static_cast<std::uint8_t>(UArg(c, first + 2) & 0xFF),
                                 static_cast<std::uint8_t>(UArg(c, first + 3) & 0xFF));
}



// Registers hold slot numbers written by the spawning commands, not pointers, so the unit is
// looked up again at each use. Null comes back without a battle or for a register outside 0-15.
CArmy* RegisterUnit(Mgr& m, std::int32_t reg) {
    CBattle* battle = CBattle::GetInstance();
    if (battle == nullptr || !InRange(reg, 0, 15)) return nullptr;
    return battle->GetArmyOrNull(m.m_registers[reg]);
}

// The same lookup that a family operand of -1 reaches in commands without a range check, such as
// Op9.
CArmy* PlayerUnit(Mgr& m) { return m.FindFamilyUnit(-1); }

// Operands: family number, x, height offset, z, direction in eighths of a turn, register, named
// unit. The result is true even if the key was empty and kNoUnit was stored.
bool Op1(Mgr& m, const Cmd& c) {
    if (!InRange(Arg(c, 0), 0, 99)) return false;
    const std::uint32_t slot = SpawnWithKey(m, m.Services().FindFamilyKey(Arg(c, 0)), 0,
                                            m.GroundPosition(Arg(c, 1), Arg(c, 2), Arg(c, 3)),
                                            eventscript::Direction(Arg(c, 4)));
    eventscript::StoreSpawnedSlot(m, slot, Arg(c, 5), Arg(c, 6));
    return true;
}

bool Op2(Mgr& m, const Cmd& c) {
    static constexpr std::int32_t kLimits[4] = {2000, 500, 3000, 1000};
    const std::int32_t kind = Arg(c, 0), id = Arg(c, 1);
    // The kind is tested first because it indexes the limit table. Kind 1, for example, accepts
    // ids 0 to 499.
    if (!InRange(kind, 0, 3) || !InRange(id, 0, kLimits[kind] - 1)) return false;
    return QueueTalkChain(m.m_talkQueue, kind, id);
}

bool Op3(Mgr& m, const Cmd& c) {
    if (!InRange(Arg(c, 0), 0, 15) || Arg(c, 1) < 0) return false;
    // One handle is kept for both sound commands, so a later sound replaces the handle of an
    // earlier one.
    m.m_soundHandle = m.Services().PlaySE(UArg(c, 0), UArg(c, 1));
    return true;
}

bool Op4(Mgr& m, const Cmd& c) {
    if (!InRange(Arg(c, 0), 0, 239)) return false;
    m.Services().RequestBGM(UArg(c, 0), 0.4975f, 1, 0, 0);
    return true;
}

// Stops the music only if the named track is the current target and is not the remembered one; a
// different track playing by now is left alone.
bool Op5(Mgr& m, const Cmd& c) {
    if (!InRange(Arg(c, 0), 0, 239)) return false;
    IEventScriptServices& s = m.Services();
    if (UArg(c, 0) == s.GetTargetBGMId() && UArg(c, 0) != s.GetRememberedBGMId()) s.StopBGM(500);
    return true;
}

// Operand 1 of -1 picks the main character, another value names a register filled by an earlier
// spawn.
bool Op6(Mgr& m, const Cmd& c) {
    const CArmy* unit = Arg(c, 1) == -1 ? m.FindMainCharacter() : RegisterUnit(m, Arg(c, 1));
    m.RequestArmyMotion(unit, Arg(c, 0), OptionByte(Arg(c, 2)));
    return unit != nullptr;
}

bool Op7(Mgr& m, const Cmd& c) {
    // The family number must lie in 0-99 even when operand 2 names a register and the number is
    // not used for the lookup.
    if (!InRange(Arg(c, 0), 0, 99)) return false;
    const CArmy* unit = Arg(c, 2) == -1 ? m.FindFamilyUnit(Arg(c, 0)) : RegisterUnit(m, Arg(c, 2));
    m.RequestArmyMotion(unit, Arg(c, 1), OptionByte(Arg(c, 3)));
    return unit != nullptr;
}

bool Op9(Mgr& m, const Cmd& c) {
    m.AddMoveTrack(m.GroundPosition(Arg(c, 1), Arg(c, 2), Arg(c, 3)), m.FindFamilyUnit(Arg(c, 0)), 0);
    return true;
}

// The unit of operand 2 becomes the first anchor and that of operand 1 the second. The order
// matters, since the path gets its anchors by position.
bool Op10(Mgr& m, const Cmd& c) {
    FlyTwoShot(m, Arg(c, 0), m.FindFamilyUnit(Arg(c, 2)), m.FindFamilyUnit(Arg(c, 1)), Arg(c, 3), Arg(c, 4), Arg(c, 5),
               Arg(c, 6), Arg(c, 7));
    return true;
}

bool Op11(Mgr& m, const Cmd& c) {
    FlyPointToUnit(m, Arg(c, 0), CommandPoint(c, 2), m.FindFamilyUnit(Arg(c, 1)), Arg(c, 5), Arg(c, 6), Arg(c, 7), Arg(c, 8));
    return true;
}

bool Op12(Mgr& m, const Cmd& c) {
    FlyPointShot(m, Arg(c, 0), m.FindFamilyUnit(Arg(c, 4)), CommandPoint(c, 1), Arg(c, 5), Arg(c, 6), Arg(c, 7), Arg(c, 8),
                 Arg(c, 9));
    return true;
}

// Two fixed points without any shift; the point from operands 4-6 is the first anchor and the one
// from 1-3 the second.
bool Op13(Mgr& m, const Cmd& c) {
    StartFlyThrough(m, Arg(c, 0), CommandPoint(c, 4), CommandPoint(c, 1), Arg(c, 7), Arg(c, 8), Arg(c, 9), Arg(c, 10));
    return true;
}

// The player is both anchors. The distance is then 0 and the two headings are equal, so both
// points shift the same way by 115 and still coincide.
bool Op14(Mgr& m, const Cmd& c) {
    const CArmy* player = PlayerUnit(m);
    FlyTwoShot(m, Arg(c, 0), player, player, Arg(c, 3), Arg(c, 4), Arg(c, 5), Arg(c, 6), Arg(c, 7));
    return true;
}

bool Op15(Mgr& m, const Cmd& c) {
    FlyTwoShot(m, Arg(c, 0), m.FindFamilyUnit(Arg(c, 1)), PlayerUnit(m), Arg(c, 2), Arg(c, 3), Arg(c, 4), Arg(c, 5),
               Arg(c, 6));
    return true;
}

// Op15 with its anchors swapped: here the player comes first and the family unit second.
bool Op16(Mgr& m, const Cmd& c) {
    FlyTwoShot(m, Arg(c, 0), PlayerUnit(m), m.FindFamilyUnit(Arg(c, 1)), Arg(c, 2), Arg(c, 3), Arg(c, 4), Arg(c, 5),
               Arg(c, 6));
    return true;
}

bool Op17(Mgr& m, const Cmd& c) {
    FlyPointToUnit(m, Arg(c, 0), CommandPoint(c, 1), PlayerUnit(m), Arg(c, 4), Arg(c, 5), Arg(c, 6), Arg(c, 7));
    return true;
}

bool Op18(Mgr& m, const Cmd& c) {
    FlyPointShot(m, Arg(c, 0), PlayerUnit(m), CommandPoint(c, 1), Arg(c, 4), Arg(c, 5), Arg(c, 6), Arg(c, 7), Arg(c, 8));
    return true;
}

// Turns without the motion request that Op20 and Op21 make when the player is one of the two.
bool Op19(Mgr& m, const Cmd& c) {
    TurnTowards(m, m.FindFamilyUnit(Arg(c, 0)), m.FindFamilyUnit(Arg(c, 1)), false);
    return true;
}

bool Op20(Mgr& m, const Cmd& c) {
    TurnTowards(m, PlayerUnit(m), m.FindFamilyUnit(Arg(c, 0)), true);
    return true;
}

bool Op21(Mgr& m, const Cmd& c) {
    TurnTowards(m, m.FindFamilyUnit(Arg(c, 0)), PlayerUnit(m), true);
    return true;
}

bool Op22(Mgr& m, const Cmd& c) {
    IEventScriptServices& s = m.Services();
    if (!s.HasScreenFade()) return false;
    const std::int32_t preset = FadePreset(Arg(c, 0));
    // The sub fade takes seconds and the plain fade takes frames. The operand is in frames at 60
    // per second, so 90 becomes 1.5 seconds; a negative time is raised to 0.
    if (s.IsFadeActiveB()) {
        const float seconds = FloatArg(c, 1) / 60.0f;
        s.StartSubFade(0, seconds < 0.0f ? 0.0f : seconds, preset);
    } else {
        s.StartFadeFrames(0, FloatArg(c, 1), preset);
    }
    // This fade settles a fade-out left pending by Op23 or a fly-through; the preset is still
    // remembered for the script's end.
    m.m_fadeOutPending = 0;
    m.m_endFadePreset = static_cast<std::uint32_t>(preset);
    return true;
}

// The counterpart of Op22: it goes through the sub fade in either case and leaves the fade-out
// pending.
bool Op23(Mgr& m, const Cmd& c) {
    IEventScriptServices& s = m.Services();
    if (!s.HasScreenFade()) return false;
    const std::int32_t preset = FadePreset(Arg(c, 0));
    const float seconds = FloatArg(c, 1) / 60.0f;
    s.StartSubFade(1, seconds < 0.0f ? 0.0f : seconds, preset);
    m.m_fadeOutPending = 1;
    m.m_endFadePreset = static_cast<std::uint32_t>(preset);
    return true;
}

bool Op24(Mgr& m, const Cmd& c) {
    if (!InRange(Arg(c, 0), 0, 69)) return false;
    IEventScriptServices& s = m.Services();
    // A movie starts directly only when no back read is active, no player action is being waited
    // for and the scene is not busy. Otherwise it goes to the battle environment as a request, and
    // without that environment the command fails.
    if (!s.IsBackReadActive() && m.m_pauseForPlayerAction == 0 && m.m_sceneBusy == 0) {
        s.PlayMovie(Arg(c, 0));
        return true;
    }
    CBattleEnv* env = CBattleEnv::GetInstance();
    if (env == nullptr) return false;
    SBattleMovieRequest request;
    request.movie = Arg(c, 0);
    request.options[0] = request.options[1] = request.options[2] = 1;
    return env->PushRequest(request);
}

bool Op25(Mgr& m, const Cmd& c) {
    if (!InRange(Arg(c, 0), 0, 15) || Arg(c, 1) < 0) return false;
    // The fourth component comes from operand 5 here, where CommandPoint would put 1.
    const Vector4 at = {FloatArg(c, 2), FloatArg(c, 3), FloatArg(c, 4), FloatArg(c, 5)};
    m.m_soundHandle = m.Services().PlaySEAt(UArg(c, 0), UArg(c, 1), at);
    return true;
}

bool Op26(Mgr& m, const Cmd&) {
    m.m_keepCamera = 1;
    return true;
}

// Opcode 27 is accepted and has no effect.
bool Op27(Mgr&, const Cmd&) { return true; }

bool Op28(Mgr& m, const Cmd&) {
    m.Services().RequestCameraType(9, 0);
    return true;
}

// Scenario 5 refuses the popup. Operand 0 or -1 opens the plain dialog and leaves the shown mark
// alone; other values set the mark and, in a combat scene, take the popup from the scenario.
bool Op29(Mgr& m, const Cmd& c) {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    if (env != nullptr && env->GetScenarioId() == 5) return false;
    IEventScriptServices& s = m.Services();
    if (Arg(c, 0) == 0 || Arg(c, 0) == -1) {
        s.OpenPopupDialog();
        return true;
    }
    if (env != nullptr && !env->IsNonCombatScene()) {
        s.SetupPopupFromScenario();
    } else {
        s.OpenPopupDialog();
    }
    m.m_popupShown = 1;
    return true;
}

bool Op30(Mgr& m, const Cmd&) {
    if (!m.Services().ShowWorldMap()) return false;
    // The environment's bit 30 follows the map: it is requested once the map was really shown, and
    // Op31 clears it the same way. Without an environment the map command still succeeds.
    if (CBattleEnv* env = CBattleEnv::GetInstance()) env->RequestSetFlags(1ull << 30);
    return true;
}

bool Op31(Mgr& m, const Cmd&) {
    if (!m.Services().HideWorldMap()) return false;
    if (CBattleEnv* env = CBattleEnv::GetInstance()) env->RequestClearFlags(1ull << 30);
    return true;
}

bool Op33(Mgr& m, const Cmd& c) {
    m.Services().PostNotice(1, Arg(c, 0));
    return true;
}

// Shows one page of a talk: it looks up the record, fills the window, plays the voice and notes
// whether a question follows. Operands are kind, id, the window's interactive byte and the
// question byte.
bool Op34(Mgr& m, const Cmd& c) {
    m.m_talkKind = UArg(c, 0);
    m.m_talkId = UArg(c, 1);
    const std::int32_t kind = Arg(c, 0), id = Arg(c, 1);
    IEventScriptServices& s = m.Services();
    SEventTalkRecord record;
    if (!InRange(kind, 0, 3) || !s.GetTalkRecord(kind, id, &record)) return false;
    m.m_talkNextId = static_cast<std::uint32_t>(record.nextId);
    // 255 is passed as the face when the speaker is outside 0-99, so the face service is not asked
    // about such a number.
    const std::uint8_t face = InRange(record.speaker, 0, 99) ? s.GetSpeakerFace(record.speaker) : 255;
    const std::uint8_t button = static_cast<std::uint8_t>(UArg(c, 2) & 0xFF);
    // The third argument is 0 only on a last page (next id -1) with a nonzero interactive byte. A
    // page with a successor, or with the byte at 0, passes 1.
    m.m_talkWindow.ShowMessage(record.speaker, s.GetExtraText(kind, id), (record.nextId != -1 || button == 0) ? 1 : 0, 1,
                               (record.speaker != -1 && record.speaker != 16) ? 1 : 0, face,
                               static_cast<std::uint32_t>(record.extraId), 0, 1.0f, 0, 31.0f, 0, 0);
    if (InRange(record.voiceId, 0, 3264)) s.PlayVoice(record.voiceId);
    m.m_talkWindow.interactive = button;
    m.m_questionPending = static_cast<std::uint8_t>(UArg(c, 3) & 0xFF);
    return true;
}

// Changes the message window in place: a page opened by Op34 with the byte at 0 becomes
// interactive without being shown again.
bool Op35(Mgr& m, const Cmd&) {
    m.m_talkWindow.interactive = 1;
    return true;
}

bool Op36(Mgr& m, const Cmd& c) {
    const std::uint32_t id = m.ResolveMusicId(UArg(c, 0));
    // The range is tested after resolving, because the operand may stand for another track number.
    // In the queue entry a second operand of -1 becomes 0.
    if (id >= 240) return false;
    return m.m_musicQueue.Add(EventMusicEntry{id, Arg(c, 1) == -1 ? 0u : UArg(c, 1)});
}

// Works like Op1 with a monster number from 0 to 199. Passing -1 as the named unit means the slot
// can be found again only through the register or a unit lookup.
bool Op37(Mgr& m, const Cmd& c) {
    if (!InRange(Arg(c, 0), 0, 199)) return false;
    const std::uint32_t kind = Arg(c, 5) == 1 ? 1u : 0u;
    const std::uint32_t slot = SpawnWithKey(m, m.Services().FindMonsterKey(Arg(c, 0)), kind,
                                            m.GroundPosition(Arg(c, 1), Arg(c, 2), Arg(c, 3)),
                                            eventscript::Direction(Arg(c, 4)));
    eventscript::StoreSpawnedSlot(m, slot, Arg(c, 6), -1);
    return true;
}

bool Op38(Mgr& m, const Cmd& c) {
    m.AddMoveTrack(m.GroundPosition(Arg(c, 1), Arg(c, 2), Arg(c, 3)), m.FindMonsterUnit(Arg(c, 0)), 0);
    return true;
}

// Falls back to side 0 when there is no battle or no controlled unit, so the two commands below
// still have a side to compare with.
std::int32_t ControlledSide(Mgr& m) {
    const CBattle* battle = CBattle::GetInstance();
    const CArmy* player = battle != nullptr ? battle->GetArmyOrNull(m.Services().GetControlledUnitSlot()) : nullptr;
    return player != nullptr ? player->GetSide() : 0;
}

bool Op40(Mgr& m, const Cmd& c) {
    CBattle* battle = CBattle::GetInstance();
    if (battle == nullptr) return false;
    const std::int32_t side = ControlledSide(m);
    for (std::uint32_t slot = 0; slot < Mgr::kNoUnit; ++slot) {
        // The characters' slots keep their own visibility.
        if (slot >= 488 && slot <= 503) continue;
        CArmy& unit = battle->GetArmy(slot);
        if (!unit.IsActive() || !unit.IsOnSide()) continue;
        // Operand 1 applies to the controlled unit's side and operand 0 to the others. Operands 0
        // and 1 therefore hide the opposing units and show the own side.
        const std::uint32_t byte = UArg(c, unit.GetSide() == side ? 1 : 0) & 0xFF;
        m.ShowUnit(&unit, byte != 0);
    }
    return true;
}

// Picks its operand by side as Op40 does, but slots 488-503 are not skipped, so the characters are
// halted too.
bool Op41(Mgr& m, const Cmd& c) {
    CBattle* battle = CBattle::GetInstance();
    if (battle == nullptr) return false;
    const std::int32_t side = ControlledSide(m);
    for (std::uint32_t slot = 0; slot < Mgr::kNoUnit; ++slot) {
        CArmy& unit = battle->GetArmy(slot);
        if (!unit.IsActive() || !unit.IsOnSide()) continue;
        SetHalted(&unit, (UArg(c, unit.GetSide() == side ? 1 : 0) & 0xFF) != 0);
    }
    return true;
}

bool Op42(Mgr& m, const Cmd& c) {
    if (!InRange(Arg(c, 0), 0, 63) || !InRange(Arg(c, 1), 0, 2)) return false;
    CBattle* battle = CBattle::GetInstance();
    const S_SPAWN_POINT* point = battle != nullptr ? battle->GetSpawnPointRecord(UArg(c, 0)) : nullptr;
    // A record of kind -1 is an unused spawn point, and its state must not be set.
    if (point == nullptr || point->kind == -1) return false;
    m.Services().SetSpawnPointState(UArg(c, 0), UArg(c, 1));
    return true;
}

// Stricter than SetHalted alone: a unit that is inactive or on no side is refused and keeps its
// flag.
bool HaltFound(CArmy* unit, std::int32_t flag) {
    if (unit == nullptr || !unit->IsActive() || !unit->IsOnSide()) return false;
    SetHalted(unit, flag != 0);
    return true;
}

bool Op43(Mgr& m, const Cmd& c) { return HaltFound(m.FindMonsterUnit(Arg(c, 0)), Arg(c, 1)); }
bool Op44(Mgr& m, const Cmd& c) { return HaltFound(m.FindFamilyUnit(Arg(c, 0)), Arg(c, 1)); }

bool Op45(Mgr& m, const Cmd& c) {
    // As in Op7, the number is checked even if a register supplies the unit; here the limit is
    // 199.
    if (!InRange(Arg(c, 0), 0, 199)) return false;
    const CArmy* unit = Arg(c, 2) == -1 ? m.FindMonsterUnit(Arg(c, 0)) : RegisterUnit(m, Arg(c, 2));
    m.RequestArmyMotion(unit, Arg(c, 1), OptionByte(Arg(c, 3)));
    return unit != nullptr;
}

bool Op46(Mgr& m, const Cmd& c) {
    // The option is the operand's low byte as it stands, without the OptionByte step the other
    // motion commands use.
    m.RequestArmyMotion(m.FindSpawnPointUnit(Arg(c, 0)), Arg(c, 1), static_cast<std::uint8_t>(UArg(c, 2) & 0xFF));
    return true;
}

bool Op47(Mgr& m, const Cmd& c) {
    SetHalted(m.FindSpawnPointUnit(Arg(c, 0)), Arg(c, 1) != 0);
    return true;
}

// Shared by the three commands below, which differ only in how they find the centre unit; without
// one nothing is created.
bool ActorsNear(Mgr& m, const CArmy* centre, std::int32_t radius) {
    Vector4 at;
    if (!eventscript::UnitPoint(centre, &at)) return false;
    CreateActorsNear(m, at, radius);
    return true;
}

bool Op48(Mgr& m, const Cmd& c) { return ActorsNear(m, m.FindUnit(Arg(c, 0), Arg(c, 1)), Arg(c, 2)); }
bool Op49(Mgr& m, const Cmd& c) { return ActorsNear(m, PlayerUnit(m), Arg(c, 0)); }
bool Op50(Mgr& m, const Cmd& c) { return ActorsNear(m, m.FindPartner(), Arg(c, 0)); }

// The unit goes along with its position because HideNear may have to show it again afterwards.
bool HideAround(Mgr& m, CArmy* centre, std::int32_t radius, std::int32_t keep) {
    Vector4 at;
    if (!eventscript::UnitPoint(centre, &at)) return false;
    HideNear(m, at, radius, centre, keep != 0);
    return true;
}

bool Op51(Mgr& m, const Cmd& c) { return HideAround(m, m.FindUnit(Arg(c, 0), Arg(c, 1)), Arg(c, 2), Arg(c, 3)); }
bool Op52(Mgr& m, const Cmd& c) { return HideAround(m, PlayerUnit(m), Arg(c, 0), Arg(c, 1)); }
bool Op53(Mgr& m, const Cmd& c) { return HideAround(m, m.FindPartner(), Arg(c, 0), Arg(c, 1)); }

// The last argument is the index where the camera operands begin: 2 here after two unit numbers, 1
// after a single one, 0 when both speakers are implied.
bool Op54(Mgr& m, const Cmd& c) {
    StartTalkShot(m, m.FindFamilyUnit(Arg(c, 0)), m.FindFamilyUnit(Arg(c, 1)), c, 2);
    return true;
}
bool Op55(Mgr& m, const Cmd& c) {
    StartTalkShot(m, PlayerUnit(m), m.FindFamilyUnit(Arg(c, 0)), c, 1);
    return true;
}
bool Op56(Mgr& m, const Cmd& c) {
    // Both speakers come from the event-unit lookup; the second has the fixed number 100, which
    // lies outside the family range of 0-99.
    StartTalkShot(m, m.FindEventFamilyUnit(Arg(c, 0)), m.FindEventFamilyUnit(100), c, 1);
    return true;
}
bool Op57(Mgr& m, const Cmd& c) {
    StartTalkShot(m, m.FindFamilyUnit(Arg(c, 0)), m.FindPartner(), c, 1);
    return true;
}
bool Op58(Mgr& m, const Cmd& c) {
    StartTalkShot(m, m.FindPartner(), m.FindFamilyUnit(Arg(c, 0)), c, 1);
    return true;
}
bool Op59(Mgr& m, const Cmd& c) {
    StartTalkShot(m, m.FindPartner(), PlayerUnit(m), c, 0);
    return true;
}
bool Op60(Mgr& m, const Cmd& c) {
    StartTalkShot(m, PlayerUnit(m), m.FindPartner(), c, 0);
    return true;
}

bool Op61(Mgr& m, const Cmd& c) {
    m.Services().CloseTalkCamera(static_cast<std::uint8_t>(UArg(c, 0) & 0xFF));
    return true;
}

bool Op62(Mgr& m, const Cmd& c) {
    IEventScriptServices& s = m.Services();
    if (!s.HasGimmickPacks() || !InRange(Arg(c, 0), 0, 199)) return false;
    // The vector is replaced only if none of its three operands is -1; one -1 is enough to keep
    // the pack's present vector. The pack is applied in both cases.
    if (Arg(c, 1) != -1 && Arg(c, 2) != -1 && Arg(c, 3) != -1) s.SetGimmickVector(UArg(c, 0), CommandPoint(c, 1));
    s.ApplyGimmickPack(UArg(c, 0));
    return true;
}

bool Op63(Mgr& m, const Cmd& c) {
    m.ShowUnit(m.FindUnit(Arg(c, 0), Arg(c, 1)), Arg(c, 2) != 0);
    return true;
}
bool Op64(Mgr& m, const Cmd& c) {
    m.ShowUnit(PlayerUnit(m), Arg(c, 0) != 0);
    return true;
}
bool Op65(Mgr& m, const Cmd& c) {
    m.ShowUnit(m.FindPartner(), Arg(c, 0) != 0);
    return true;
}

// The flag belongs to the actor, so a unit that has none makes the command fail.
bool ClearMotionFlag(Mgr& m, const CArmy* unit) {
    if (unit == nullptr || unit->GetActorId() < 0) return false;
    m.Services().SetActorMotionFlag(unit->GetActorId(), false);
    return true;
}

bool Op69(Mgr& m, const Cmd& c) { return ClearMotionFlag(m, m.FindUnit(Arg(c, 0), Arg(c, 1))); }
bool Op70(Mgr& m, const Cmd&) { return ClearMotionFlag(m, PlayerUnit(m)); }
bool Op71(Mgr& m, const Cmd&) { return ClearMotionFlag(m, m.FindPartner()); }

bool Op72(Mgr& m, const Cmd& c) {
    m.RequestUnitMotion(Arg(c, 0), Arg(c, 1), Arg(c, 2), OptionByte(Arg(c, 3)));
    return true;
}
bool Op73(Mgr& m, const Cmd& c) {
    m.RequestArmyMotion(m.FindMainCharacter(), Arg(c, 0), OptionByte(Arg(c, 1)));
    return true;
}
bool Op74(Mgr& m, const Cmd& c) {
    m.RequestArmyMotion(m.FindPartner(), Arg(c, 0), OptionByte(Arg(c, 1)));
    return true;
}

// Operand 0 chooses where the key comes from: a family number, a monster number, the unit of a
// spawn point, or the unit in a register. The last two spawn another unit of the kind found there.
bool Op75(Mgr& m, const Cmd& c) {
    IEventScriptServices& s = m.Services();
    const std::int32_t kind = Arg(c, 0), id = Arg(c, 1);
    CUnitKey key;
    if (kind == 0 && InRange(id, 0, 99)) {
        key = s.FindFamilyKey(id);
    } else if (kind == 1 && InRange(id, 0, 199)) {
        key = s.FindMonsterKey(id);
    } else if (kind == 2 || kind == 3) {
        const CArmy* found = kind == 2 ? m.FindSpawnPointUnit(id) : RegisterUnit(m, id);
        if (found == nullptr) return false;
        const CUnitKey& own = found->GetKey();
        // The key is looked up afresh from the found unit's id and not copied from it. Id 0xFFFF
        // and kinds other than these three end the command before anything is spawned.
        if (own.kind == CUnitKey::kFamilyMember && own.id != 0xFFFF) {
            key = s.FindFamilyKey(own.id);
        } else if (own.kind == CUnitKey::kAllyMonster || own.kind == CUnitKey::kEnemyMonster) {
            key = s.FindMonsterKey(own.id);
        } else {
            return false;
        }
    } else {
        return false;
    }
    // Unlike Op1 and Op37, the spawn kind is passed on from operand 6 without a check.
    const std::uint32_t slot = SpawnWithKey(m, key, UArg(c, 6), m.GroundPosition(Arg(c, 2), Arg(c, 3), Arg(c, 4)),
                                            eventscript::Direction(Arg(c, 5)));
    eventscript::StoreSpawnedSlot(m, slot, Arg(c, 7), Arg(c, 8));
    return true;
}

bool Op76(Mgr& m, const Cmd& c) {
    std::int32_t main = 0, partner = 0;
    if (!m.GetMainCharacterNumber(&main, &partner)) return false;
    const std::uint32_t slot = SpawnWithKey(m, m.Services().FindFamilyKey(main), 0,
                                            m.GroundPosition(Arg(c, 0), Arg(c, 1), Arg(c, 2)),
                                            eventscript::Direction(Arg(c, 3)));
    // The main character's number is 0 or 11, and the named unit follows it: 0 is stored under 0,
    // 11 under 1.
    eventscript::StoreSpawnedSlot(m, slot, Arg(c, 4), main == 0 ? 0 : 1);
    return true;
}

} // namespace

// The table must have room for at least 77 entries. Entries 8, 32, 39 and 66-68 are left as they
// were, so clearing or filling them is up to the caller.
void InstallEventCommandsI(EventScriptHandler* t) {
    t[1] = Op1; t[2] = Op2; t[3] = Op3; t[4] = Op4; t[5] = Op5; t[6] = Op6; t[7] = Op7; t[9] = Op9;
    t[10] = Op10; t[11] = Op11; t[12] = Op12; t[13] = Op13; t[14] = Op14; t[15] = Op15; t[16] = Op16; t[17] = Op17;
    t[18] = Op18; t[19] = Op19; t[20] = Op20; t[21] = Op21; t[22] = Op22; t[23] = Op23; t[24] = Op24; t[25] = Op25;
    t[26] = Op26; t[27] = Op27; t[28] = Op28; t[29] = Op29; t[30] = Op30; t[31] = Op31; t[33] = Op33; t[34] = Op34;
    t[35] = Op35; t[36] = Op36; t[37] = Op37; t[38] = Op38; t[40] = Op40; t[41] = Op41; t[42] = Op42; t[43] = Op43;
    t[44] = Op44; t[45] = Op45; t[46] = Op46; t[47] = Op47; t[48] = Op48; t[49] = Op49; t[50] = Op50; t[51] = Op51;
    t[52] = Op52; t[53] = Op53; t[54] = Op54; t[55] = Op55; t[56] = Op56; t[57] = Op57; t[58] = Op58; t[59] = Op59;
    t[60] = Op60; t[61] = Op61; t[62] = Op62; t[63] = Op63; t[64] = Op64; t[65] = Op65; t[69] = Op69; t[70] = Op70;
    t[71] = Op71; t[72] = Op72; t[73] = Op73; t[74] = Op74; t[75] = Op75; t[76] = Op76;
    // The paired opcodes behave alike.
    t[0] = Op76;
}

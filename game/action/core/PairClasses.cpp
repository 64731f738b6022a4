/*
 * Implements the kinds of actor pair, in which a first actor drives, holds, carries or is copied
 * by a second. ConstructPair builds a pair in a block its caller supplies, Init links the two
 * actors through module flags, handles or shared input, and Term undoes those links. In between,
 * the update hooks read state from the first actor and write position, motion or visibility to the
 * second. IsFinished is more than a query: in several classes it also advances the timers and
 * stages that UpdateCollision reads, so it has to run regularly and not as a spare test.
 */
#include "game/action/core/PairClasses.h"
#include "game/action/core/PairHumanClasses.h"
#include "game/action/core/PairObjectClasses.h"
#include "game/action/core/PairWeaponClasses.h"

#include "engine/math/MathScalar.h"
#include "game/action/ActorAngles.h"
#include "game/action/actions/ActionModuleBase.h"
#include "game/action/actions/ActionTimeState.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/actions/PositionRoutines.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorCommands.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StateBits.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/core/UnitQueries.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/data/GameParameterBlocks.h"
#include "game/sound/BattleSoundManager.h"
#include "source/system/MathUtil.h"
#include "source/system/Random.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// The one is widened to 64 bits before the shift because bits up to 57 are used here. An n of 64
// or more would be undefined.
constexpr std::uint64_t PairBit(std::uint32_t n) { return std::uint64_t{1} << n; }
constexpr float kDegree = 0.01745329f;
constexpr std::uint64_t kHiddenCloneBits = 0x5880; // status bits 7, 11, 12, 14

// Reads a word of block 2 and yields 0 when the blocks are not there, so code that divides by such
// a word has to cope with 0.
std::int32_t CommonWord(std::uint32_t n) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    return blocks != nullptr ? blocks->Get(2, n) : 0;
}
std::int32_t BindWord(std::uint32_t n) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    return blocks != nullptr ? blocks->Get(43, n) : 0;
}
float PairClampHeight(float y) { return y < 0.0f ? 0.0f : (y > 30000.0f ? 30000.0f : y); }
// Clamps the height to 0..30000 and sets w to 1, so a height of -5 becomes 0. Callers use it for
// the position, while the move target usually gets the unclamped point.
Vector4 Grounded(const Vector4& p) { return {p.x, PairClampHeight(p.y), p.z, 1.0f}; }
std::int32_t IdOfActor(const CVeskDataBase* actor) { return actor->GetStatusModule()->GetId(); }
std::uint32_t IndexOfActor(const CVeskDataBase* actor) { return static_cast<std::uint32_t>(IdOfActor(actor)); }
bool IsDefeated(const CVeskDataBase* actor) { return IsUnitAttrBit3(IdOfActor(actor)); }
float YawOfActor(CVeskDataBase* actor) { return actor->GetPositionModule()->m_rotation.y; }
const Vector4& PositionOf(CVeskDataBase* actor) { return actor->GetPositionModule()->GetPosition(); }
// Flags that cannot be read count as a clear bit, so a false result does not prove that a battle
// environment exists. HasBattleEnv tells the two cases apart.
bool BattleFlag(std::uint32_t bit) {
    std::uint64_t flags = 0;
    return GetActionWorld().GetBattleEnvFlags(&flags) && ((flags >> bit) & 1u) != 0;
}
bool HasBattleEnv() {
    std::uint64_t flags = 0;
    return GetActionWorld().GetBattleEnvFlags(&flags);
}
// The last time step can overshoot the end of the path. Capping at 1 keeps the evaluated point on
// the end point instead of beyond it.
float PathProgress(const BezierPath& path) {
    const float t = path.GetNormalizedTime();
    return t > 1.0f ? 1.0f : t;
}
using pairs::ActorOfHandle;
using pairs::RemovePairedActor;
ActorHandle HandleOf(const CVeskDataBase* actor) {
    CVeskActionSystem* system = GetActionSystem();
    return system != nullptr ? system->m_actors.MakeHandle(actor) : kNoActorHandle;
}
// The arms state a mount takes under its rider: mounts know a single one so far.
std::int32_t GetMountArmsState(const CVeskDataBase* /*mount*/) { return 0; }
// The player whose actor this is: status bit 0 player 0, bit 1 player 1, else -1.
std::int32_t PlayerOfActor(const CVeskDataBase* actor) {
    // Bit 0 is tested first, so an actor with both bits set counts as player 0.
    const CVeskModuleStatusBase* status = actor->GetStatusModule();
    if (status->TestState(PairBit(0))) return 0;
    if (status->TestState(PairBit(1))) return 1;
    return -1;
}

} // namespace

// --- hit links ---

void CVeskPairLv1SyncHitInfo::ApplyHitInfo(const void* hitRecord, std::uint32_t value) {
    if (m_second != nullptr) m_second->GetActionModule()->TakeSharedHitRecord(hitRecord, value);
}

// A failed read gives false even for category 0, because the call's result is tested before the
// word. Without that test the initial 0 would pass for a match.
bool CVeskPairLv1PairTrap::MatchesParamCategory(std::uint32_t category) const {
    std::int32_t word = 0;
    return m_second != nullptr && m_second->GetActionModule()->GetAttackParamWord(2, &word) &&
           static_cast<std::uint32_t>(word) == category;
}

void CVeskPairLv1PairBoomerang::OnFirstActorReplaced(CVeskDataBase* actor) {
    // The base class takes the new first actor before the second actor is told of its thrower, so
    // the pair and the thrown object end up naming the same actor.
    CVeskPairBase::OnFirstActorReplaced(actor);
    if (m_second != nullptr) m_second->GetActionModule()->SetThrower(actor);
}

void CVeskPairLv1ConsecutiveHit::Init() { RestartWindow(); }
void CVeskPairLv1ConsecutiveHit::RestartWindow() { m_window = static_cast<float>(CommonWord(67)); }
// Counts the window down by one scaled frame step per call, so calling it twice in a frame halves
// the window. The call that reaches 0 still returns false and the next one returns true. With a
// window of 2 and steps of 1, the third call ends the pair.
bool CVeskPairLv1ConsecutiveHit::IsFinished() {
    if (m_window > 0.0f) {
        m_window -= GetScaledFrameStep();
        // Float error can leave a tiny remainder after the last step. Snapping it to 0 saves the
        // pair from lasting one call longer.
        if (m_window <= 0.00001f) m_window = 0.0f;
        return false;
    }
    return true;
}

// --- trailing clones ---

struct CVeskPairLv1CloneUnitTraceRecycle::STraceView {
    SUnitHistoryEntry entry;
    // How far the clone stands from the recorded point. The side value below it is an angle in
    // radians, already signed for the clone's order.
    float distance;
    float side;
};

// Picks the entry of the first actor's history that this clone replays, and the offset to stand
// at. On failure the view may be partly written, so callers use it only after true. Ids from 316
// up are rejected before the history is asked.
bool CVeskPairLv1CloneUnitTraceRecycle::ReadTrace(STraceView* view) const {
    if (m_first == nullptr || IdOfActor(m_first) >= 316) return false;
    float d = 0.0f, distance = 0.0f, side = 0.0f;
    // In mode 1 the delay and distance grow with the order. With word 267 at 4, the clone of order
    // 2 reads entry 4 * 3 = 12, while a word of 9 would give 27 and fail the range test.
    const float count = static_cast<float>(m_order + 1);
    if (m_mode == 0) {
        // Mode 0 does not scale by order, so clones in this mode share one entry and one distance
        // and differ only in the sign of the side angle.
        d = static_cast<float>(CommonWord(264));
        distance = static_cast<float>(CommonWord(265));
        side = static_cast<float>(CommonWord(266));
    } else if (m_mode == 1) {
        d = static_cast<float>(CommonWord(267)) * count;
        distance = static_cast<float>(CommonWord(268)) * count;
        side = static_cast<float>(CommonWord(269));
    }
    // An entry outside the 25 recorded counts as missing.
    if (!(d >= 0.0f && d < 25.0f)) return false;
    side *= kDegree;
    // Odd orders mirror the angle, which puts the clones on alternating sides: order 0 on one
    // side, 1 on the other, 2 on the first again.
    if ((m_order & 1) != 0) side = -side;
    view->distance = distance;
    view->side = side;
    return GetUnitHistory(&view->entry, IdOfActor(m_first), static_cast<std::uint32_t>(d)) && view->entry.IsValid();
}

namespace {
// One matching condition is enough to block the step. Update asks again on each run, so the clone
// reappears as soon as none of them holds.
bool IsTraceStepBlocked(CVeskDataBase* source) {
    if (IsDefeated(source) || BattleFlag(8) || BattleFlag(20)) return true;
    const CVeskModuleActionBase* action = source->GetActionModule();
    std::uint8_t byte60 = 0;
    std::int16_t word44 = 0;
    if (action->GetNodeHeaderFields(&byte60, &word44) && word44 == 5) return true;
    for (std::int32_t code : {18, 14, 25, 43, 47, 56, 58, 60}) {
        if (action->QueryNodeAttribute(code)) return true;
    }
    return false;
}
} // namespace

void CVeskPairLv1CloneUnitTraceRecycle::Init() {
    // Later methods resolve this handle instead of using m_second, so a clone that has been
    // removed in the meantime is noticed and not touched.
    m_clone = HandleOf(m_second);
    CVeskModuleActionBase* clone = m_second->GetActionModule();
    clone->m_actionClock = m_first->GetActionModule()->m_actionClock;
    // Phase -1 is idle, 0 moves out, 1 stays out and 2 moves back in. IsFinished changes the phase
    // and UpdateCollision turns it into a distance.
    m_phase = -1;
    m_phaseTime = 0.0f;
    clone->m_requestFlags |= PairBit(2);
}

void CVeskPairLv1CloneUnitTraceRecycle::Term() {
    CVeskActionSystem* system = GetActionSystem();
    // The action system may already be gone here, so it is tested before the handle is resolved.
    // Clearing the handle afterwards makes a second Term harmless to a later actor.
    if (CVeskDataBase* clone = system != nullptr ? system->m_actors.Resolve(m_clone) : nullptr) RemovePairedActor(clone);
    m_clone = kNoActorHandle;
}

void CVeskPairLv1CloneUnitTraceRecycle::Update() {
    CVeskDataBase* clone = GetActionSystem()->m_actors.Resolve(m_clone);
    if (clone == nullptr) return;
    STraceView view;
    CVeskModuleStatusBase* status = clone->GetStatusModule();
    // A missing history entry hides the clone just as a blocked step does. The same status bits
    // are cleared as soon as a usable entry returns, so hiding never ends the pair.
    if (ReadTrace(&view) && !IsTraceStepBlocked(m_first)) {
        clone->GetActionModule()->SetTraceMotion(view.entry.nodeId, view.entry.clock);
        status->ClearState(kHiddenCloneBits);
    } else {
        status->SetState(kHiddenCloneBits);
    }
    // The clock is copied in both branches, so a hidden clone does not fall behind its source
    // before it is shown again.
    clone->GetActionModule()->m_actionClock = m_first->GetActionModule()->m_actionClock;
}

// Never ends the pair: it returns false on all paths and serves to run the phase timer. Without a
// readable entry the phase and its time stay frozen.
bool CVeskPairLv1CloneUnitTraceRecycle::IsFinished() {
    STraceView view;
    if (!ReadTrace(&view)) return false;
    m_phaseTime += m_first->GetActionModule()->m_actionStep;
    const float spread = static_cast<float>(CommonWord(270)), gather = static_cast<float>(CommonWord(271));
    // The recorded argument is multiplied by 60 to compare it with the word. With word 270 at 10,
    // an argument of 0.1 gives 6 and starts phase 0, but only from idle.
    if (spread > view.entry.argument * 60.0f && m_phase == -1) {
        m_phase = 0;
        m_phaseTime = 0.0f;
    }
    // Tested after the spread and from any phase but 2, so moving in wins when both conditions
    // hold in one call. With word 271 at 10, it starts once the scaled value drops below 14.
    if (gather + 4.0f > view.entry.value * 60.0f && m_phase != 2) {
        m_phase = 2;
        m_phaseTime = 0.0f;
    }
    if (m_phase == 0) {
        if (m_phaseTime > spread) {
            m_phase = 1;
            m_phaseTime = 0.0f;
        }
    } else if (m_phase == 2) {
        if (m_phaseTime > gather) {
            m_phase = -1;
            m_phaseTime = 0.0f;
        }
    } else {
        // Phases -1 and 1 have no duration, so their time is held at 0.
        m_phaseTime = 0.0f;
    }
    return false;
}

// Places the clone on a circle around the recorded point, at the full distance in phases -1 and 1.
// The move target alone is set here; the clone's current position is left as it is.
void CVeskPairLv1CloneUnitTraceRecycle::UpdateCollision() {
    CVeskDataBase* clone = GetActionSystem()->m_actors.Resolve(m_clone);
    STraceView view;
    if (clone == nullptr || !ReadTrace(&view)) return;
    const Vector4 point = {view.entry.x, view.entry.y, view.entry.z, 1.0f};
    float angle = WrapAngle(view.entry.yaw + view.side);
    Vector4 base = point;
    float distance = view.distance;
    const float spread = static_cast<float>(CommonWord(270)), gather = static_cast<float>(CommonWord(271));
    // A duration of 0 or less counts as done.
    if (m_phase == 0) {
        // The distance grows linearly from 0. With 3 of 12 time units passed and a full distance
        // of 40, the clone stands 10 away.
        distance = spread > 0.0f ? m_phaseTime / spread * view.distance : view.distance;
    } else if (m_phase == 2) {
        Vector4 full;
        // Moving in ends at the source's present position, not at the recorded point. The full
        // offset point is found first, then the distance from the source to it shrinks to 0, so
        // the clone starts from its usual place without a jump.
        PointOnCircleXZ(&full, &point, angle, view.distance);
        base = PositionOf(m_first);
        const float dx = full.x - base.x, dy = full.y - base.y, dz = full.z - base.z;
        const float share = gather > 0.0f ? 1.0f - m_phaseTime / gather : 0.0f;
        distance = std::sqrt(dx * dx + dy * dy + dz * dz) * share;
        angle = YawTowards(base, full);
    }
    Vector4 target;
    PointOnCircleXZ(&target, &base, angle, distance);
    target.y = base.y;
    clone->GetPositionModule()->SetMoveTarget(target);
    // The clone faces as the source did at that moment of the history, whatever direction it was
    // displaced in.
    SetYawAngle(clone->GetPositionModule(), view.entry.yaw);
}

// --- hand-over and orbit ---

void CVeskPairLv1DeadUnit::Init() {
    CVeskModuleStatusBase* body = m_second->GetStatusModule();
    // The identity is copied before the second actor's Init below, so that its set-up already sees
    // the model it is to show.
    body->CopyModelIdentity(*m_first->GetStatusModule());
    // Made for the pair without its set-up; a body that has one keeps it.
    if (!m_second->IsInitialized()) m_second->Init();
    const CVeskModuleModelBase* from = m_first->GetModelModule();
    // The copy method is chosen by the first actor's kind, since its model is the source.
    // Part-based kinds take a copy path of their own.
    if (IsPartsKind(m_first->GetStatusModule()->GetKind())) {
        m_second->GetModelModule()->CopyPartModelState(from);
    } else {
        m_second->GetModelModule()->CopyWholeModelState(from);
    }
    CVeskModulePositionBase* position = m_second->GetPositionModule();
    position->Warp(PositionOf(m_first));
    SetYawAngle(position, YawOfActor(m_first));
}

namespace {
// Words 0..5 of the holder's attack parameters; false moves nothing.
bool ReadRevolutionWords(CVeskDataBase* holder, std::int32_t (&words)[6]) {
    const CVeskModuleActionBase* action = holder->GetActionModule();
    for (std::uint32_t w = 0; w < 6; ++w) {
        if (!action->GetAttackParamWord(w, &words[w])) return false;
    }
    return true;
}
} // namespace

void CVeskPairLv1RevolutionUnit::Init() {
    // Bit 56 marks the second actor for as long as the pair lasts, and Term clears the same bit.
    m_second->GetActionModule()->m_requestFlags |= PairBit(56);
    std::int32_t words[6] = {};
    if (ReadRevolutionWords(m_first, words) && words[5] == 1) m_heightOffset = RandomFloat(static_cast<float>(words[1]));
}

void CVeskPairLv1RevolutionUnit::Term() {
    if (m_second != nullptr) m_second->GetActionModule()->m_requestFlags &= ~PairBit(56);
}

// Turns the second actor around the first and draws it inwards, by words 0 to 5 of the first
// actor's attack parameters. The new point is worked out in full first, then applied as a
// difference.
void CVeskPairLv1RevolutionUnit::UpdateCollision() {
    if (m_first == nullptr || m_second == nullptr) return;
    CVeskModuleActionBase* caught = m_second->GetActionModule();
    std::int32_t words[6] = {};
    // Only a caught actor whose node holds it is turned.
    if (caught == nullptr || !caught->IsBindForbidden() || !ReadRevolutionWords(m_first, words)) return;
    const float step = static_cast<float>(words[0]) * kDegree;
    const Vector4 centre = PositionOf(m_first);
    const Vector4 p = PositionOf(m_second);
    const float dx = p.x - centre.x, dz = p.z - centre.z;
    const float r = std::sqrt(dx * dx + dz * dz);
    // Word 2 is the pull per call and word 3 the smallest radius. From 100 with a pull of 5 and a
    // minimum of 20 the radius becomes 95; from 22 it stops at 20. An actor already inside the
    // minimum is pushed out to it.
    const float radius = std::max(static_cast<float>(words[3]), r - static_cast<float>(words[2]));
    Vector4 moved;
    if (words[5] != 1) {
        // On the centre there is no direction to scale along: the point stays.
        Vector4 q = p;
        // The ratio scales the line from centre to point, so 0.95 draws it in and a value above 1
        // moves it out. The test on the length also prevents a division by 0.
        if (r > 1.1920929e-05f) LerpVec3(&q, &centre, &p, radius / r);
        q.w = 1.0f;
        const Vector4 angles = {0.0f, 0.0f, step, 0.0f};
        RotatePointInYawFrame(&moved, &q, &centre, &angles, YawOfActor(m_first));
    } else {
        Vector4 q;
        PointOnCircleXZ(&q, &centre, YawTowards(centre, p), radius);
        // In this mode the turn is about the vertical axis, and the height offset drawn in Init is
        // added on every call, so the height change builds up.
        q.y = p.y + m_heightOffset;
        RotatePointAboutY(&moved, &q, &centre, step);
    }
    const float actionStep = caught->m_actionStep;
    // The displacement is divided by the action step below, so a paused actor with a step near 0
    // has to leave here. With a step of 0.5, a wanted move of 2 becomes a delta of 4.
    if (std::fabs(actionStep) <= 1.1920929e-05f) return;
    const Vector4 delta = {(moved.x - p.x) / actionStep, (moved.y - p.y) / actionStep, (moved.z - p.z) / actionStep,
                           0.0f};
    CVeskModulePositionBase* position = m_second->GetPositionModule();
    // Target and position receive the same delta, which keeps the gap between them as it was.
    position->AddMoveTarget(delta);
    position->AddPosition(delta);
}

bool CVeskPairLv1RevolutionUnit::IsFinished() {
    if (m_second == nullptr) return true;
    const CVeskModuleCollisionBase* collision = m_second->GetCollisionModule();
    // Touching the stage or being lifted ends the turn. An actor without a collision module can
    // end it only through status bit 10.
    return m_second->GetStatusModule()->TestState(PairBit(10)) ||
           (collision != nullptr && (collision->HasStagePush() || collision->WasLiftedThisFrame()));
}

// --- fusion ---

Vector4 CVeskPairLv1FusionUnit::JointPoint() const {
    // The joint depends on the pair's order, so order 0 uses joint 15 and order 6 joint 21. Row 3
    // of the matrix holds the translation; without a matrix the first actor's own position stands
    // in.
    const Matrix44* joint = m_first->GetModelModule()->GetJointMatrix(m_order + 15);
    if (joint == nullptr) return PositionOf(m_first);
    return {joint->m[3][0], joint->m[3][1], joint->m[3][2], 1.0f};
}

// The second actor's state bits hold its stage: bit 0 waiting, bit 1 travelling along the path,
// bit 2 at the joint. The first actor's bits are shared by the pairs that have the same first
// actor, so Term leaves them alone.
void CVeskPairLv1FusionUnit::Init() {
    m_path.Reset();
    m_waitTime = 0.0f;
    m_first->GetActionModule()->m_stateFlags |= PairBit(0) | PairBit(5);
    m_second->GetActionModule()->m_stateFlags |= PairBit(0);
}

void CVeskPairLv1FusionUnit::Term() {
    IActionWorld& world = GetActionWorld();
    // Only the pair of order 6 requests the summon, and unit flag 12 blocks a repeat. The flag is
    // set even when the monster id is out of range, so the attempt is made once.
    if (m_first != nullptr && m_order == 6 && !world.TestUnitFlag(IndexOfActor(m_first), 12)) {
        const std::int32_t monster = world.GetFusionMonsterId(IndexOfActor(m_first));
        // Only the monsters 0..199 can be summoned; -1 is no monster.
        if (monster >= 0 && monster <= 199) {
            world.PushSummonRequest(IndexOfActor(m_first), monster, Vector4{0.0f, 0.0f, 0.0f, 1.0f});
        }
        world.SetUnitFlag(IndexOfActor(m_first), 12);
    }
    if (m_second != nullptr) {
        // The mask covers bits 0 to 5, so the stage bits go whichever stage the pair ended in.
        m_second->GetActionModule()->m_stateFlags &= ~std::uint64_t{0x3F};
        world.SetUnitFlag(IndexOfActor(m_second), 12);
    }
}

void CVeskPairLv1FusionUnit::UpdateAfterMotion() {
    if (m_first == nullptr || m_second == nullptr || IsDefeated(m_second)) return;
    // Motion is copied only once the second actor has reached the joint. While waiting or
    // travelling it keeps its own.
    if ((m_second->GetActionModule()->m_stateFlags & (PairBit(2) | PairBit(3))) == 0) return;
    m_first->GetMotionModule()->CopyMotionTo(m_second->GetMotionModule());
    // Root translation is turned off because UpdateCollision pins the actor to the joint; root
    // movement from the copied motion would be added on top.
    m_second->GetMotionModule()->SetRootTranslationOff(true);
}

void CVeskPairLv1FusionUnit::UpdateCollision() {
    if (m_first == nullptr || m_second == nullptr) return;
    const std::uint64_t flags = m_second->GetActionModule()->m_stateFlags;
    CVeskModulePositionBase* position = m_second->GetPositionModule();
    if ((flags & PairBit(1)) != 0) {
        if (!m_path.IsRunning()) return;
        Vector4 p;
        m_path.Evaluate(&p, PathProgress(m_path));
        position->SetPosition(Grounded(p));
        position->SetMoveTarget(p);
        // The position was set just above, so the yaw is measured from the new point on the path
        // and not from that of the previous frame.
        position->m_rotation.y = YawTowards(PositionOf(m_second), PositionOf(m_first));
    } else if ((flags & (PairBit(2) | PairBit(3))) != 0) {
        SetYawAngle(position, YawOfActor(m_first));
        const Vector4 p = JointPoint();
        position->SetPosition(Grounded(p));
        position->SetMoveTarget(p);
    }
}

// Runs the stages from waiting over travelling to joined, and ends early when either actor is
// missing or defeated or the first actor's bit 4 is set. Reaching the joint does not end the pair.
bool CVeskPairLv1FusionUnit::IsFinished() {
    if (m_first == nullptr || m_second == nullptr || IsDefeated(m_first) || IsDefeated(m_second)) return true;
    CVeskModuleActionBase* gatherer = m_first->GetActionModule();
    CVeskModuleActionBase* joined = m_second->GetActionModule();
    m_waitTime += gatherer->m_actionStep;
    if ((gatherer->m_stateFlags & PairBit(4)) != 0) return true;
    // The start is staggered by order. With words 226 and 227 at 30 and 10, the unit of order 3
    // leaves once more than 60 has passed.
    const float turn = static_cast<float>(CommonWord(226)) + static_cast<float>(CommonWord(227)) * static_cast<float>(m_order);
    if ((joined->m_stateFlags & PairBit(0)) != 0) {
        if (m_waitTime > turn && !m_path.IsRunning()) {
            joined->m_stateFlags = (joined->m_stateFlags & ~PairBit(0)) | PairBit(1);
            gatherer->m_stateFlags |= PairBit(2);
            const Vector4 start = PositionOf(m_second);
            const Vector4 end = JointPoint();
            m_path.AddPoint(&start);
            m_path.AddPoint(&end);
            const float dx = end.x - start.x, dy = end.y - start.y, dz = end.z - start.z;
            const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
            Vector4 control;
            PointOnCircleXZ(&control, &start, YawTowards(start, end), 0.5f * d);
            // The control point lies halfway along in the ground plane and is raised by at least
            // half the distance. With a distance of 200 and word 225 at 60, it sits 100 above the
            // start, so long flights arc higher.
            control.y = start.y + std::max(static_cast<float>(CommonWord(225)), 0.5f * d);
            m_path.AddControl(&control);
            // The word is in tenths, so 15 gives a duration of 1.5.
            m_path.Start(static_cast<float>(CommonWord(224)) / 10.0f);
        }
    } else if ((joined->m_stateFlags & PairBit(1)) != 0) {
        // The destination follows the joint; the control point stays.
        if (m_path.pointCount > 1) {
            const Vector4 end = JointPoint();
            m_path.SetPoint(&end, 1);
        }
        if (m_path.IsFinished()) {
            joined->m_stateFlags = (joined->m_stateFlags & ~PairBit(1)) | PairBit(2);
            // Arrival of order 6 is signalled to the first actor through bit 3; the other orders
            // arrive without a signal.
            if (m_order == 6) gatherer->m_stateFlags |= PairBit(3);
        }
    }
    // Time advances after the stage tests, so a path started in this call already moves, while its
    // end is noticed on the next call.
    if (m_path.IsRunning()) m_path.AddTime(gatherer->m_actionStep);
    return false;
}

// --- binds ---

bool CVeskPairLv1NormalBind::IsFinished() {
    const CVeskModuleActionBase* holder = m_first != nullptr ? m_first->GetActionModule() : nullptr;
    const CVeskModuleActionBase* held = m_second != nullptr ? m_second->GetActionModule() : nullptr;
    // Both sides have to agree: the bind ends as soon as the holder's node lacks attribute 35 or
    // the held actor's node lacks 76, or when either is missing.
    return holder == nullptr || held == nullptr || !holder->QueryNodeAttribute(35) || !held->QueryNodeAttribute(76);
}

void CVeskPairLv1VelmorBind::Init() {
    m_path.Reset();
    m_released = 0;
    // Bit 55 marks the held stage, 56 the pull along the path and 57 a successful struggle. Term
    // clears the three together, so the exit route does not matter.
    m_second->GetActionModule()->m_stateFlags |= PairBit(55);
}

void CVeskPairLv1VelmorBind::Term() {
    if (m_second != nullptr) m_second->GetActionModule()->m_stateFlags &= ~(PairBit(55) | PairBit(56) | PairBit(57));
}

void CVeskPairLv1VelmorBind::UpdateCollision() {
    // Before the path starts the victim's position is not touched here.
    if (m_first == nullptr || m_second == nullptr || !m_path.IsRunning()) return;
    Vector4 p;
    m_path.Evaluate(&p, PathProgress(m_path));
    m_second->GetPositionModule()->SetPosition(Grounded(p));
    m_second->GetPositionModule()->SetMoveTarget(p);
}

// Counts the victim's struggling, starts the pull and advances the path, so it has to run once per
// frame. The order of the tests matters: an interrupted grab ends before a struggle or a new pull
// is considered.
bool CVeskPairLv1VelmorBind::IsFinished() {
    // A won struggle ends the pair one call late. That leaves bit 57 on the victim between the two
    // calls, before Term clears it.
    if (m_released == 1) return true;
    CVeskDataBase* grabber = GetActorById(GetFirstActorId());
    CVeskDataBase* victim = GetActorById(GetSecondActorId());
    const CVeskModuleActionBase* grab = grabber != nullptr ? grabber->GetActionModule() : nullptr;
    CVeskModuleActionBase* held = victim != nullptr ? victim->GetActionModule() : nullptr;
    // The low four action bits count together, so pressing two of them at once still adds only 1
    // per call.
    if (victim != nullptr && victim->GetInputModule() != nullptr && (victim->GetInputModule()->GetPressedActions() & 0xFu) != 0) {
        ++m_struggleCount;
    }
    if (grab != nullptr && grab->QueryNodeAttribute(8)) return true;
    if (m_path.IsRunning() && held != nullptr && held->QueryNodeAttribute(15)) return true;
    // The count has to exceed the word, so a value of 10 needs 11 presses. Once the pull is under
    // way struggling no longer frees the victim.
    if (!m_path.IsRunning() && m_struggleCount > BindWord(2)) {
        if (held != nullptr) held->m_stateFlags |= PairBit(57);
        m_released = 1;
        return false;
    }
    const std::int32_t grabberId = GetFirstActorId();
    // The grabber must still show node attribute 19 or action attribute 74. A missing action
    // module leaves only the second test.
    if ((grab == nullptr || !grab->QueryNodeAttribute(19)) && !TestActorActionAttr(grabberId, 74)) return true;
    // The pull starts once, since a running path fails the first test, and only after the
    // grabber's action has passed the time in word 0.
    if (!m_path.IsRunning() && TestActorActionAttr(grabberId, 75) && grab != nullptr &&
        grab->GetActionTime() > static_cast<float>(BindWord(0)) && victim != nullptr) {
        const Vector4 start = PositionOf(victim);
        float s = 0.0f, c = 0.0f;
        SinCos(YawOfActor(grabber), &s, &c);
        const Vector4& from = PositionOf(grabber);
        const float reach = static_cast<float>(BindWord(4));
        // The end point lies in front of the grabber along its yaw. At yaw 0 the sine is 0 and the
        // cosine 1, so the whole reach goes to z.
        const Vector4 end = {from.x + reach * s, from.y + static_cast<float>(BindWord(3)), from.z + reach * c, 1.0f};
        // The control point is straight above or below the start at the end's height, so the
        // victim changes height first and then swings across.
        const Vector4 control = {start.x, end.y, start.z, 1.0f};
        m_path.AddPoint(&start);
        m_path.AddPoint(&end);
        m_path.AddControl(&control);
        m_path.easing = 1;
        // The word is in sixtieths, so 30 gives a duration of 0.5.
        m_path.Start(static_cast<float>(BindWord(1)) / 60.0f);
        if (held != nullptr) held->m_stateFlags = (held->m_stateFlags & ~PairBit(55)) | PairBit(56);
    }
    if (m_path.IsRunning()) {
        m_path.AddTime(GetScaledFrameStep());
        if (m_path.IsFinished()) return true;
    }
    return false;
}

// --- riding ---

void CVeskPairLv1RideUnit::Init() {
    // A mount carries one rider: a second pair on it is refused.
    const CVeskActionSystem* system = GetActionSystem();
    // The list ends with a null pointer. Pairs that were refused themselves are passed over, so a
    // failed attempt does not keep the mount occupied.
    for (CVeskPairBase* const* other = system->m_pairs.GetKindList(4); *other != nullptr; ++other) {
        if (*other != this && (*other)->m_first != nullptr && (*other)->IsSecondActor(m_second) &&
            ((*other)->m_flags & kRefused) == 0) {
            // Mount is skipped, so nothing has been changed on either actor. The later hooks test
            // this flag to leave the accepted rider's mount alone.
            m_flags |= kRefused;
            return;
        }
    }
    Mount();
}

void CVeskPairLv1RideUnit::Mount() {
    CVeskModuleInputBase* mountInput = m_second->GetInputModule();
    // The mount reads the rider's input from here on, whatever its kind. The view, panel, seat and
    // sound below are for kind 10 only.
    if (mountInput != nullptr) mountInput->SetSyncSource(m_first->GetInputModule());
    if (m_second->GetStatusModule()->GetKind() != 10) return;
    IActionWorld& world = GetActionWorld();
    m_second->GetBehaviorModule()->SetArmsState(GetMountArmsState(m_second));
    const std::int32_t player = PlayerOfActor(m_first);
    // A rider that belongs to no player gives -1, which must not be turned into an unsigned player
    // number.
    if (player >= 0) world.RequestRidingView(static_cast<std::uint32_t>(player));
    world.ShowMountPanel(IdOfActor(m_second) < 316 ? IndexOfActor(m_second) : kNoArmySlot);
    LoadSeatOffset();
    BattleSoundPlaySEAt(782, PositionOf(m_second), IndexOfActor(m_second), nullptr, nullptr, 1.0f, 0.0f);
    world.SetParagraphEventBit(0);
}

void CVeskPairLv1RideUnit::LoadSeatOffset() {
    Vector4 offset;
    // When no offset is found the present seat offset stays in force.
    if (GetActionWorld().GetMountSeatOffset(IndexOfActor(m_second), &offset)) {
        m_seatOffset = {offset.x, offset.y, offset.z, 1.0f};
    }
}

std::int32_t CVeskPairLv1RideUnit::GetMountAttachId() const {
    const std::int32_t kind = m_second->GetStatusModule()->GetKind();
    return kind == 10 || kind == 24 ? m_second->GetStatusModule()->GetAttachId() : 0;
}

void CVeskPairLv1RideUnit::Term() {
    // A refused pair never mounted. Dismounting it would cut the input link and the panel that
    // belong to the rider already seated.
    if (!IsRefused() && m_first != nullptr && m_second != nullptr) Dismount();
}

void CVeskPairLv1RideUnit::Dismount() {
    // This pointer is borrowed from the mount. It has to be cleared here because the mount can go
    // away while the rider lives on.
    m_first->GetActionModule()->m_overridePosition = nullptr;
    m_first->GetModelModule()->ClearParent();
    if (CVeskModuleInputBase* input = m_second->GetInputModule()) input->ClearSyncSource();
    const std::int32_t kind = m_second->GetStatusModule()->GetKind();
    if (kind == 10) {
        IActionWorld& world = GetActionWorld();
        m_second->GetBehaviorModule()->StopAim();
        const std::int32_t player = PlayerOfActor(m_first);
        if (player >= 0) world.RequestNormalView(static_cast<std::uint32_t>(player), 1);
        world.HideMountPanel();
    } else if (kind == 24 && m_first->GetStatusModule()->TestState(PairBit(10))) {
        // A mount of kind 24 takes status bit 10 over from its rider at the moment the pair ends.
        m_second->GetStatusModule()->SetState(PairBit(10));
    }
}

// From here until UpdateCollision the rider's action module works with the mount's position. A
// refused rider is sent to its default node instead, and IsFinished drops the pair once that node
// lacks attribute 14.
void CVeskPairLv1RideUnit::BeginFrame() {
    if (IsRefused()) {
        m_first->GetActionModule()->ResetToDefaultNode();
    } else {
        m_first->GetActionModule()->m_overridePosition = m_second->GetPositionModule();
    }
}

void CVeskPairLv1RideUnit::UpdateCollision() {
    if (IsRefused()) return;
    m_first->GetActionModule()->m_overridePosition = nullptr;
    CVeskModulePositionBase* mount = m_second->GetPositionModule();
    CVeskModulePositionBase* rider = m_first->GetPositionModule();
    float s = 0.0f, c = 0.0f;
    SinCos(mount->m_rotation.y, &s, &c);
    const Vector4& at = mount->GetPosition();
    const Vector4& o = m_seatOffset;
    // The seat offset is turned by the mount's yaw. At a quarter turn the sine is 1 and the cosine
    // 0, so an offset of 3 along z moves the rider 3 along x.
    rider->SetMoveTarget({at.x + o.z * s + o.x * c, at.y + o.y, at.z + o.z * c - o.x * s, 1.0f});
    rider->m_horizontalSpeed = 0.0f;
    // Both words are in tenths and word 12 is the upper limit. Words 13 and 12 at 30 and 20 give
    // 2.0; a negative word 13 is raised to 0 first.
    const float rise = std::min(std::max(0.0f, static_cast<float>(CommonWord(13)) / 10.0f),
                                static_cast<float>(CommonWord(12)) / 10.0f);
    rider->m_verticalSpeed = rise;
    rider->m_moveDirection = 6.2831855f;
    rider->m_rotation = mount->m_rotation;
}

// Takes the height over from the mount again at the end of the model phase, while x and z stay the
// rider's own. The position is clamped, but the move target takes the mount's target height as it
// is.
void CVeskPairLv1RideUnit::UpdateModelPhaseEnd() {
    if (IsRefused()) return;
    if (CVeskModuleCollisionBase* collision = m_first->GetCollisionModule()) collision->NotifyBlocked();
    CVeskModulePositionBase* rider = m_first->GetPositionModule();
    const CVeskModulePositionBase* mount = m_second->GetPositionModule();
    Vector4 at = rider->GetPosition();
    at.y = PairClampHeight(mount->GetPosition().y);
    rider->SetPosition(at);
    rider->SetMoveTargetHeight(mount->GetMoveTarget().y);
}

void CVeskPairLv1RideUnit::UpdatePose() {
    if (IsRefused()) return;
    CVeskModuleStatusBase* rider = m_first->GetStatusModule();
    CVeskModuleStatusBase* mount = m_second->GetStatusModule();
    const std::uint64_t both45 = PairBit(4) | PairBit(5);
    // Bits 4 and 5 are treated as one: both actors need both bits, and otherwise both lose them.
    // For a player's rider the battle flags replace this result entirely.
    bool both = (rider->GetState() & both45) == both45 && (mount->GetState() & both45) == both45;
    if (PlayerOfActor(m_first) >= 0) both = IsBattleFlag51or52Set();
    for (CVeskModuleStatusBase* status : {rider, mount}) {
        if (both) {
            status->SetState(both45);
        } else {
            status->ClearState(both45);
        }
        status->SetState(PairBit(3));
    }
    // Runs after the loop, so the copy starts from the bits just settled.
    if (mount->GetKind() != 10) CVeskModuleStatusBase::CopyLinkedStateBits(*rider, *mount);
}

bool CVeskPairLv1RideUnit::IsFinished() {
    if (HasBattleEnv() && (BattleFlag(35) || BattleFlag(19) || BattleFlag(20))) {
        // The rider is taken off its riding node before the pair ends, because leaving it there
        // would keep attribute 14 set with no pair behind it.
        m_first->GetActionModule()->ResetToDefaultNode();
        return true;
    }
    return !m_first->GetActionModule()->QueryNodeAttribute(14);
}

// --- clones ---

bool CVeskPairLv1CloneUnit::IsCloneFollowing() const {
    // Works from the handle, so a removed clone counts as not following. Bit 47 suspends the
    // following without ending the pair; an absent action module does not.
    CVeskDataBase* clone = GetActionSystem()->m_actors.Resolve(m_clone);
    if (clone == nullptr) return false;
    const std::int32_t kind = clone->GetStatusModule()->GetKind();
    const CVeskModuleActionBase* action = clone->GetActionModule();
    return (kind == 32 || kind == 33) && (action == nullptr || (action->m_stateFlags & PairBit(47)) == 0);
}

Vector4 CVeskPairLv1CloneUnit::GetTurnedLinkOffset() const {
    if (m_link == nullptr) return {0.0f, 0.0f, 0.0f, 1.0f};
    const float x = static_cast<float>(m_link[8]), y = static_cast<float>(m_link[9]), z = static_cast<float>(m_link[10]);
    float s = 0.0f, c = 0.0f;
    SinCos(YawOfActor(m_first), &s, &c);
    // The w component differs between the two returns, which has no effect because callers read
    // only x, y and z.
    return {z * s + x * c, y, z * c - x * s, 0.0f};
}

bool CVeskPairLv1CloneUnit::IsCloneSourceGone() const {
    if (IsDefeated(m_first) || (HasBattleEnv() && (BattleFlag(8) || BattleFlag(20)))) return true;
    return m_first->GetActionModule()->QueryNodeAttribute(8);
}

void CVeskPairLv1CloneUnit::Init() {
    if (CVeskModuleInputBase* input = m_second->GetInputModule()) input->SetSyncSource(m_first->GetInputModule());
    m_clone = HandleOf(m_second);
    CVeskModulePositionBase* clone = m_second->GetPositionModule();
    const CVeskModulePositionBase* source = m_first->GetPositionModule();
    clone->SetMoveTarget(source->GetMoveTarget());
    clone->SetPosition(Grounded(source->GetPosition()));
}

void CVeskPairLv1CloneUnit::Term() {
    // A clone marked already still reads the source's input until the flush frees it.
    if (CVeskDataBase* clone = ActorOfHandle(m_clone)) {
        if (CVeskModuleInputBase* input = clone->GetInputModule()) input->ClearSyncSource();
        if (GetActionSystem()->m_actors.Resolve(m_clone) != nullptr && !clone->GetStatusModule()->TestState(PairBit(2))) {
            RemovePairedActor(clone);
            m_clone = kNoActorHandle;
        }
    }
    // A follow-up outside 0..199 means none is wanted. The first actor has to be set up, since the
    // request is queued for it.
    if (m_followUp < 0 || m_followUp > 199 || m_first == nullptr || !m_first->IsInitialized()) return;
    std::int32_t request = m_followUp;
    IActionWorld& world = GetActionWorld();
    // Request 104 is exchanged for 105 when the source has learned skill 115.
    if (request == 104 && world.IsSkillLearnedByActor(115, IndexOfActor(m_first))) request = 105;
    world.QueueUnitStatusRequest(IndexOfActor(m_first), request, 1.0f, 0, -1);
}

// Moves target and position by one delta, then copies the rotation. UpdateModelPhaseEnd passes
// true so that the model's transform is rebuilt from the corrected place.
void CVeskPairLv1CloneUnit::Follow(const Vector4& d, bool transform) {
    CVeskModulePositionBase* clone = m_second->GetPositionModule();
    clone->AddMoveTarget(d);
    clone->AddPosition(d);
    clone->m_rotation = m_first->GetPositionModule()->m_rotation;
    if (transform) m_second->GetModelModule()->UpdateTransform(clone);
}

void CVeskPairLv1CloneUnit::UpdateCollision() {
    if (!IsCloneFollowing()) return;
    const Vector4 o = GetTurnedLinkOffset();
    const Vector4& source = m_first->GetPositionModule()->GetMoveTarget();
    const Vector4& clone = m_second->GetPositionModule()->GetMoveTarget();
    // The delta is what the clone's target lacks. With the source at 100, an offset of 5 and the
    // clone at 98, it moves by 7.
    Follow({source.x + o.x - clone.x, source.y + o.y - clone.y, source.z + o.z - clone.z, 0.0f}, false);
}

void CVeskPairLv1CloneUnit::UpdateModelPhaseEnd() {
    if (!IsCloneFollowing()) return;
    const Vector4 o = GetTurnedLinkOffset();
    const CVeskModulePositionBase* source = m_first->GetPositionModule();
    const Vector4& now = source->GetPosition();
    const Vector4& before = source->GetPreviousPosition();
    Follow({now.x - (before.x + o.x), now.y - (before.y + o.y), now.z - (before.z + o.z), 0.0f}, true);
}

bool CVeskPairLv1CloneUnit::IsFinished() {
    return (m_first->GetActionModule()->m_requestFlags & PairBit(39)) != 0 || IsCloneSourceGone();
}

void CVeskPairLv1CloneUnitTrace::Init() {
    m_clone = HandleOf(m_second);
    const CVeskModuleActionBase* source = m_first->GetActionModule();
    const float time = std::max(0.0f, source->GetActionTime());
    // The factor from SetTraceValues is multiplied in place by the source's motion frame, so the
    // values must be set before Init, and a second Init would multiply again. A factor of 3 at
    // frame 12 gives 36.
    m_traceScale *= m_first->GetMotionModule()->GetFrame(true);
    CVeskModuleActionBase* clone = m_second->GetActionModule();
    const std::int32_t node = source->GetCurrentNodeId();
    // Read before SetupTrace so that it reflects the blink record the clone arrived with. A clone
    // with a delay starts hidden.
    const bool hidden = m_traceDelay > 0.0f || clone->HasBlinkRecord();
    clone->SetupTrace(node, time, m_traceDelay, m_traceScale, false);
    if (hidden) m_second->GetStatusModule()->SetState(kHiddenCloneBits);
    clone->m_requestFlags &= ~(PairBit(0) | PairBit(1));
}

void CVeskPairLv1CloneUnitTrace::Term() {
    CVeskActionSystem* system = GetActionSystem();
    CVeskDataBase* clone = system != nullptr ? system->m_actors.Resolve(m_clone) : nullptr;
    // A clone with status bit 2 is left in place and its handle kept.
    if (clone != nullptr && !clone->GetStatusModule()->TestState(PairBit(2))) {
        RemovePairedActor(clone);
        m_clone = kNoActorHandle;
    }
}

bool CVeskPairLv1CloneUnitTrace::IsFinished() { return (m_first->GetActionModule()->m_requestFlags & PairBit(39)) != 0; }

// --- the factory ---

namespace pairs {

namespace {
template <typename... T>
constexpr std::size_t LargestOf() {
    std::size_t largest = 0;
    ((largest = sizeof(T) > largest ? sizeof(T) : largest), ...);
    return largest;
}
// Whatever ConstructPair can build has to be listed here. A larger class left out would be
// constructed past the end of its block.
constexpr std::size_t kLargest =
    LargestOf<CVeskPairHold, CVeskPairLv1SyncHitInfo, CVeskPairLv1PairTrap, CVeskPairLv1PairBoomerang,
              CVeskPairLv1ConsecutiveHit, CVeskPairLv1CloneUnitTraceRecycle, CVeskPairLv1DeadUnit,
              CVeskPairLv1RevolutionUnit, CVeskPairLv1FusionUnit, CVeskPairLv1NormalBind, CVeskPairLv1VelmorBind,
              CVeskPairLv1RideUnit, CVeskPairLv1CloneUnit, CVeskPairLv1CloneUnitTrace, CVeskPairLv1PairObject,
              CVeskPairLv1SSAttack, CVeskPairLv1SimpleSSAttack, CVeskPairLv2ObjToObj, CVeskPairLv2HitObj,
              CVeskPairLv1PairHuman, CVeskPairLv2AttachHuman, CVeskPairLv1AttachWeapon>();
// Blocks are laid out in steps of 16, so a pair type needing stricter alignment would break
// placement.
static_assert(alignof(CVeskPairLv1FusionUnit) <= 16 && alignof(CVeskPairLv1VelmorBind) <= 16);
} // namespace

// Rounds up to a multiple of 16, so that blocks placed one after another stay aligned: 200 becomes
// 208 and 208 stays.
std::uint32_t LargestPairSize() { return static_cast<std::uint32_t>((kLargest + 15u) & ~std::size_t{15}); }

// These are the numbers used in ConstructPair, so renumbering a kind there has to be carried over
// here.
bool IsKindFollowingFirstActor(std::int32_t kind) {
    return kind == 2 || kind == 3 || kind == 5 || kind == 10 || kind == 11 || kind == 12 || kind == 13;
}

// The block must hold LargestPairSize bytes with 16-byte alignment. The pair lives inside it, so
// it is ended by a destructor call and must not be deleted.
CVeskPairBase* ConstructPair(void* block, std::int32_t kind) {
    switch (kind) {
    case 0: return new (block) CVeskPairLv1AttachWeapon;
    case 1: return new (block) CVeskPairLv1PairHuman;
    case 2: return new (block) CVeskPairLv1PairObject;
    case 3: return new (block) CVeskPairLv1SSAttack;
    case 4: return new (block) CVeskPairLv1RideUnit;
    case 5: return new (block) CVeskPairLv1SimpleSSAttack;
    case 6: return new (block) CVeskPairLv1CloneUnit;
    case 7: return new (block) CVeskPairLv1CloneUnitTrace;
    case 8: return new (block) CVeskPairLv1CloneUnitTraceRecycle;
    case 9: return new (block) CVeskPairLv1DeadUnit;
    case 10: return new (block) CVeskPairLv1RevolutionUnit;
    case 11: return new (block) CVeskPairLv1SyncHitInfo;
    case 12: return new (block) CVeskPairLv1PairTrap;
    case 13: return new (block) CVeskPairLv1PairBoomerang;
    case 14: return new (block) CVeskPairLv1ConsecutiveHit;
    case 15: return new (block) CVeskPairLv1FusionUnit;
    case 16: return new (block) CVeskPairLv1NormalBind;
    case 17: return new (block) CVeskPairLv1VelmorBind;
    case 18: return new (block) CVeskPairLv2AttachHuman;
    case 19: return new (block) CVeskPairLv2ObjToObj;
    case 20: return new (block) CVeskPairLv2HitObj;
    default: break;
    }
    // A kind within the count but without a class of its own becomes a plain CVeskPairHold.
    // Outside the range nothing is built and the caller gets null.
    return kind >= 0 && kind < static_cast<std::int32_t>(kKindCount) ? new (block) CVeskPairHold : nullptr;
}

// The cast is unchecked, so the pair must be of kind 7. The setters below need kinds 8 and 14 in
// the same way.
void SetTraceValues(CVeskPairBase* pair, std::uint8_t delay, std::uint8_t scale) {
    auto* trace = static_cast<CVeskPairLv1CloneUnitTrace*>(pair);
    trace->m_traceDelay = static_cast<float>(delay);
    trace->m_traceScale = static_cast<float>(scale);
}
void SetRecycleValue(CVeskPairBase* pair, std::int8_t value) {
    static_cast<CVeskPairLv1CloneUnitTraceRecycle*>(pair)->m_mode = value;
}
void SetHitCount(CVeskPairBase* pair, std::uint32_t count) {
    static_cast<CVeskPairLv1ConsecutiveHit*>(pair)->m_hitCount = count;
}

CVeskDataBase* ActorOfHandle(ActorHandle handle) {
    CVeskActionSystem* system = GetActionSystem();
    if (system == nullptr || HandleId(handle) >= kActorIdCount) return nullptr;
    const auto id = static_cast<std::int32_t>(HandleId(handle));
    // Ids are reused, so the generation decides whether the actor is still the one the handle was
    // made for. The id is range-checked first because it is then used for both lookups.
    return system->m_actors.GetGeneration(id) == HandleGeneration(handle) ? system->m_actors.GetActor(id) : nullptr;
}

void RemovePairedActor(CVeskDataBase* actor) {
    CVeskActionSystem* system = GetActionSystem();
    const CVeskModuleStatusBase* status = actor->GetStatusModule();
    // Id and job index are taken from the actor while it is still present, and the pairs' request
    // is queued before the actor is marked. The action system has to exist by then.
    system->m_pairs.QueueRemovalRequest(static_cast<std::uint32_t>(status->GetId()), -1,
                                        static_cast<std::uint32_t>(status->GetJobIndex()));
    system->m_actors.MarkActorForRemoval(actor);
}

void CopyOwnerViewDistances(CVeskDataBase* owner, CVeskDataBase* rider) {
    const CVeskModuleModelBase* from = owner->GetModelModule();
    CVeskModuleModelBase* to = rider->GetModelModule();
    if (from != nullptr) from->CopyViewDistances(to);
}

// Returns the new attached state, which the caller passes back in on the next call. A missing
// model leaves that state as it was.
bool FollowParentModel(CVeskModuleModelBase* parent, CVeskModuleModelBase* child, std::int32_t joint, bool attached) {
    if (parent == nullptr || child == nullptr) return attached;
    // The parent's objects, not its motion: the pairs run before this frame's poses
    // mark any model's motion applied, so a motion test would never attach.
    if (!attached) {
        if (!parent->TestFlag1()) return false;
        child->AttachToParent(parent, joint);
        return true;
    }
    if (parent->TestFlag4()) {
        // While the parent's flag 4 is set the child is attached again, but only if its own flag 1
        // is set; the state stays attached either way.
        if (child->TestFlag1()) child->AttachToParent(parent, joint);
        return true;
    }
    // A parent without flag 1 drops the attachment, and the next call with that flag set attaches
    // anew.
    return parent->TestFlag1();
}

} // namespace pairs

